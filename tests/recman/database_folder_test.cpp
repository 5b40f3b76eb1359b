// A database drive's folders as the record manager's catalogue holds them: listing the data
// files of a folder and removing a data file.

#include <gtest/gtest.h>

#include <algorithm>

#include "recman/DatabaseFolder.h"
#include "recman/RecmanSupport.h"

namespace upfold::test {
namespace {

class DatabaseFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!home_.Available()) GTEST_SKIP() << "no test database: UPFOLD_TEST_DATABASE is not set";
  }
  // The locator of a folder of the test's own folder ("" for that folder itself).
  std::string Folder(const std::string& sub) const {
    // Any trailing backslash left by joining an empty name is stripped, so Folder("") names the
    // test's own folder in the same form as Folder("DATA").
    std::string locator = home_ / sub;
    while (locator.back() == '\\') locator.pop_back();
    return locator;
  }
  void Make(const std::string& name) const {
    ASSERT_EQ(DataFile::Create(home_ / name, SampleSpec()), RmStatus::Success) << name;
  }
  FileHome home_{Backend::Postgres};
};

TEST_F(DatabaseFolderTest, ListsTheFilesOfAFolderAndItsSubfoldersOnce) {
  for (const char* name : {"Trin01.s", "DATA\\YCase.lf", "DATA\\YEmpl.lf", "DATA\\Upfold\\Reg.dat",
                           "DATA\\Upfold\\More\\X.dat", "DATAX\\Other.lf"})
    Make(name);
  DatabaseFolderEntries found;
  // DATA lists its own files plus UPFOLD once, although UPFOLD holds two files at two depths;
  // DATAX is not mixed in even though its name begins with DATA.
  ASSERT_EQ(ListDatabaseFolder(Folder("DATA"), found), RmStatus::Success);
  EXPECT_EQ(found.files, (std::vector<std::string>{"YCASE.LF", "YEMPL.LF"}));
  EXPECT_EQ(found.folders, std::vector<std::string>{"UPFOLD"});

  ASSERT_EQ(ListDatabaseFolder(Folder("data\\upfold"), found), RmStatus::Success);
  EXPECT_EQ(found.files, std::vector<std::string>{"REG.DAT"});
  EXPECT_EQ(found.folders, std::vector<std::string>{"MORE"});

  ASSERT_EQ(ListDatabaseFolder(Folder(""), found), RmStatus::Success);
  EXPECT_EQ(found.files, std::vector<std::string>{"TRIN01.S"});
  // The order of folders at the top is not checked, so they are sorted before the comparison.
  std::sort(found.folders.begin(), found.folders.end());
  EXPECT_EQ(found.folders, (std::vector<std::string>{"DATA", "DATAX"}));

  // A folder with no files is not an error: the lists just come back empty.
  ASSERT_EQ(ListDatabaseFolder(Folder("NONE"), found), RmStatus::Success);
  EXPECT_TRUE(found.files.empty() && found.folders.empty());
  EXPECT_EQ(ListDatabaseFolder("/tmp/folder", found), RmStatus::InvalidFileName);
}

TEST_F(DatabaseFolderTest, RemovesAFileThatNoHandleHasOpen) {
  Make("GONE.DAT");
  {
    DataFile file;
    ASSERT_EQ(file.Open(home_ / "GONE.DAT"), RmStatus::Success);
    std::string record = Sample{.code = "A1"}.Record();
    ASSERT_EQ(file.Insert(record), RmStatus::Success);
    // While another handle has the file open, removal is refused with IncompatibleMode, whatever
    // the case of the name.
    EXPECT_EQ(RemoveDatabaseFile(home_ / "gone.dat"), RmStatus::IncompatibleMode);
  }
  EXPECT_EQ(RemoveDatabaseFile(home_ / "gone.dat"), RmStatus::Success);
  DataFile file;
  EXPECT_EQ(file.Open(home_ / "GONE.DAT"), RmStatus::FileNotFound);
  EXPECT_EQ(RemoveDatabaseFile(home_ / "GONE.DAT"), RmStatus::FileNotFound);
  EXPECT_EQ(RemoveDatabaseFile("/tmp/GONE.DAT"), RmStatus::InvalidFileName);
  // The name can be given to a new file, which starts empty.
  Make("GONE.DAT");
  ASSERT_EQ(file.Open(home_ / "GONE.DAT"), RmStatus::Success);
  // Starting at 1 proves that RecordCount wrote the 0; the record inserted before the removal is
  // gone.
  std::uint64_t count = 1;
  ASSERT_EQ(file.RecordCount(count), RmStatus::Success);
  EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace upfold::test

// mfrec copy: whole folders between folder drives and database drives.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mfrec/FolderCopy.h"
#include "mfrec/Mfrec.h"
#include "platform/DosFs.h"
#include "platform/Registry.h"
#include "platform/TextEncoding.h"
#include "recman/DataFile.h"
#include "support/DriveMapping.h"
#include "support/TempDir.h"

namespace upfold {
namespace {

// Records of 12 bytes: an auto-increment number (key 0) and a name (key 1, duplicates, any
// case), so that a copy must keep the order of duplicates.
FileSpec SmallSpec() {
  FileSpec fileSpec;
  fileSpec.recordLength = 12;
  fileSpec.keys = {{{{0, 4, KeyType::AutoInc, false}}, false},
                   {{{4, 8, KeyType::String, true}}, true}};
  return fileSpec;
}

std::string SmallRecord(int n) {
  std::string name = "N" + std::to_string(n % 7) + "-" + std::to_string(n);
  name.resize(8, ' ');
  return std::string(4, '\0') + name;
}

struct Copied {
  int status = -1;
  std::string out, err;
};

class FolderCopyTest : public testing::Test {
 protected:
  void SetUp() override {
    registryPath_ = dir_ / "registry.reg";
    Registry registry(registryPath_);
    std::filesystem::create_directories(dir_ / "c");
    test::MapDrive(registry, "C:", dir_ / "c");
    test::MapDrive(registry, "N:", "postgresql:///none?host=/nonexistent");  // no server
    if (const char* uri = std::getenv("UPFOLD_TEST_DATABASE")) {
      test::MapDrive(registry, "M:", uri);
      database_ = true;
    }
    ::setenv("MARROWFIELD_REGISTRY", registryPath_.c_str(), 1);
    // A folder of this test's own on the database, so that tests may run side by side.
    std::random_device random;
    dbRoot_ = "M:\\T" + std::to_string(random()) + "_" + std::to_string(::getpid());
  }
  void TearDown() override { ::unsetenv("MARROWFIELD_REGISTRY"); }

  DosFs Fs() const {
    const Registry registry(registryPath_);
    return DosFs(&registry);
  }
  // A folder of either kind: "C:\..." or, on the database, under this test's own folder.
  std::string Folder(bool onDatabase, const std::string& name) const {
    return onDatabase ? dbRoot_ + "\\" + name : "C:\\" + name;
  }
  std::string Locator(const std::string& dos) const { return Fs().ToDataFile(dos).value(); }

  void MakeDataFile(const std::string& dos, int records) const {
    const std::string locator = Locator(dos);
    ASSERT_EQ(DataFile::Create(locator, SmallSpec()), RmStatus::Success) << dos;
    DataFile file;
    ASSERT_EQ(file.Open(locator), RmStatus::Success);
    ASSERT_EQ(file.BeginTransaction(), RmStatus::Success);
    for (int n = 0; n < records; ++n) {
      std::string record = SmallRecord(n);
      ASSERT_EQ(file.Insert(record), RmStatus::Success);
    }
    ASSERT_EQ(file.EndTransaction(), RmStatus::Success);
  }
  // Every record in the order of a key; nullopt when the file cannot be opened.
  std::optional<std::vector<std::string>> Records(const std::string& dos, int key) const {
    DataFile file;
    if (file.Open(Locator(dos), OpenMode::ReadOnly) != RmStatus::Success) return std::nullopt;
    std::vector<std::string> all;
    std::string k, record;
    for (RmStatus st = file.GetFirst(key, k, record); st == RmStatus::Success;
         st = file.GetNext(key, k, record))
      all.push_back(record);
    return all;
  }
  FileSpec Definition(const std::string& dos) const {
    DataFile file;
    EXPECT_EQ(file.Open(Locator(dos), OpenMode::ReadOnly), RmStatus::Success) << dos;
    return file.Definition();
  }

  Copied Copy(const std::vector<std::string>& args) const {
    std::vector<std::string> command = {"copy"};
    command.insert(command.end(), args.begin(), args.end());
    std::istringstream in;
    std::ostringstream out, err;
    Copied result;
    result.status = mfrec::RunMfrec(command, in, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
  }

  test::TempDir dir_;
  std::string registryPath_;
  std::string dbRoot_;
  bool database_ = false;
};

// Data files go in every direction with their definition and their records in the order of
// every key, duplicates included; subfolders go along; runs of records longer than one read.
TEST_F(FolderCopyTest, DataFilesGoInEveryDirection) {
  struct Case {
    const char* what;
    bool fromDatabase, toDatabase;
  };
  const Case cases[] = {{"folder to folder", false, false},
                        {"folder to database", false, true},
                        {"database to folder", true, false},
                        {"database to database", true, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if ((c.fromDatabase || c.toDatabase) && !database_) continue;
    const std::string source = Folder(c.fromDatabase, "FROM" + std::to_string(++n));
    const std::string target = Folder(c.toDatabase, "TO" + std::to_string(n));
    if (!c.fromDatabase) ASSERT_TRUE(Fs().CreateDirectory(source));
    if (!c.fromDatabase) ASSERT_TRUE(Fs().CreateDirectory(source + "\\Upfold"));
    MakeDataFile(source + "\\YCase.lf", 2500);
    MakeDataFile(source + "\\Trin01.s", 0);
    MakeDataFile(source + "\\Upfold\\Register.dat", 3);

    const Copied copied = Copy({source, target});
    ASSERT_EQ(copied.status, 0) << copied.err;
    EXPECT_EQ(copied.err, "");
    // A database drive's catalogue keeps its names in upper case.
    EXPECT_NE(Cp1252Upper(copied.out)
                  .find(Cp1252Upper("YCase.lf to " + target + "\\YCase.lf: 2500 records\n")),
              std::string::npos)
        << copied.out;
    EXPECT_NE(copied.out.find("3 data files (2503 records) and 0 other files copied\n"),
              std::string::npos)
        << copied.out;
    for (const char* name : {"\\YCase.lf", "\\Trin01.s", "\\Upfold\\Register.dat"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(Definition(target + name), SmallSpec());
      for (int key : {0, 1}) {
        const auto copy = Records(target + name, key);
        ASSERT_TRUE(copy);
        EXPECT_EQ(*copy, Records(source + name, key).value());
      }
    }
  }
}

// Plain files are copied byte for byte beside the data files, with their last-written time; an
// empty file is a plain file, not a data file.
TEST_F(FolderCopyTest, PlainFilesGoAlongBetweenFolders) {
  const std::string remids = "01EMP1\r\n02EMP2\r\n";
  dir_.Write("c/MFW/DATA/Remids", remids);
  dir_.Write("c/MFW/DATA/Empty", "");
  dir_.Write("c/MFW/DATA/Upfold/imports.log", "{\"run\":1}\n");
  MakeDataFile("C:\\MFW\\DATA\\YCase.lf", 4);
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  std::filesystem::last_write_time(dir_ / "c/MFW/DATA/Remids", old);

  const Copied copied = Copy({"C:\\MFW\\DATA", dir_ / "c/BACKUP"});  // a host path as target
  ASSERT_EQ(copied.status, 0) << copied.err;
  EXPECT_NE(copied.out.find("copied C:\\MFW\\DATA\\Remids to C:\\BACKUP\\Remids: 16 bytes\n"),
            std::string::npos)
      << copied.out;
  EXPECT_NE(copied.out.find("1 data files (4 records) and 3 other files copied\n"),
            std::string::npos)
      << copied.out;
  EXPECT_EQ(dir_.Read("c/BACKUP/Remids"), remids);
  EXPECT_EQ(dir_.Read("c/BACKUP/Empty"), "");
  EXPECT_EQ(dir_.Read("c/BACKUP/Upfold/imports.log"), "{\"run\":1}\n");
  EXPECT_EQ(std::filesystem::last_write_time(dir_ / "c/BACKUP/Remids"), old);
  EXPECT_EQ(Records("C:\\BACKUP\\YCase.lf", 0)->size(), 4u);
}

// An office moves onto a database drive and back whole: its plain files with their bytes
// beside its data files, and the folders on the way to the database folder are made.
TEST_F(FolderCopyTest, AnOfficeGoesToADatabaseAndBackWhole) {
  if (!database_) GTEST_SKIP() << "no test database: UPFOLD_TEST_DATABASE is not set";
  const std::string remids = "01EMP1\r\n02EMP2\r\n";
  const std::string log("{\"run\":1}\n\0\xff", 12);
  dir_.Write("c/MFW/DATA/Remids", remids);
  dir_.Write("c/MFW/DATA/Empty", "");
  dir_.Write("c/MFW/DATA/Upfold/imports.log", log);
  MakeDataFile("C:\\MFW\\DATA\\YCase.lf", 4);
  MakeDataFile("C:\\MFW\\DATA\\Upfold\\Register.dat", 0);
  const std::string office = Folder(true, "MFW\\DATA");  // neither folder on the way is there

  const Copied there = Copy({"C:\\MFW\\DATA", office});
  ASSERT_EQ(there.status, 0) << there.err;
  EXPECT_NE(there.out.find("copied C:\\MFW\\DATA\\Remids to " + office + "\\Remids: 16 bytes\n"),
            std::string::npos)
      << there.out;
  EXPECT_NE(there.out.find("2 data files (4 records) and 3 other files copied\n"),
            std::string::npos)
      << there.out;
  std::string names;
  for (const DirEntry& entry : Fs().List(office + "\\*.*")) names += entry.name + " ";
  EXPECT_EQ(names, "Empty Remids Upfold YCASE.LF ");

  const Copied back = Copy({office, "C:\\BACK"});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(dir_.Read("c/BACK/Remids"), remids);
  EXPECT_EQ(dir_.Read("c/BACK/Empty"), "");
  EXPECT_EQ(dir_.Read("c/BACK/Upfold/imports.log"), log);
  EXPECT_EQ(Records("C:\\BACK\\YCase.lf", 1), Records("C:\\MFW\\DATA\\YCase.lf", 1));
  EXPECT_EQ(Records("C:\\BACK\\Upfold\\Register.dat", 0)->size(), 0u);
}

// Files of the same name in the target stop the whole copy before anything is written, unless
// they are to be replaced.
TEST_F(FolderCopyTest, ExistingFilesAreReplacedOnlyWhenTold) {
  for (bool toDatabase : {false, true}) {
    SCOPED_TRACE(toDatabase ? "database" : "folder");
    if (toDatabase && !database_) continue;
    const std::string source = toDatabase ? "C:\\SRC1" : "C:\\SRC2";
    const std::string target = Folder(toDatabase, "OFFICE");
    ASSERT_TRUE(Fs().CreateDirectory(source));
    MakeDataFile(source + "\\YCase.lf", 5);
    MakeDataFile(source + "\\YEmpl.lf", 2);
    if (!toDatabase) ASSERT_TRUE(Fs().CreateDirectory(target));
    MakeDataFile(target + "\\YCASE.LF", 1);

    const Copied refused = Copy({source, target});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "mfrec: " + target +
                               "\\YCase.lf exists\nmfrec: nothing was copied: the target holds "
                               "files of the same names (--replace replaces them)\n");
    EXPECT_EQ(Records(target + "\\YCase.lf", 0)->size(), 1u);
    EXPECT_FALSE(Records(target + "\\YEmpl.lf", 0));

    const Copied replaced = Copy({source, target, "--replace"});
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(*Records(target + "\\YCase.lf", 1), *Records(source + "\\YCase.lf", 1));
    EXPECT_EQ(Records(target + "\\YEmpl.lf", 0)->size(), 2u);
  }
}

// A data file whose records cannot all be read is not left half copied in the target; the
// other files are copied and the failure named.
TEST_F(FolderCopyTest, AFailedCopyLeavesNoPartOfTheDataFile) {
  ASSERT_TRUE(Fs().CreateDirectory("C:\\SRC"));
  MakeDataFile("C:\\SRC\\YCase.lf", 2500);
  MakeDataFile("C:\\SRC\\YEmpl.lf", 3);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "c/SRC/YCase.lf").c_str(), &db), SQLITE_OK);
  // A record of the wrong length, past the first run of records read.
  ASSERT_EQ(sqlite3_exec(db, "UPDATE rm_record SET data = x'00' WHERE id = 2000", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  for (bool toDatabase : {false, true}) {
    SCOPED_TRACE(toDatabase ? "database" : "folder");
    if (toDatabase && !database_) continue;
    const std::string target = Folder(toDatabase, "COPY");
    const Copied copied = Copy({"C:\\SRC", target});
    EXPECT_EQ(copied.status, 1);
    EXPECT_EQ(copied.err, "mfrec: cannot read C:\\SRC\\YCase.lf: Btrieve status 2 (" +
                              std::string(StatusText(RmStatus::IoError)) +
                              "); C:\\SRC\\YCase.lf not copied\nmfrec: 1 failure\n");
    DataFile gone;
    EXPECT_EQ(gone.Open(Locator(target + "\\YCase.lf")), RmStatus::FileNotFound);
    EXPECT_EQ(Records(target + "\\YEmpl.lf", 0)->size(), 3u);
  }
}

TEST_F(FolderCopyTest, RefusedCopies) {
  ASSERT_TRUE(Fs().CreateDirectory("C:\\MFW"));
  MakeDataFile("C:\\MFW\\YCase.lf", 1);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"C:\\MFW", "c:\\mfw\\BACKUP"},
       1,
       "mfrec: C:\\mfw\\BACKUP is C:\\MFW or lies within it; nothing was copied\n"},
      {{"C:\\MFW", "C:\\MFW\\."},
       1,
       "mfrec: C:\\MFW is C:\\MFW or lies within it; nothing was copied\n"},
      {{"C:\\NONE", "C:\\ELSEWHERE"}, 1, "mfrec: cannot find the folder C:\\NONE\n"},
      {{"N:\\DATA", "C:\\ELSEWHERE"},
       1,
       "mfrec: cannot read N:\\DATA: " + std::string(fsmsg::kDatabaseUnreachable) + "\n"},
      {{"C:\\MFW", "N:\\DATA"},
       1,
       "mfrec: cannot write N:\\DATA: " + std::string(fsmsg::kDatabaseUnreachable) + "\n"},
      {{"Q:\\DATA", "C:\\ELSEWHERE"},
       1,
       "mfrec: the drive of Q:\\DATA is not mapped in the registry\n"},
      {{"C:\\MFW"}, 2, "mfrec: copy takes SOURCE-FOLDER and TARGET-FOLDER\nTry 'mfrec --help'.\n"},
      {{"C:\\MFW", "C:\\X", "--force"},
       2,
       "mfrec: unknown option \"--force\" of copy\nTry 'mfrec --help'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    const Copied copied = Copy(c.args);
    EXPECT_EQ(copied.status, c.status);
    EXPECT_EQ(copied.err, c.err);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "c/MFW/BACKUP"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "c/ELSEWHERE"));
}

}  // namespace
}  // namespace upfold

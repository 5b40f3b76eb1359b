// The files of a database drive through DosFs: plain files and folders as rows of the
// database, data files as the record manager's tables, and copies between a folder drive and a
// database drive. Each test works in a folder of its own on the test database's drive M:.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <random>

#include "RecmanSupport.h"
#include "platform/DosFs.h"
#include "platform/Registry.h"
#include "recman/DataFile.h"
#include "support/DriveMapping.h"
#include "support/TempDir.h"

namespace upfold::test {
namespace {

class DatabaseDriveFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* uri = std::getenv("UPFOLD_TEST_DATABASE");
    if (uri == nullptr) GTEST_SKIP() << "no test database: UPFOLD_TEST_DATABASE is not set";
    MapDrive(registry_, "C:", disk_.Path());
    MapDrive(registry_, "M:", uri);
    fs_.emplace(&registry_);
    root_ = "M:\\T" + std::to_string(std::random_device()()) + "_" + std::to_string(::getpid());
    ASSERT_TRUE(Fs().CreateDirectory(root_));
  }

  const DosFs& Fs() const { return *fs_; }
  std::string At(const std::string& name) const { return root_ + "\\" + name; }
  std::string Read(const std::string& dosPath) const {
    std::string bytes;
    const FsResult read = Fs().ReadFile(dosPath, bytes);
    return read ? bytes : "<" + read.message + ">";
  }
  // A data file of the sample layout with records named as given.
  void MakeDataFile(const std::string& locator, std::initializer_list<const char*> names) const {
    ASSERT_EQ(DataFile::Create(locator, SampleSpec()), RmStatus::Success) << locator;
    DataFile file;
    ASSERT_EQ(file.Open(locator), RmStatus::Success);
    for (const char* name : names) {
      std::string record =
          Sample{.name = name, .code = (name + std::string(" ")).substr(0, 2)}.Record();
      ASSERT_EQ(file.Insert(record), RmStatus::Success);
    }
  }
  // The names of a data file's records in key 1 order, or the status of the failing open.
  std::string Names(const std::string& dosPath) const {
    DataFile file;
    const std::optional<std::string> locator = Fs().ToDataFile(dosPath);
    if (!locator) return "<no locator>";
    if (RmStatus st = file.Open(*locator); st != RmStatus::Success)
      return "<" + std::to_string(static_cast<int>(st)) + ">";
    std::string names, key, record;
    for (RmStatus st = file.GetFirst(1, key, record); st == RmStatus::Success;
         st = file.GetNext(1, key, record))
      names += (names.empty() ? "" : " ") + NameOf(record).substr(0, NameOf(record).find(' '));
    return names;
  }

  TempDir home_;
  TempDir disk_;  // drive C:
  Registry registry_{home_ / "registry.reg"};
  std::optional<DosFs> fs_;
  std::string root_;
};

// A plain file keeps its bytes, the name it was first written under and its time; it is found
// in any case, and every write gives it a new stamp.
TEST_F(DatabaseDriveFiles, PlainFilesKeepBytesNameAndTime) {
  const std::string bytes("line\r\n\0\xff", 8);
  ASSERT_TRUE(Fs().CreateDirectory(At("Upfold")));
  ASSERT_TRUE(Fs().ReplaceFile(At("Upfold\\Imports.log"), bytes));
  const std::time_t written = std::time(nullptr);

  EXPECT_TRUE(Fs().FileExists(At("UPFOLD\\imports.LOG")));
  EXPECT_TRUE(Fs().Exists(At("upfold\\Imports.log")));
  EXPECT_TRUE(Fs().DirectoryExists(At("upfold")));
  EXPECT_FALSE(Fs().DirectoryExists(At("Upfold\\Imports.log")));
  EXPECT_FALSE(Fs().FileExists(At("Upfold")));
  EXPECT_FALSE(Fs().Exists(At("Upfold\\Imports.lo")));
  EXPECT_EQ(Read(At("UPFOLD\\IMPORTS.LOG")), bytes);

  const std::optional<FileStamp> first = Fs().Stamp(At("Upfold\\Imports.log"));
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->size, bytes.size());
  ASSERT_TRUE(Fs().ReplaceFile(At("UPFOLD\\IMPORTS.LOG"), "ab"));  // the old name stays
  EXPECT_EQ(Read(At("Upfold\\Imports.log")), "ab");
  const std::optional<FileStamp> second = Fs().Stamp(At("Upfold\\Imports.log"));
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(*first, *second);
  EXPECT_EQ(Fs().Stamp(At("Upfold")), std::nullopt) << "a folder has no stamp";

  const std::vector<DirEntry> listed = Fs().List(At("upfold\\*.LOG"));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "Imports.log");
  EXPECT_FALSE(listed[0].isDirectory);
  EXPECT_EQ(listed[0].size, 2u);
  EXPECT_LE(std::abs(listed[0].lastWrite - written), 600) << "the time of the last write";
  const std::vector<DirEntry> top = Fs().List(root_ + "\\*.*");
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].name, "Upfold");
  EXPECT_TRUE(top[0].isDirectory);
  EXPECT_TRUE(Fs().List(At("Missing\\*.*")).empty());
  EXPECT_TRUE(Fs().DriveReady('m'));
}

// Failures give the messages that the same mistake gives on a folder, and change nothing.
TEST_F(DatabaseDriveFiles, FailuresAsOnAFolder) {
  ASSERT_TRUE(Fs().ReplaceFile(At("F"), "f"));
  ASSERT_TRUE(Fs().ReplaceFile(At("G"), "g"));
  ASSERT_TRUE(Fs().CreateDirectory(At("Sub")));
  std::string bytes;
  const struct {
    const char* what;
    std::function<FsResult()> op;
    const char* message;
  } cases[] = {
      {"read missing", [&] { return Fs().ReadFile(At("Nope"), bytes); }, fsmsg::kFileNotFound},
      {"read in missing folder", [&] { return Fs().ReadFile(At("No\\X"), bytes); },
       fsmsg::kPathNotFound},
      {"read a folder", [&] { return Fs().ReadFile(At("Sub"), bytes); }, fsmsg::kAccessDenied},
      {"write in missing folder", [&] { return Fs().ReplaceFile(At("No\\X"), "x"); },
       fsmsg::kPathNotFound},
      {"write over a folder", [&] { return Fs().ReplaceFile(At("sub"), "x"); },
       fsmsg::kAccessDenied},
      {"write a bad name", [&] { return Fs().ReplaceFile(At("a|b"), "x"); }, fsmsg::kBadName},
      {"delete missing", [&] { return Fs().DeleteFile(At("Nope")); }, fsmsg::kFileNotFound},
      {"delete a folder", [&] { return Fs().DeleteFile(At("Sub")); }, fsmsg::kAccessDenied},
      {"make an existing folder", [&] { return Fs().CreateDirectory(At("SUB")); },
       fsmsg::kAlreadyExists},
      {"make a folder over a file", [&] { return Fs().CreateDirectory(At("f")); },
       fsmsg::kAlreadyExists},
      {"make in missing folder", [&] { return Fs().CreateDirectory(At("No\\Sub")); },
       fsmsg::kPathNotFound},
      {"copy onto existing", [&] { return Fs().CopyFile(At("F"), At("g"), true); },
       fsmsg::kFileExists},
      {"copy onto itself", [&] { return Fs().CopyFile(At("F"), At("f"), false); }, fsmsg::kInUse},
      {"copy missing", [&] { return Fs().CopyFile(At("Nope"), At("H"), true); },
       fsmsg::kFileNotFound},
      {"copy into missing folder", [&] { return Fs().CopyFile(At("F"), At("No\\H"), true); },
       fsmsg::kPathNotFound},
      {"move onto existing", [&] { return Fs().MoveFile(At("F"), At("G")); },
       fsmsg::kAlreadyExists},
      {"move a folder into itself", [&] { return Fs().MoveFile(At("Sub"), At("Sub\\In")); },
       fsmsg::kAccessDenied},
  };
  for (const auto& c : cases) EXPECT_EQ(c.op().message, c.message) << c.what;
  EXPECT_EQ(Read(At("F")), "f");
  EXPECT_EQ(Read(At("G")), "g");
  EXPECT_EQ(Fs().List(root_ + "\\*").size(), 3u);
}

TEST_F(DatabaseDriveFiles, PlainFilesAreCopiedMovedAndDeleted) {
  ASSERT_TRUE(Fs().ReplaceFile(At("Remids"), "12EMP1\r\n"));
  ASSERT_TRUE(Fs().ReplaceFile(At("Old"), "old"));
  ASSERT_TRUE(Fs().CreateDirectory(At("Sub")));

  ASSERT_TRUE(Fs().CopyFile(At("remids"), At("Sub\\Copy"), true));
  EXPECT_EQ(Read(At("Sub\\COPY")), "12EMP1\r\n");
  EXPECT_EQ(Fs().Stamp(At("Sub\\Copy"))->modifiedNs, Fs().Stamp(At("Remids"))->modifiedNs)
      << "a copy keeps the time of the last write";
  ASSERT_TRUE(Fs().CopyFile(At("Remids"), At("Old"), false));
  EXPECT_EQ(Read(At("Old")), "12EMP1\r\n");

  ASSERT_TRUE(Fs().MoveFile(At("Old"), At("Sub\\New")));
  EXPECT_FALSE(Fs().Exists(At("Old")));
  ASSERT_TRUE(Fs().MoveFile(At("sub\\new"), At("Sub\\NEW")));  // a change of case
  ASSERT_EQ(Fs().List(At("Sub\\N*")).size(), 1u);
  EXPECT_EQ(Fs().List(At("Sub\\N*"))[0].name, "NEW");

  // A folder moves with everything in it.
  ASSERT_EQ(Fs().MoveFile(At("Sub"), At("Moved")).message, "");
  EXPECT_FALSE(Fs().Exists(At("Sub")));
  EXPECT_EQ(Read(At("Moved\\Copy")), "12EMP1\r\n");
  EXPECT_EQ(Read(At("Moved\\New")), "12EMP1\r\n");
  EXPECT_EQ(Fs().List(At("Moved\\*")).size(), 2u);

  ASSERT_TRUE(Fs().DeleteFile(At("moved\\copy")));
  EXPECT_FALSE(Fs().Exists(At("Moved\\Copy")));
  EXPECT_TRUE(Fs().Exists(At("Moved\\New")));
}

// Data files are files of the drive: listed with the plain files, renamed, copied with their
// definition and records, and deleted, through the catalogue; an open one is held.
TEST_F(DatabaseDriveFiles, DataFilesAreRenamedCopiedAndDeletedThroughTheCatalogue) {
  MakeDataFile(Fs().ToDataFile(At("Remote\\TRIN12.RME")).value(), {"B", "A", "C"});
  ASSERT_TRUE(Fs().ReplaceFile(At("Remote\\Notes.txt"), "n"));  // the folder exists already

  EXPECT_TRUE(Fs().FileExists(At("remote\\trin12.rme")));
  EXPECT_TRUE(Fs().DirectoryExists(At("Remote")));
  std::vector<DirEntry> listed = Fs().List(At("Remote\\*.*"));
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].name, "Notes.txt");
  EXPECT_EQ(listed[1].name, "TRIN12.RME");
  EXPECT_GT(listed[1].size, 0u);
  EXPECT_LE(std::abs(listed[1].lastWrite - std::time(nullptr)), 600);
  EXPECT_EQ(Fs().List(root_ + "\\*").size(), 1u) << "Remote, once";

  {
    DataFile open;
    ASSERT_EQ(open.Open(Fs().ToDataFile(At("Remote\\TRIN12.RME")).value()), RmStatus::Success);
    ASSERT_TRUE(Fs().ReplaceFile(At("Remote\\X"), "x"));
    for (const FsResult& refused :
         {Fs().DeleteFile(At("Remote\\TRIN12.RME")),
          Fs().MoveFile(At("Remote\\TRIN12.RME"), At("Remote\\R")),
          Fs().ReplaceFile(At("Remote\\TRIN12.RME"), "x"),
          Fs().CopyFile(At("Remote\\X"), At("Remote\\TRIN12.RME"), false)})
      EXPECT_EQ(refused.message, fsmsg::kInUse);
    ASSERT_TRUE(Fs().CopyFile(At("Remote\\TRIN12.RME"), At("Remote\\TRIN12.BAK"), true))
        << "an open file can be copied";
  }
  EXPECT_EQ(Names(At("Remote\\TRIN12.RME")), "A B C");

  ASSERT_TRUE(Fs().MoveFile(At("Remote\\trin12.rme"), At("Remote\\TRIN12.001")));
  EXPECT_FALSE(Fs().Exists(At("Remote\\TRIN12.RME")));
  EXPECT_EQ(Names(At("Remote\\TRIN12.RME")), "<12>");
  EXPECT_EQ(Names(At("Remote\\Trin12.001")), "A B C");

  // The copy is a file of its own, with the same keys.
  ASSERT_TRUE(Fs().CopyFile(At("Remote\\TRIN12.001"), At("Remote\\TRIN12.R01"), true));
  {
    DataFile copy;
    ASSERT_EQ(copy.Open(Fs().ToDataFile(At("Remote\\TRIN12.R01")).value()), RmStatus::Success);
    std::string record = Sample{.name = "AA", .code = "ZZ"}.Record();
    ASSERT_EQ(copy.Insert(record), RmStatus::Success);
    EXPECT_EQ(AutoIncOf(record), 4u) << "numbering goes on after the copied records";
    record = Sample{.name = "D", .code = "A "}.Record();
    EXPECT_EQ(copy.Insert(record), RmStatus::DuplicateKey) << "key 5 is unique in the copy too";
  }
  EXPECT_EQ(Names(At("Remote\\TRIN12.R01")), "A AA B C");
  EXPECT_EQ(Names(At("Remote\\TRIN12.001")), "A B C");

  // Copying over a data file replaces it.
  ASSERT_TRUE(Fs().CopyFile(At("Remote\\TRIN12.001"), At("Remote\\TRIN12.R01"), false));
  EXPECT_EQ(Names(At("Remote\\TRIN12.R01")), "A B C");

  ASSERT_TRUE(Fs().DeleteFile(At("Remote\\TRIN12.R01")));
  EXPECT_FALSE(Fs().Exists(At("Remote\\TRIN12.R01")));
  EXPECT_EQ(Names(At("Remote\\TRIN12.R01")), "<12>");
  ASSERT_TRUE(Fs().CopyFile(At("Remote\\TRIN12.001"), At("Remote\\TRIN12.R01"), true))
      << "the name is free again";

  // A folder moves with its data files.
  ASSERT_TRUE(Fs().MoveFile(At("Remote"), At("Imported")));
  EXPECT_EQ(Names(At("Imported\\TRIN12.001")), "A B C");
  EXPECT_EQ(Read(At("Imported\\Notes.txt")), "n");
}

// A folder with nothing but data files under it (no row of its own) is listed once, however
// deep they lie, and a folder whose name begins with another's is not mixed into it. A data
// file deleted gives its name to a new one, which starts empty.
TEST_F(DatabaseDriveFiles, FoldersOfDataFilesAloneAreListed) {
  for (const char* name : {"Trin01.s", "DATA\\YCase.lf", "DATA\\YEmpl.lf", "DATA\\Upfold\\Reg.dat",
                           "DATA\\Upfold\\More\\X.dat", "DATAX\\Other.lf"})
    MakeDataFile(Fs().ToDataFile(At(name)).value(), {});
  const auto names = [&](const std::string& pattern) {
    std::string all;
    for (const DirEntry& e : Fs().List(pattern))
      all += (all.empty() ? "" : " ") + e.name + (e.isDirectory ? "\\" : "");
    return all;
  };
  EXPECT_EQ(names(At("DATA\\*.*")), "UPFOLD\\ YCASE.LF YEMPL.LF");
  EXPECT_EQ(names(At("data\\upfold\\*.*")), "MORE\\ REG.DAT");
  EXPECT_EQ(names(root_ + "\\*.*"), "DATA\\ DATAX\\ TRIN01.S");
  EXPECT_EQ(names(At("None\\*.*")), "");
  EXPECT_TRUE(Fs().DirectoryExists(At("Data\\Upfold\\More")));

  MakeDataFile(Fs().ToDataFile(At("Gone.dat")).value(), {"A", "B"});
  ASSERT_TRUE(Fs().DeleteFile(At("gone.dat")));
  EXPECT_EQ(Fs().DeleteFile(At("GONE.DAT")).message, fsmsg::kFileNotFound);
  MakeDataFile(Fs().ToDataFile(At("Gone.dat")).value(), {});
  EXPECT_EQ(Names(At("Gone.dat")), "");
}

// Between a folder drive and a database drive a data file is copied as records (a template
// made into a host batch), a plain file as bytes.
TEST_F(DatabaseDriveFiles, CopiesBetweenAFolderDriveAndADatabaseDrive) {
  MakeDataFile(disk_ / "Trin.clo", {"T1", "T2"});
  disk_.Write("Remids", "12EMP1\r\n");

  ASSERT_TRUE(Fs().CopyFile("C:\\Trin.clo", At("Trin01.s"), true));
  EXPECT_EQ(Names(At("TRIN01.S")), "T1 T2");
  EXPECT_EQ(Fs().CopyFile("C:\\Trin.clo", At("Trin01.s"), true).message, fsmsg::kFileExists);
  ASSERT_TRUE(Fs().CopyFile("C:\\Remids", At("Remids"), true));
  EXPECT_EQ(Read(At("Remids")), "12EMP1\r\n");

  {
    DataFile open;
    ASSERT_EQ(open.Open(Fs().ToDataFile(At("Trin01.s")).value()), RmStatus::Success);
    EXPECT_EQ(Fs().MoveFile(At("Trin01.s"), "C:\\Moved.s").message, fsmsg::kInUse);
    EXPECT_FALSE(Fs().Exists("C:\\Moved.s")) << "nothing copied for a move refused";
  }
  ASSERT_TRUE(Fs().CopyFile(At("Trin01.s"), "C:\\Back.s", true));
  EXPECT_EQ(Names("C:\\Back.s"), "T1 T2");
  ASSERT_EQ(Fs().MoveFile(At("Remids"), "C:\\Moved").message, "");
  EXPECT_FALSE(Fs().Exists(At("Remids")));
  EXPECT_EQ(disk_.Read("Moved"), "12EMP1\r\n");
  ASSERT_TRUE(Fs().MoveFile("C:\\Trin.clo", At("Trin.clo")));
  EXPECT_FALSE(Fs().Exists("C:\\Trin.clo"));
  EXPECT_EQ(Names(At("Trin.clo")), "T1 T2");
}

// A data file whose records cannot all be read is not copied in part: the copy fails and the
// target it made is taken away again.
TEST_F(DatabaseDriveFiles, AFailedCopyOfADataFileLeavesNoTarget) {
  MakeDataFile(disk_ / "Bad.dat", {"A", "B", "C"});
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((disk_ / "Bad.dat").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db, "UPDATE rm_record SET data = x'00' WHERE id = 2", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);

  EXPECT_EQ(Fs().CopyFile("C:\\Bad.dat", At("Bad.dat"), true).message, fsmsg::kIoError);
  EXPECT_FALSE(Fs().Exists(At("Bad.dat")));
  EXPECT_EQ(Fs().MoveFile("C:\\Bad.dat", At("Bad.dat")).message, fsmsg::kIoError);
  EXPECT_FALSE(Fs().Exists(At("Bad.dat")));
  EXPECT_TRUE(Fs().Exists("C:\\Bad.dat")) << "a move that could not copy keeps its source";
}

}  // namespace
}  // namespace upfold::test

/*
 * Tests DosFs, which turns DOS paths (drive letter, either slash, any case, "." and "..") into
 * host paths through the registry's DOS Devices values, and host paths back into DOS paths. The
 * fixture maps C: and D: to folders inside a temporary folder and writes the mapping before each
 * DosFs is built. Each test therefore constructs its DosFs after any extra registry values it
 * needs. The tests cover name lookup without regard to case, a current directory, drive readiness,
 * texts that explain a missing mapping, wildcards and listings, and the fsmsg texts of failed
 * copies, moves, deletes and folder creation. Database drives, whose data files become locators,
 * are covered as well.
 */
#include "platform/DosFs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/DataLocator.h"
#include "platform/FileHold.h"
#include "platform/Registry.h"
#include "support/TempDir.h"

namespace upfold {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// Values under this key map drive names such as "C:" to host folders; values that are not drive
// names, like AUX, are ignored.
const char kDosDevices[] = "\\System\\CurrentControlSet\\Control\\Session Manager\\DOS Devices";

// Sets both times in whole seconds; the tests give them different values so that the last-written
// time can be told from the access time.
void SetTimes(const std::string& path, std::time_t accessed, std::time_t written) {
  const timespec times[2] = {{accessed, 0}, {written, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// C: and D: are folders of the test's own.
class DosFsTest : public ::testing::Test {
 protected:
  DosFsTest() {
    fs::create_directories(dir / "c");
    fs::create_directories(dir / "d");
    reg.WriteString(Hive::LocalMachine, kDosDevices, "C:", dir / "c");
    // The lower-case "d:" shows that value names map a drive whatever their case.
    reg.WriteString(Hive::LocalMachine, kDosDevices, "d:", dir / "d");              // any case
    reg.WriteString(Hive::LocalMachine, kDosDevices, "AUX", "\\DosDevices\\COM1");  // ignored
  }
  // Joins a path under the temporary folder, giving the host path a DOS path is expected to reach.
  std::string Host(const std::string& relative) const { return dir / relative; }
  std::vector<std::string> Names(const std::vector<DirEntry>& entries) const {
    std::vector<std::string> names;
    for (const DirEntry& e : entries) names.push_back(e.name);
    return names;
  }

  TempDir dir;
  // The registry file lives inside the temporary folder, so each test starts with only the
  // fixture's mappings.
  Registry reg{dir / "registry.reg"};
};

TEST_F(DosFsTest, ComponentsAreFoundWithoutRegardToCase) {
  dir.Write("c/MFW/DATA/Trin01.s", "t");
  dir.Write("c/MFW/DATA/desc01.S", "d");
  for (const char* name : {"ABC", "Abc", "abc"}) dir.Write(std::string("c/Dup/") + name, name);
  DosFs dos(&reg);

  // An existing component keeps its spelling on disk, and a missing one keeps the case given.
  // Among names that differ only by case, the exact spelling wins; otherwise "aBC" reaches "ABC",
  // the first of ABC, Abc and abc in byte order.
  struct Case {
    const char* dos;
    const char* host;  // under the test folder
  } cases[] = {
      {"C:\\MFW\\DATA\\Trin01.s", "c/MFW/DATA/Trin01.s"},
      {"c:\\mfw\\data\\TRIN01.S", "c/MFW/DATA/Trin01.s"},
      {"C:/mfw/Data/desc01.s", "c/MFW/DATA/desc01.S"},
      {"C:\\mfw\\data\\NEW01.s", "c/MFW/DATA/NEW01.s"},           // new file: case as given
      {"C:\\mfw\\NewDir\\Sub\\X.txt", "c/MFW/NewDir/Sub/X.txt"},  // below a new folder too
      {"C:\\MFW\\.\\Data\\..\\DATA\\\\Trin01.s", "c/MFW/DATA/Trin01.s"},
      {"C:\\..\\..\\mfw", "c/MFW"},   // ".." stops at the root
      {"C:\\dup\\abc", "c/Dup/abc"},  // the exact spelling first
      {"C:\\dup\\Abc", "c/Dup/Abc"},
      {"C:\\dup\\aBC", "c/Dup/ABC"},  // else the first in order
      {"C:\\", "c"},
      {"D:\\Remote\\TRIN01.RME", "d/Remote/TRIN01.RME"},
      {"d:", "d"},
  };
  for (const Case& c : cases) EXPECT_EQ(dos.ToHost(c.dos), Host(c.host)) << c.dos;

  // An unmapped drive, a UNC path, an empty string and a drive that is not a letter all give
  // nullopt.
  for (const char* bad : {"Q:\\X", "\\\\server\\share\\x", "", "1:\\x"})
    EXPECT_EQ(dos.ToHost(bad), std::nullopt) << bad;
}

TEST_F(DosFsTest, RelativePathsStartFromTheCurrentDirectory) {
  dir.Write("c/MFW/DATA/Trin01.s", "t");
  DosFs dos(&reg);
  EXPECT_FALSE(dos.SetCurrentDirectory("C:\\NoSuchDir"));
  // "c:/mfw/" is stored as "C:\mfw": the drive is upper-cased, slashes become backslashes, the
  // trailing one is dropped, and the folder keeps the spelling given.
  ASSERT_TRUE(dos.SetCurrentDirectory("c:/mfw/"));
  EXPECT_EQ(dos.CurrentDirectory(), "C:\\mfw");

  EXPECT_EQ(dos.ToHost("data\\trin01.s"), Host("c/MFW/DATA/Trin01.s"));
  EXPECT_EQ(dos.ToHost("..\\MFW\\Data"), Host("c/MFW/DATA"));
  EXPECT_EQ(dos.ToHost("\\mfw"), Host("c/MFW"));        // the current drive's root
  // "C:DATA" starts from C:'s current folder; D: has none set, so "D:Remote" starts from D:'s
  // root.
  EXPECT_EQ(dos.ToHost("C:DATA"), Host("c/MFW/DATA"));  // the drive's current folder
  EXPECT_EQ(dos.ToHost("D:Remote"), Host("d/Remote"));  // another drive: its root
  EXPECT_TRUE(dos.FileExists("DATA\\TRIN01.S"));
  EXPECT_TRUE(dos.DirectoryExists("data"));
  // A path that names a file is not a directory.
  EXPECT_FALSE(dos.DirectoryExists("DATA\\TRIN01.S"));
}

TEST_F(DosFsTest, DriveMapping) {
  reg.WriteString(Hive::LocalMachine, kDosDevices, "X:", dir / "missing");
  DosFs dos(&reg);
  // Drives lists every mapped letter in order, even X whose folder is missing; AUX is not among
  // them.
  EXPECT_EQ(dos.Drives(), (std::vector<char>{'C', 'D', 'X'}));
  EXPECT_TRUE(dos.DriveReady('c'));
  EXPECT_TRUE(dos.DriveReady('D'));
  EXPECT_FALSE(dos.DriveReady('X'));  // mapped, but its folder is not there
  EXPECT_FALSE(dos.DriveReady('Q'));  // not mapped
  // Size and free space are known only for a ready drive; an unmapped drive and X, whose folder is
  // missing, give nullopt.
  ASSERT_TRUE(dos.DriveSize('C') && dos.DriveFree('c'));
  EXPECT_GT(*dos.DriveSize('C'), 0u);
  EXPECT_LE(*dos.DriveFree('C'), *dos.DriveSize('C'));
  EXPECT_EQ(dos.DriveSize('Q'), std::nullopt);
  EXPECT_EQ(dos.DriveFree('X'), std::nullopt);

  // Without a registry, or without a mapping for C:, C: is the host's root.
  DosFs bare(nullptr);
  EXPECT_EQ(bare.Drives(), std::vector<char>{'C'});
  EXPECT_EQ(bare.ToHost("C:\\"), "/");
  // The host's own spelling of the folder is found, whatever case the DOS path uses.
  EXPECT_EQ(bare.ToHost("c:\\TMP"), fs::exists("/tmp") && !fs::exists("/TMP") ? "/tmp" : "/TMP");
  EXPECT_EQ(bare.ToHost("D:\\x"), std::nullopt);

  Registry onlyD(dir / "onlyd.reg");
  onlyD.WriteString(Hive::LocalMachine, kDosDevices, "D:", dir / "d");
  // A registry that maps other drives but not C: still leaves C: at the host root.
  EXPECT_EQ(DosFs(&onlyD).ToHost("C:\\"), "/");
}

// The message is empty for a mapped drive. Otherwise it says whether the key or only the drive's
// value is missing, and C: falls back to "/" while any other drive reaches nothing.
TEST_F(DosFsTest, AFileOfADriveWithoutAFolderOfItsOwnSaysWhy) {
  const std::string key =
      "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Session Manager\\DOS Devices";
  Registry none(dir / "none.reg");
  // This registry holds another key but no DOS Devices key, which gives the "no key" wording.
  none.WriteString(Hive::LocalMachine, "\\Software\\Verrin\\Marrowfield\\Host", "WSID", "01");
  Registry onlyD(dir / "onlyd.reg");
  onlyD.WriteString(Hive::LocalMachine, kDosDevices, "D:", dir / "d");
  const DosFs mapped(&reg), withoutKey(&none), withoutC(&onlyD);
  struct Case {
    const char* what;
    const DosFs& fs;
    const char* path;
    std::string problem;
  } cases[] = {
      {"mapped", mapped, "C:\\MFW\\DATA\\YCase.lf", ""},
      {"mapped D:", mapped, "D:\\X", ""},
      {"no key: C: is /", withoutKey, "C:\\MFW\\DATA\\YCase.lf",
       "The registry has no DOS Devices key (" + key +
           "), so drive C: stands for the root folder /. Add the key, with the folder of each "
           "drive the office uses, such as \"C:\"=\"/srv/marrowfield\"."},
      {"no key: D:", withoutKey, "d:\\X",
       "The registry has no DOS Devices key (" + key +
           "), so drive D: reaches no folder. Add the key, with the folder of each drive the "
           "office uses, such as \"D:\"=\"/srv/marrowfield\"."},
      {"key without C:", withoutC, "C:\\REMOTE\\TRIN12.RME",
       "The registry's DOS Devices key (" + key +
           ") names no folder for drive C:, so drive C: stands for the root folder /. Add a value "
           "for it to the key, such as \"C:\"=\"/srv/marrowfield\"."},
      {"key without E:", mapped, "E:\\X",
       "The registry's DOS Devices key (" + key +
           ") names no folder for drive E:, so drive E: reaches no folder. Add a value for it to "
           "the key, such as \"E:\"=\"/srv/marrowfield\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.fs.DriveMappingProblem(c.path), c.problem);
  }
}

TEST_F(DosFsTest, DamagedRegistryIsNotTakenForAnEmptyOne) {
  Registry damaged(dir.Write("bad.reg", "not a registry\n"));
  // A file that is not a registry makes the constructor throw rather than leave every drive
  // unmapped.
  EXPECT_THROW(DosFs{&damaged}, RegistryError);
}

TEST_F(DosFsTest, HostPathsBecomeDosPathsThroughTheLongestMapping) {
  dir.Write("c/MFW/DATA/Trin01.s", "t");
  // M: maps a folder inside C:'s folder, so paths under c/MFW have two possible drives.
  reg.WriteString(Hive::LocalMachine, kDosDevices, "M:", dir / "c/MFW");
  DosFs dos(&reg);
  struct Case {
    std::string host;
    std::optional<std::string> dos;
  } cases[] = {
      {Host("c/APPS/PROG"), "C:\\APPS\\PROG"},
      {Host("c"), "C:\\"},
      {Host("c/"), "C:\\"},
      {Host("c/MFW/DATA/Trin01.s"), "M:\\DATA\\Trin01.s"},  // M: is the longer prefix
      {Host("c/MFW"), "M:\\"},
      {Host("c/MFWX/a"), "C:\\MFWX\\a"},  // a prefix only at a folder boundary
      {Host("d/./x/../Remote/"), "D:\\Remote"},
      {Host("c/Caf\xC3\xA9"), "C:\\Caf\xE9"},  // Windows-1252 in DOS paths
      {Host("c/back\\slash"), std::nullopt},
      {Host("c/\xE4\xB8\xAD"), std::nullopt},  // no Windows-1252 spelling
      {"/etc/passwd", std::nullopt},           // no drive reaches it
  };
  // A prefix counts only at a folder boundary, and the longest mapping wins. Names are converted
  // from UTF-8 to Windows-1252, and a name with a backslash or with no Windows-1252 spelling has
  // no DOS form.
  for (const Case& c : cases) EXPECT_EQ(dos.ToDos(c.host), c.dos) << c.host;

  // Going to DOS and back must reach the same host path.
  for (const char* file : {"c/MFW/DATA/Trin01.s", "c/MFW", "d"}) {
    auto there = dos.ToDos(Host(file));
    ASSERT_TRUE(there) << file;
    EXPECT_EQ(dos.ToHost(*there), Host(file)) << *there;
  }
}

// With no registry, C: is "/", so the program's folder becomes "C:" followed by its host path with
// backslashes.
TEST(DosFsProgramDir, IsTheProgramsFolderWithoutTrailingBackslash) {
  fs::path folder = fs::read_symlink("/proc/self/exe").parent_path();
  std::string expected = "C:" + folder.string();
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(DosFs(nullptr).ProgramDir(), expected);

  TempDir dir;
  Registry reg(dir / "registry.reg");
  reg.WriteString(Hive::LocalMachine, kDosDevices, "P:", folder.string());
  // A program at a drive's root gives the bare drive, "P:", not "P:\".
  EXPECT_EQ(DosFs(&reg).ProgramDir(), "P:");  // a program at a drive's root
}

// '?' stands for exactly one character and '*' for any run, empty included. "*.*" matches names
// without a dot, a pattern ending in ".*" also matches the name without its dot, and letters fold
// without regard to case, Windows-1252 ones too.
TEST(DosFsWildcard, FollowsTheWindowsRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"trin??.R??", "TRIN01.R07", true},
      {"trin??.R??", "trin01.r7", false},  // '?' is exactly one character
      {"trin??.R??", "TRIN1.R07", false},
      {"TRIN*.RME", "trin01.rme", true},
      {"TRIN*.RME", "TRIN.RME", true},  // '*' may be empty
      {"TRIN*.RME", "TRIN01.RME.BAK", false},
      {"TRIN*.RME", "XTRIN01.RME", false},
      {"*.*", "README", true},  // every name, with or without a dot
      {"*.*", "a.b.c", true},
      {"*", ".hidden", true},
      {"TRIN01.*", "TRIN01", true},
      {"TRIN01.*", "TRIN01X", false},
      {"*.RME", "RME", false},
      {"*a*b", "xxaxxbxxb", true},
      {"*a*b", "xxaxxbxxc", false},
      {"DESC01.RME", "desc01.rme", true},
      {"caf\xC9.*", "caf\xE9.txt", true},  // Windows-1252 letters fold too
      {"", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DosFs::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST_F(DosFsTest, ListMatchesTheLastComponentAndSortsWithoutRegardToCase) {
  for (const char* name :
       {"TRIN01.R07", "trin01.r7", "trin03.rme", "TRIN02.RME", "DESC01.RME", "README"})
    dir.Write(std::string("c/Remote/") + name, std::string(name));
  fs::create_directories(dir / "c/Remote/Sub");
  SetTimes(Host("c/Remote/TRIN01.R07"), 1'000'000'000, 1'200'000'000);
  DosFs dos(&reg);

  // Only the last component is a pattern; "trin01.r7" is left out because each '?' needs one
  // character.
  auto list = dos.List("c:\\REMOTE\\trin??.R??");  // not trin01.r7
  ASSERT_EQ(Names(list), (std::vector<std::string>{"TRIN01.R07", "TRIN02.RME", "trin03.rme"}));
  EXPECT_EQ(list[0].size, 10u);
  EXPECT_FALSE(list[0].isDirectory);
  EXPECT_EQ(list[0].lastWrite, 1'200'000'000);  // the last-written time, not the access time

  EXPECT_EQ(Names(dos.List("C:/remote/TRIN*.RME")),
            (std::vector<std::string>{"TRIN02.RME", "trin03.rme"}));
  auto all = dos.List("C:\\Remote\\*.*");
  // Sorting ignores case: "TRIN01.R07" comes before "trin01.r7" since '0' sorts before '7', and
  // the Sub folder takes its place among the files.
  EXPECT_EQ(Names(all), (std::vector<std::string>{"DESC01.RME", "README", "Sub", "TRIN01.R07",
                                                  "trin01.r7", "TRIN02.RME", "trin03.rme"}));
  EXPECT_TRUE(all[2].isDirectory);

  ASSERT_TRUE(dos.SetCurrentDirectory("C:\\REMOTE"));
  // A relative pattern starts from the current directory, and a name without wildcards still
  // matches without regard to case.
  EXPECT_EQ(Names(dos.List("desc*.*")), std::vector<std::string>{"DESC01.RME"});
  EXPECT_EQ(Names(dos.List("readme")), std::vector<std::string>{"README"});
  EXPECT_TRUE(dos.List("C:\\NoSuchDir\\*.*").empty());
  // A trailing backslash leaves an empty last component, which matches nothing.
  EXPECT_TRUE(dos.List("C:\\Remote\\").empty());
  EXPECT_TRUE(dos.List("Q:\\*.*").empty());
}

TEST_F(DosFsTest, CopyRefusesToOverwriteWhenAskedAndKeepsTheTimeStamp) {
  std::string source = dir.Write("c/PGM/Trin.clo", "template");
  SetTimes(source, 1'100'000'000, 1'100'000'000);
  DosFs dos(&reg);

  // With the third argument true, an existing target is refused; here none exists, the source is
  // found in another case, and its last-written time is carried over.
  ASSERT_TRUE(dos.CopyFile("C:\\pgm\\TRIN.CLO", "C:\\PGM\\Trin01.s", true));
  EXPECT_EQ(dir.Read("c/PGM/Trin01.s"), "template");
  EXPECT_EQ(fs::last_write_time(Host("c/PGM/Trin01.s")), fs::last_write_time(source));

  dir.Write("c/PGM/Trin01.s", "posted data");
  // The target is found without regard to case, so the existing Trin01.s blocks the copy and keeps
  // its content.
  FsResult refused = dos.CopyFile("C:\\PGM\\Trin.clo", "c:\\pgm\\TRIN01.S", true);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.message, fsmsg::kFileExists);
  EXPECT_EQ(dir.Read("c/PGM/Trin01.s"), "posted data");

  // With replacement allowed, the existing file is overwritten under its own spelling and no
  // TRIN01.S is made.
  EXPECT_TRUE(dos.CopyFile("C:\\PGM\\Trin.clo", "c:\\pgm\\TRIN01.S", false));
  EXPECT_EQ(dir.Read("c/PGM/Trin01.s"), "template");
  EXPECT_FALSE(fs::exists(Host("c/PGM/TRIN01.S")));  // replaced under its own name
  // Copies are made out of sight and named only when complete: no temporary file is left.
  std::vector<std::string> names;
  // Listing the host folder directly checks that no temporary copy was left behind.
  for (const auto& entry : fs::directory_iterator(Host("c/PGM")))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Trin.clo", "Trin01.s"}));

  // Each failure maps to a fixed fsmsg text: a missing file, a missing folder or drive, a folder
  // as source, a copy onto itself, or a wildcard character in the name.
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  } failures[] = {
      {"C:\\PGM\\Nothing.clo", "C:\\PGM\\X", fsmsg::kFileNotFound},
      {"C:\\NoDir\\Trin.clo", "C:\\PGM\\X", fsmsg::kPathNotFound},
      {"C:\\PGM\\Trin.clo", "C:\\NoDir\\X", fsmsg::kPathNotFound},
      {"Q:\\Trin.clo", "C:\\PGM\\X", fsmsg::kPathNotFound},
      {"C:\\PGM", "C:\\X", fsmsg::kAccessDenied},                 // a folder
      {"C:\\PGM\\Trin.clo", "C:\\PGM\\TRIN.CLO", fsmsg::kInUse},  // onto itself
      {"C:\\PGM\\Trin.clo", "C:\\PGM\\a?b", fsmsg::kBadName},
  };
  for (const Case& c : failures)
    EXPECT_EQ(dos.CopyFile(c.from, c.to, false).message, c.message) << c.from << " -> " << c.to;
  // None of the failed copies changed the source.
  EXPECT_EQ(dir.Read("c/PGM/Trin.clo"), "template");
}

TEST_F(DosFsTest, AHeldFileIsNeitherDeletedNorMovedNorReplaced) {
  std::string held = dir.Write("c/DATA/Trin01.s", "in use");
  dir.Write("c/DATA/Other.s", "other");
  DosFs dos(&reg);
  {
    FileHold hold(held);
    ASSERT_TRUE(hold.Held());
    EXPECT_EQ(dos.DeleteFile("C:\\DATA\\TRIN01.S").message, fsmsg::kInUse);
    EXPECT_EQ(dos.MoveFile("C:\\DATA\\Trin01.s", "C:\\DATA\\Moved.s").message, fsmsg::kInUse);
    EXPECT_EQ(dos.CopyFile("C:\\DATA\\Other.s", "C:\\DATA\\Trin01.s", false).message,
              fsmsg::kInUse);
    // A held file can still be read, so copying from it succeeds.
    EXPECT_TRUE(dos.CopyFile("C:\\DATA\\Trin01.s", "C:\\DATA\\Copy.s", true));  // reading is fine
    EXPECT_EQ(dir.Read("c/DATA/Trin01.s"), "in use");
  }
  // Once the hold is released, the same move and delete succeed.
  EXPECT_TRUE(dos.MoveFile("C:\\DATA\\Trin01.s", "C:\\DATA\\Moved.s"));
  EXPECT_TRUE(dos.DeleteFile("c:\\data\\MOVED.S"));
  EXPECT_FALSE(fs::exists(held));
  EXPECT_FALSE(fs::exists(Host("c/DATA/Moved.s")));
}

TEST_F(DosFsTest, MoveDeleteAndCreateDirectoryFailuresUseTheSystemTexts) {
  dir.Write("c/DATA/TRIN01.RME", "batch");
  dir.Write("c/DATA/Other.s", "other");
  DosFs dos(&reg);

  // A move never replaces an existing target; it fails with kAlreadyExists, unlike the copy's
  // kFileExists.
  EXPECT_EQ(dos.MoveFile("C:\\DATA\\TRIN01.RME", "C:\\DATA\\other.S").message,
            fsmsg::kAlreadyExists);
  EXPECT_EQ(dos.MoveFile("C:\\DATA\\NONE.RME", "C:\\DATA\\X").message, fsmsg::kFileNotFound);
  EXPECT_EQ(dos.MoveFile("C:\\DATA\\TRIN01.RME", "C:\\NoDir\\X").message, fsmsg::kPathNotFound);
  EXPECT_EQ(dir.Read("c/DATA/Other.s"), "other");

  // A change of case only is a rename, and the new spelling is kept.
  ASSERT_TRUE(dos.MoveFile("C:\\DATA\\TRIN01.RME", "C:\\data\\Trin01.rme"));
  EXPECT_EQ(Names(dos.List("C:\\DATA\\*.rme")), std::vector<std::string>{"Trin01.rme"});
  // Moving to another mapped drive works when both drives are host folders.
  ASSERT_TRUE(dos.MoveFile("C:\\DATA\\Trin01.rme", "D:\\Trin01.R00"));  // to another drive folder
  EXPECT_EQ(dir.Read("d/Trin01.R00"), "batch");

  EXPECT_EQ(dos.DeleteFile("C:\\DATA\\Gone.s").message, fsmsg::kFileNotFound);
  EXPECT_EQ(dos.DeleteFile("C:\\NoDir\\Gone.s").message, fsmsg::kPathNotFound);
  // A folder cannot be deleted as a file.
  EXPECT_EQ(dos.DeleteFile("C:\\DATA").message, fsmsg::kAccessDenied);

  EXPECT_TRUE(dos.CreateDirectory("C:\\DATA\\Backup"));
  EXPECT_TRUE(fs::is_directory(Host("c/DATA/Backup")));
  // An existing folder in another case counts as existing.
  EXPECT_EQ(dos.CreateDirectory("c:\\data\\BACKUP").message, fsmsg::kAlreadyExists);
  EXPECT_EQ(dos.CreateDirectory("C:\\NoDir\\Sub").message, fsmsg::kPathNotFound);
  EXPECT_EQ(dos.CreateDirectory("C:\\DATA\\a*b").message, fsmsg::kBadName);
}

// The test is skipped unless /dev/shm exists and lies on a different device from the temporary
// folder.
TEST_F(DosFsTest, MoveToAnotherFileSystemCopiesAndRemoves) {
  std::string other = "/dev/shm/upfold-move-XXXXXX";
  struct stat here {
  }, there{};
  if (::stat("/dev/shm", &there) != 0 || ::stat(dir.Path().c_str(), &here) != 0 ||
      here.st_dev == there.st_dev || !::mkdtemp(other.data()))
    GTEST_SKIP() << "no second file system at hand";
  reg.WriteString(Hive::LocalMachine, kDosDevices, "M:", other);
  std::string batch = dir.Write("c/TRIN01.RME", "batch");
  SetTimes(batch, 1'100'000'000, 1'100'000'000);
  DosFs dos(&reg);

  FsResult moved = dos.MoveFile("C:\\TRIN01.RME", "M:\\TRIN01.R01");
  std::string movedHost = other + "/TRIN01.R01";
  std::ifstream in(movedHost, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The moved file's content is read before the second folder is removed, so the checks that
  // follow need nothing on disk.
  fs::remove_all(other);
  EXPECT_TRUE(moved) << moved.message;
  EXPECT_EQ(content, "batch");
  EXPECT_FALSE(fs::exists(batch));
}

}  // namespace
}  // namespace upfold

namespace upfold {
namespace {

// M: is a database drive: its data files are tables of a database, and its plain files rows
// there (the database tests show them); with the server out of reach every file operation on it
// says so, and no host folder stands in for it.
TEST(DosFsDatabaseDrive, DataFilesBecomeLocatorsAndAnUnreachableServerTouchesNoFolder) {
  TempDir dir;
  test::TempDir cwd;
  Registry reg(dir / "registry.reg");
  // The socket folder does not exist, so every connection to this database fails.
  const std::string uri = "postgresql:///office?host=/nonexistent/upfold-socket";
  reg.WriteString(Hive::LocalMachine, kDosDevices, "C:", dir.Path());
  reg.WriteString(Hive::LocalMachine, kDosDevices, "m:", uri);
  // An upper-case scheme still marks N: as a database drive.
  reg.WriteString(Hive::LocalMachine, kDosDevices, "N:", "POSTGRES://server/books");
  dir.Write("Local.txt", "plain");
  const fs::path before = fs::current_path();
  fs::current_path(cwd.Path());  // where a URI taken for a relative host path would land
  DosFs dos(&reg);

  EXPECT_TRUE(dos.IsDatabaseDrive('M'));
  EXPECT_TRUE(dos.IsDatabaseDrive('n'));
  EXPECT_FALSE(dos.IsDatabaseDrive('C'));
  // Only drives backed by host folders are listed.
  EXPECT_EQ(dos.Drives(), std::vector<char>{'C'});
  EXPECT_FALSE(dos.DriveReady('M'));

  // The DOS path on the drive, folded, with "." and ".." applied; host paths elsewhere.
  const struct {
    const char* dos;
    std::optional<std::string> locator;
  } cases[] = {
      {"m:\\mfw\\Data\\YCase.lf", uri + "|\\MFW\\DATA\\YCASE.LF"},
      {"M:/MFW/old/../DATA/./trin01.s", uri + "|\\MFW\\DATA\\TRIN01.S"},
      {"N:\\x\xe9.lf", std::string("POSTGRES://server/books|\\X\xc3\x89.LF")},  // é as UTF-8
      {"M:\\", std::nullopt},
      {"C:\\Local.txt", dir / "Local.txt"},
  };
  // A locator is the URI, "|", then the path with "." and ".." applied, upper-cased, and converted
  // from Windows-1252 to UTF-8. The drive's root has no locator, and a C: path stays a host path.
  for (const auto& c : cases) EXPECT_EQ(dos.ToDataFile(c.dos), c.locator) << c.dos;
  // Parsing splits a locator back into URI and path; a plain host path is not a locator.
  const std::optional<DatabaseLocator> parsed = ParseDatabaseLocator(uri + "|\\MFW\\A.LF");
  EXPECT_EQ(parsed.value_or(DatabaseLocator{}).uri, uri);
  EXPECT_EQ(parsed.value_or(DatabaseLocator{}).path, "\\MFW\\A.LF");
  EXPECT_FALSE(ParseDatabaseLocator(dir / "Local.txt").has_value());

  // No host path, and nothing found or kept while the server cannot be reached.
  EXPECT_EQ(dos.ToHost("M:\\MFW\\Remids"), std::nullopt);
  EXPECT_FALSE(dos.Exists("M:\\MFW"));
  EXPECT_FALSE(dos.FileExists("M:\\MFW\\Remids"));
  EXPECT_TRUE(dos.List("M:\\MFW\\*.*").empty());
  EXPECT_FALSE(dos.SetCurrentDirectory("M:\\"));
  std::string bytes;
  // Every operation that touches M:, as source or target, fails with the same unreachable message.
  const FsResult results[] = {
      dos.ReplaceFile("M:\\MFW\\Remids", "AB\r\n"),
      dos.ReadFile("M:\\MFW\\Remids", bytes),
      dos.CreateDirectory("M:\\MFW"),
      dos.DeleteFile("M:\\MFW\\Remids"),
      dos.CopyFile("C:\\Local.txt", "M:\\Local.txt", true),
      dos.CopyFile("M:\\Local.txt", "C:\\Copy.txt", true),
      dos.MoveFile("C:\\Local.txt", "M:\\Local.txt"),
  };
  for (std::size_t i = 0; i < std::size(results); ++i) {
    EXPECT_FALSE(results[i].ok) << i;
    EXPECT_EQ(results[i].message, fsmsg::kDatabaseUnreachable) << i;
  }
  // The failed move left the local file in place.
  EXPECT_TRUE(fs::exists(dir / "Local.txt"));
  EXPECT_TRUE(fs::is_empty(cwd.Path())) << "a folder was made under the URI's name";
  // The process's working folder is restored for the tests that follow.
  fs::current_path(before);
}

}  // namespace
}  // namespace upfold

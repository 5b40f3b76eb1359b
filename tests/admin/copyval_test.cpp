// The validation package's logic: the start folder, the drive checks, the list file, the
// archiver's command line and what counts as a made archive. The archiver is scripted.

#include "admin/CopyVal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "admin/WorkstationFixture.h"
#include "platform/FileHold.h"
#include "platform/Process.h"

namespace upfold::test {
namespace {

namespace stdfs = std::filesystem;

// This question comes before any file work; ExpectDiskette answers it Yes, and a No answer ends
// the copy.
constexpr const char* kDiskette =
    "If you are copying to a diskette that has a spanned file on it - you must delete that file "
    "before proceeding.\r\rDo you wish to continue?";
// The shared ending added to the failure messages below, except the one about a process that could
// not be created.
constexpr const char* kContact = "\r\rPlease contact Verrin, Inc. for assistance.";
// The exact bytes the list file must hold: eight data-folder paths, each ended by CR LF, in this
// order.
constexpr const char* kList =
    "C:\\MFW\\DATA\\YEmpl.lf\r\nC:\\MFW\\DATA\\YEmrt.lf\r\nC:\\MFW\\DATA\\YGrate.lf\r\n"
    "C:\\MFW\\DATA\\YTable.lf\r\nC:\\MFW\\DATA\\FSplit.lf\r\nC:\\MFW\\DATA\\Sysop.lc\r\n"
    "C:\\MFW\\DATA\\YClient.lf\r\nC:\\MFW\\DATA\\YCase.lf\r\n";

// Adds drive A: and a C:\TRANSFER folder to the workstation installation.
class CopyValTest : public WorkstationFixture {
 protected:
  CopyValTest() {
    stdfs::create_directories(dir / "a");
    stdfs::create_directories(dir / "c/TRANSFER");
    // The DosFs was built before A: was mapped, so it is rebuilt from the registry to see the new
    // drive.
    registry.WriteString(Hive::LocalMachine, kDosDevices, "A:", dir / "a");
    *fs = DosFs(&registry);
  }
  // The remembered target under the host key: FormShow starts from it, and a finished copy
  // overwrites it.
  void StoreBackupPath(const std::string& path) {
    registry.WriteString(Hive::LocalMachine, kHostKey, kMasterFileBackupPath, path);
  }
  // A missing value reads back as empty.
  std::string BackupPath() const {
    return registry.ReadString(Hive::LocalMachine, kHostKey, kMasterFileBackupPath).value_or("");
  }
  // The diskette question that Copy asks first, answered Yes.
  void ExpectDiskette() { ui.ExpectAsk(MessageKind::Information, kDiskette, Answer::Yes); }

  // Records each start in calls; tests script a run through onStart, exitCode and pollsBeforeExit.
  FakeProcessLauncher launcher;
};

TEST_F(CopyValTest, ShowingStartsOnTheStoredFolderOrTheDataDrive) {
  struct Case {
    const char* stored;
    const char* directory;
  };
  // Worked case: "c:\\transfer\\gone" does not exist, so the start climbs to its nearest existing
  // parent and shows it in upper case as "C:\\TRANSFER".
  const Case cases[] = {
      {"", "C:\\"},  // nothing stored: the data folder's drive
      {"C:\\TRANSFER", "C:\\TRANSFER"},
      {"c:\\transfer\\gone", "C:\\TRANSFER"},  // the nearest folder that is there
      {"A:", "A:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    StoreBackupPath(c.stored);
    // A fresh dialog per case, because FormShow reads the stored folder only when it shows.
    CopyVal dialog(*ctx, launcher);
    dialog.FormShow();
    EXPECT_EQ(dialog.Directory(), c.directory);
    // The drive is the directory's first character, for example 'A' from "A:\\".
    EXPECT_EQ(dialog.Drive(), c.directory[0]);
    EXPECT_EQ(dialog.Panel6(), std::string(" Copy to: ") + c.directory);
    EXPECT_EQ(dialog.Panel5(), " Data path: C:\\MFW\\DATA");
  }
}

// A drive mapped to a missing folder and an unmapped drive are both not ready; the dialog falls
// back to C, the drive of the program folder C:\MFW.
TEST_F(CopyValTest, AStoredFolderOnADriveThatIsNotReadyMovesToTheProgramDrive) {
  // B: is mapped to a folder that is not there; D: is not mapped at all.
  registry.WriteString(Hive::LocalMachine, kDosDevices, "B:", dir / "no-medium");
  *fs = DosFs(&registry);
  for (const char* stored : {"B:\\PACKAGE", "D:\\"}) {
    SCOPED_TRACE(stored);
    StoreBackupPath(stored);
    // On showing, the error names the stored drive, for example "Drive B: is not ready." for
    // B:\PACKAGE.
    ui.ExpectShow(MessageKind::Error, std::string("Drive ") + stored[0] + ": is not ready.");
    CopyVal dialog(*ctx, launcher);
    dialog.FormShow();
    EXPECT_EQ(dialog.Drive(), 'C');
    // Choosing a drive in the box reports it as a plain message rather than an error; the
    // lower-case 'b' is taken as B.
    ui.ExpectShow(MessageKind::Plain, "Drive B: is not ready.");
    EXPECT_FALSE(dialog.DriveComboBox1Click('b'));
    EXPECT_EQ(dialog.Drive(), 'C');
    EXPECT_TRUE(dialog.DriveComboBox1Click('A'));
    EXPECT_EQ(dialog.Directory(), "A:\\");
  }
}

// Answering No must write no list, start nothing, keep the dialog open and leave the stored folder
// as it was.
TEST_F(CopyValTest, NoToTheDisketteQuestionWritesNothing) {
  StoreBackupPath("A:");
  CopyVal dialog(*ctx, launcher);
  dialog.FormShow();
  ui.ExpectAsk(MessageKind::Information, kDiskette, Answer::No);
  dialog.OkBBClick();
  EXPECT_FALSE(stdfs::exists(Data("remlist.01")));
  EXPECT_TRUE(launcher.calls.empty());
  EXPECT_FALSE(dialog.CloseRequested());
  EXPECT_EQ(BackupPath(), "A:");
}

TEST_F(CopyValTest, CopyToTheRootOfADriveWritesTheListStoresTheFolderAndRunsTheArchiver) {
  StoreBackupPath("C:\\TRANSFER");
  WriteData("Remlist.01", "an old list\r\n");
  // The scripted archiver writes the archive on A: the way a real run would.
  launcher.onStart = [this](const std::string&) { dir.Write("a/Remmast.zip", "PK"); };
  CopyVal dialog(*ctx, launcher);
  dialog.FormShow();
  ASSERT_TRUE(dialog.DriveComboBox1Click('A'));
  ExpectDiskette();
  dialog.OkBBClick();
  ASSERT_EQ(launcher.calls.size(), 1u);
  // The archiver from the program folder, with the archive at the target's root and the list file
  // after an @, each part separated by two spaces.
  EXPECT_EQ(launcher.calls[0].commandLine,
            "C:\\MFW\\pkzip25  -add  -span  A:\\Remmast.zip  @C:\\MFW\\DATA\\Remlist.01");
  EXPECT_EQ(launcher.calls[0].show, WindowShow::Normal);
  EXPECT_EQ(ReadData("remlist.01"), kList);
  // The drive root is stored as "A:" without its backslash, although the directory was "A:\\".
  EXPECT_EQ(BackupPath(), "A:");
  EXPECT_EQ(dialog.RememberedTarget(), "A:");
  EXPECT_TRUE(dialog.CloseRequested());
  EXPECT_FALSE(ui.hourglass);
  // The drive box went to the data folder's drive without the status line following it.
  EXPECT_EQ(dialog.Drive(), 'C');
  EXPECT_EQ(dialog.Panel6(), " Copy to: A:\\");
}

TEST_F(CopyValTest, CopyWhileTheArchiverRunsDoesNothingAndNeitherDoesCancel) {
  StoreBackupPath("C:\\TRANSFER");
  // Three polls keep the wait going while onStart presses the buttons again from inside it.
  launcher.pollsBeforeExit = 3;
  CopyVal dialog(*ctx, launcher);
  dialog.FormShow();
  int presses = 0;
  // The windows stay alive during the wait: the person presses Copy and Cancel again.
  ExpectDiskette();
  launcher.onStart = [&](const std::string&) {
    dir.Write("c/TRANSFER/Remmast.zip", "PK");
    ++presses;
    EXPECT_TRUE(dialog.Busy());
    dialog.OkBBClick();  // no second question, no second start
    // Cancel is refused while the archiver runs.
    EXPECT_FALSE(dialog.CancelBBClick());
  };
  dialog.OkBBClick();
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(launcher.calls.size(), 1u);
  EXPECT_TRUE(dialog.CloseRequested());
  EXPECT_EQ(dialog.RememberedTarget(), "C:\\TRANSFER");
}

// A: disappears after showing, so only the check made after the diskette question finds it, and
// that message uses the "(A)" form.
TEST_F(CopyValTest, ADriveThatWentAwayStopsTheCopy) {
  StoreBackupPath("A:");
  CopyVal dialog(*ctx, launcher);
  dialog.FormShow();
  stdfs::remove_all(dir / "a");
  ExpectDiskette();
  ui.ExpectShow(MessageKind::Error, "Drive (A) is not ready.");
  dialog.OkBBClick();
  EXPECT_FALSE(stdfs::exists(Data("remlist.01")));
  EXPECT_TRUE(launcher.calls.empty());
  EXPECT_FALSE(dialog.CloseRequested());
}

TEST_F(CopyValTest, AnOldListThatCannotBeDeletedStopsTheCopy) {
  StoreBackupPath("C:\\TRANSFER");
  WriteData("Remlist.01", "an old list\r\n");
  // The hold keeps the old list open, so deleting it fails and its content stays.
  FileHold hold(Data("Remlist.01"));
  CopyVal dialog(*ctx, launcher);
  dialog.FormShow();
  ExpectDiskette();
  ui.ExpectShow(MessageKind::Warning,
                "Warning!!  We were unable to delete the old file C:\\MFW\\DATA\\Remlist.01.\r\r"
                "Please delete this file using windows explorer or \r\r" +
                    std::string(kContact));
  dialog.OkBBClick();
  EXPECT_EQ(ReadData("Remlist.01"), "an old list\r\n");
  EXPECT_TRUE(launcher.calls.empty());
  EXPECT_FALSE(dialog.CloseRequested());
  EXPECT_FALSE(ui.hourglass);
}

// Exit code 0 alone is not success: an archive left from an earlier run and not rewritten counts
// as not created.
TEST_F(CopyValTest, TheArchiveMustBeOneThisRunMade) {
  constexpr const char* kNotCreated =
      "The zipped validation file, C:\\TRANSFER\\Remmast.zip was not created.";
  constexpr const char* kFailed =
      "Pkzip25 reported an error (exit code 1) while creating the zipped validation file, "
      "C:\\TRANSFER\\Remmast.zip.";
  struct Case {
    const char* name;
    bool stale;   // an archive from an earlier run is there
    bool writes;  // the archiver replaces the archive
    int exitCode;
    const char* message;  // nullptr: success, the dialog closes
  };
  const Case cases[] = {
      {"new archive", false, true, 0, nullptr},
      {"replaced archive", true, true, 0, nullptr},
      {"stale archive, archiver wrote nothing", true, false, 0, kNotCreated},
      {"stale archive, failing archiver", true, false, 1, kFailed},
      {"no archive, failing archiver", false, false, 1, kFailed},
      {"no archive at all", false, false, 0, kNotCreated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string archive = dir / "c/TRANSFER/Remmast.zip";
    // Each case starts with no archive, then adds a stale one if the case asks for it.
    stdfs::remove(archive);
    if (c.stale) dir.Write("c/TRANSFER/Remmast.zip", "old archive");
    StoreBackupPath("C:\\TRANSFER");
    launcher.calls.clear();
    launcher.exitCode = c.exitCode;
    launcher.pollsBeforeExit = 2;
    // The new archive is written under another name and renamed over the old one, so the archive
    // path always holds a whole file.
    launcher.onStart = [&](const std::string&) {
      if (c.writes) {
        dir.Write("c/TRANSFER/new.zip", "new archive");
        stdfs::rename(dir / "c/TRANSFER/new.zip", archive);
      }
    };
    CopyVal dialog(*ctx, launcher);
    dialog.FormShow();
    ExpectDiskette();
    if (c.message != nullptr) ui.ExpectShow(MessageKind::Plain, c.message + std::string(kContact));
    const int processed = ui.processed;
    dialog.OkBBClick();
    // The processed count rises only if window events were handled while the archiver was awaited.
    EXPECT_GT(ui.processed, processed);  // the windows stayed alive during the wait
    EXPECT_EQ(dialog.CloseRequested(), c.message == nullptr);
    EXPECT_FALSE(ui.hourglass);
    // A stale archive that was not rewritten is left in place, not deleted.
    if (c.stale && !c.writes) {
      EXPECT_EQ(dir.Read("c/TRANSFER/Remmast.zip"), "old archive");
    }
  }
}

// In both start failures the list file is already written and the dialog closes anyway.
TEST_F(CopyValTest, AnArchiverThatCannotStartIsReportedAndTheDialogCloses) {
  StoreBackupPath("C:\\TRANSFER");
  {
    // pkzip25 is not in the program folder.
    SystemProcessLauncher real(*fs);
    CopyVal dialog(*ctx, real);
    dialog.FormShow();
    ExpectDiskette();
    ui.ExpectShow(MessageKind::Plain,
                  "We are unable to run Pkzip25 to zip your validation files at this time." +
                      std::string(kContact));
    dialog.OkBBClick();
    EXPECT_TRUE(dialog.CloseRequested());
    EXPECT_EQ(ReadData("remlist.01"), kList);
  }
  // A throw from the launcher gives "Unable to create process" plus the full command line, with no
  // contact ending.
  launcher.onStart = [](const std::string&) { throw std::runtime_error("no process table"); };
  CopyVal dialog(*ctx, launcher);
  dialog.FormShow();
  ExpectDiskette();
  ui.ExpectShow(
      MessageKind::Plain,
      "Unable to create process C:\\MFW\\pkzip25  -add  -span  C:\\TRANSFER\\Remmast.zip  "
      "@C:\\MFW\\DATA\\Remlist.01");
  dialog.OkBBClick();
  EXPECT_TRUE(dialog.CloseRequested());
}

TEST_F(CopyValTest, AListFileThatCannotBeWrittenStartsNothing) {
  StoreBackupPath("C:\\TRANSFER");
  CopyVal dialog(*ctx, launcher);
  dialog.FormShow();
  // The data folder lies on a drive that is not mapped.
  values.DataPath = "Q:\\DATA";
  ExpectDiskette();
  ui.ExpectShow(MessageKind::Error,
                "We were unable to write the file Q:\\DATA\\remlist.01.\r\rThe system cannot find "
                "the path specified." +
                    std::string(kContact));
  dialog.OkBBClick();
  EXPECT_TRUE(launcher.calls.empty());
  EXPECT_FALSE(dialog.CloseRequested());
}

// The list runs from the root down to the current folder, then shows its subfolders one level
// deeper; Files lists plain files only.
TEST_F(CopyValTest, TheDirectoryListShowsTheWayDownAndTheSubfolders) {
  stdfs::create_directories(dir / "c/TRANSFER/OLD");
  dir.Write("c/TRANSFER/readme.txt", "x");
  StoreBackupPath("C:\\TRANSFER");
  CopyVal dialog(*ctx, launcher);
  dialog.FormShow();
  std::vector<std::string> names;
  for (const CopyVal::DirItem& item : dialog.DirectoryItems())
    names.push_back(std::string(item.level, ' ') + item.name + (item.current ? "*" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"C:\\", " TRANSFER*", "  OLD"}));
  EXPECT_EQ(dialog.Files(), std::vector<std::string>{"readme.txt"});
  // A new folder becomes both the target path and the "Copy to" panel text.
  dialog.DirectoryListBox1Change("C:\\TRANSFER\\OLD");
  EXPECT_EQ(dialog.TargetPath(), "C:\\TRANSFER\\OLD");
  EXPECT_EQ(dialog.Panel6(), " Copy to: C:\\TRANSFER\\OLD");
}

}  // namespace
}  // namespace upfold::test

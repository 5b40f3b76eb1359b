// Where print files may go (not the program or a data directory) and how the directory and
// name of a new print file are prepared.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "app/HostRegistry.h"
#include "data/Ui.h"
#include "print/HostFixture.h"
#include "print/NewPrintFile.h"
#include "print/PrintChoices.h"
#include "print/PrintDirectoryCheck.h"

namespace upfold {
namespace {

// Shown as Information for every refused directory. The path in it is the program directory passed
// as the second argument of IsPrintFilePathOK.
const std::string kRefusal =
    "Please do NOT use the Marrowfield Program directory\r    C:\\MFW\r\ror ANY Marrowfield "
    "Data directory for reports.\r\rPlease choose another path.";

class PrintDirectoryCheckTest : public test::HostFixture {
 protected:
  // A data set is the pair of values H_<id> (its path) and D_<id>. The test below shows that an H_
  // value without its D_ partner is not treated as a data directory.
  void AddDataSet(char id, const std::string& path) {
    registry.WriteString(Hive::LocalMachine, kDataPathKey, std::string("H_") + id, path);
    registry.WriteString(Hive::LocalMachine, kDataPathKey, std::string("D_") + id, "Set");
  }
  bool Check(const std::string& directory) { return check.IsPrintFilePathOK(directory, "C:\\MFW"); }
  // Built over the fixture's first file system. A test that maps a drive makes a new DosFs and
  // builds its own check over it.
  PrintDirectoryCheck check{registry, *fs, ui};
};

// Matching ignores case, surrounding blanks and a trailing backslash, whether it appears on the
// typed path or on the stored one. A mapped drive that reaches a data folder is refused too.
// Folders below the program or a data directory, and the root, are accepted.
TEST_F(PrintDirectoryCheckTest, RefusesTheProgramAndEveryDataDirectory) {
  AddDataSet('0', "C:\\MFW\\DATA");
  AddDataSet('1', "C:\\Firm2\\Data\\");  // stored with a trailing backslash
  registry.WriteString(Hive::LocalMachine, kDataPathKey, "H_9", "C:\\NOTASET");  // no D_9
  MakeFolder("FIRM2/DATA");
  MakeFolder("ALIAS");
  // D: reaches the first data directory under another name.
  test::MapDrive(registry, "D:", dir / "c/MFW/DATA");
  // The DosFs is rebuilt after the mapping so that the new drive letter is resolved.
  fs = std::make_unique<DosFs>(&registry);
  PrintDirectoryCheck mapped{registry, *fs, ui};

  struct Case {
    std::string directory;
    bool accepted;
  } cases[] = {
      {"C:\\MFW", false},         {"  c:\\mfw  ", false},
      {"C:\\MFW\\", false},       {"C:\\MFW\\DATA", false},
      {"c:\\firm2\\data", false}, {"D:\\", false},
      {"C:\\MFW\\REPORTS", true}, {"C:\\MFW\\DATA\\OLD", true},
      {"C:\\NOTASET", true},      {"C:\\", true},
  };
  for (const Case& c : cases) {
    // Each refusal must produce exactly one dialog; ui.Done confirms it was consumed before the
    // next case.
    if (!c.accepted) ui.ExpectShow(MessageKind::Information, kRefusal);
    EXPECT_EQ(mapped.IsPrintFilePathOK(c.directory, "C:\\MFW"), c.accepted) << c.directory;
    EXPECT_TRUE(ui.Done()) << c.directory;
  }
}

// The data-directory list is read at the first check that needs it and then cached. Entries added
// to the registry later are ignored until ForgetDataPaths drops the cache.
TEST_F(PrintDirectoryCheckTest, KeepsTheDataDirectoriesUntilForgotten) {
  AddDataSet('0', "C:\\MFW\\DATA");
  EXPECT_TRUE(Check("C:\\LATER"));
  AddDataSet('1', "C:\\LATER");
  EXPECT_TRUE(Check("C:\\LATER"));  // the list read at the first check still holds

  check.ForgetDataPaths();
  ui.ExpectShow(MessageKind::Information, kRefusal);
  EXPECT_FALSE(Check("C:\\LATER"));
}

// The program directory is compared before the registry is read, so its refusal needs no list. The
// next check tries to read the list, shows the cannot-open message, and accepts the path; no list
// is kept afterwards.
TEST_F(PrintDirectoryCheckTest, WithoutTheDataPathKeyOnlyTheProgramDirectoryIsRefused) {
  const std::string cannotList =
      "Unable to open registry key  \\Software\\Verrin\\Marrowfield\\Host\\H_Data   at this "
      "time." +
      std::string(kContactLine);
  ui.ExpectShow(MessageKind::Information, kRefusal);
  EXPECT_FALSE(Check("C:\\MFW"));  // refused before the list is needed

  ui.ExpectShow(MessageKind::Information, cannotList);
  EXPECT_TRUE(Check("C:\\MFW\\DATA"));
  EXPECT_FALSE(check.DataPathList().has_value());
}

class GetNewPrintFileNameTest : public test::HostFixture {
 protected:
  // "C:\MFW\DATA" is the data directory the result falls back to when the stored directory cannot
  // be used.
  NewPrintFileFields Run(bool pdf = false) {
    return GetNewPrintFileName(choices, pdf, "C:\\MFW\\DATA", *fs, ui);
  }
  std::string Question(const std::string& directory) {
    return "The directory listed in the Report Setup screen does not exist.\r" + directory +
           "\r\rDo you want to create it?";
  }
  PrintChoices choices;
};

// An existing directory and a valid name pass through unchanged. The label joins them with one
// backslash.
TEST_F(GetNewPrintFileNameTest, KeepsAnExistingDirectoryAndAGoodName) {
  MakeFolder("REPORTS");
  choices.PrintFilePath = "C:\\REPORTS";
  choices.PrintFileName = "REJ.TXT";
  const NewPrintFileFields fields = Run();
  EXPECT_EQ(fields.directory, "C:\\REPORTS");
  EXPECT_EQ(fields.name, "REJ.TXT");
  EXPECT_EQ(fields.label, "C:\\REPORTS\\REJ.TXT");
}

// On No, the fallback data directory is used and written back into choices.PrintFilePath; on Yes,
// the folder is created. No runs first because Yes leaves the folder in place, and a second Yes
// case would then get no question.
TEST_F(GetNewPrintFileNameTest, OffersToCreateAMissingDirectory) {
  struct Case {
    Answer answer;
    std::string expectedDirectory;
  } cases[] = {{Answer::No, "C:\\MFW\\DATA"}, {Answer::Yes, "C:\\NEWREP"}};  // No first
  for (const Case& c : cases) {
    choices.PrintFilePath = "C:\\NEWREP";
    choices.PrintFileName = "REJ.TXT";
    ui.ExpectAsk(MessageKind::Question, Question("C:\\NEWREP"), c.answer);
    EXPECT_EQ(Run().directory, c.expectedDirectory);
    EXPECT_EQ(choices.PrintFilePath, c.expectedDirectory);
    EXPECT_EQ(HostExists("NEWREP"), c.answer == Answer::Yes);
  }
}

// The create step fails when the parent is absent. The error is shown, the data directory is used
// instead, and nothing is left on disk.
TEST_F(GetNewPrintFileNameTest, FallsBackToTheDataDirectoryWhenCreationFails) {
  choices.PrintFilePath = "C:\\NO\\SUCH\\DIR";  // only one level is ever created
  choices.PrintFileName = "REJ.TXT";
  ui.ExpectAsk(MessageKind::Question, Question("C:\\NO\\SUCH\\DIR"), Answer::Yes);
  ui.ExpectShow(MessageKind::Error, std::string("Unable to create the directory.") + kContactLine);
  EXPECT_EQ(Run().label, "C:\\MFW\\DATA\\REJ.TXT");
  EXPECT_FALSE(HostExists("NO"));
}

// A stored name that fails IsPrintFileNameOK is cleared both in the returned fields and in
// choices. The label then ends with the directory's backslash.
TEST_F(GetNewPrintFileNameTest, ClearsAStoredNameThatFailsTheCheck) {
  choices.PrintFilePath = "C:\\MFW\\DATA";
  choices.PrintFileName = "REJ=1.TXT";
  ui.ExpectShow(MessageKind::Error,
                "The print-to-file name,  REJ=1.TXT,  is not valid.\rFile names must not contain "
                "the characters  / \\ : * ? \" < > |");
  const NewPrintFileFields fields = Run();
  EXPECT_EQ(fields.name, "");
  EXPECT_EQ(choices.PrintFileName, "");
  EXPECT_EQ(fields.label, "C:\\MFW\\DATA\\");
}

// The pdf flag is passed through to the name check, so the same stored name is kept or cleared
// depending on the format.
TEST_F(GetNewPrintFileNameTest, AllowsAPdfNameOnlyForThePdfFormat) {
  choices.PrintFilePath = "C:\\MFW\\DATA";
  choices.PrintFileName = "REJ.PDF";
  EXPECT_EQ(Run(true).name, "REJ.PDF");
  ui.ExpectShow(MessageKind::Error,
                "You may not use the file extension PDF when writing a report to a data or text "
                "file.");
  EXPECT_EQ(Run(false).name, "");
}

// With the second argument true, creation is new-only: an existing file is refused with
// kFileExists and its content kept. With false, the file is truncated to empty. The existence test
// ignores case, reports a folder as no print file, and creation in an absent folder fails.
TEST_F(GetNewPrintFileNameTest, PrintFilesAreCreatedEmptyOrNewOnly) {
  const std::string path = "C:\\MFW\\DATA\\REJ.TXT";
  EXPECT_FALSE(DoesPrintFileExist(path, *fs));
  EXPECT_TRUE(CreateEmptyPrintFile(path, true, *fs));
  EXPECT_TRUE(DoesPrintFileExist("c:\\mfw\\data\\rej.txt", *fs));
  dir.Write("c/MFW/DATA/REJ.TXT", "old report");

  const FsResult again = CreateEmptyPrintFile(path, true, *fs);
  EXPECT_FALSE(again);
  EXPECT_EQ(again.message, fsmsg::kFileExists);
  EXPECT_EQ(dir.Read("c/MFW/DATA/REJ.TXT"), "old report");

  EXPECT_TRUE(CreateEmptyPrintFile(path, false, *fs));
  EXPECT_EQ(dir.Read("c/MFW/DATA/REJ.TXT"), "");
  EXPECT_FALSE(DoesPrintFileExist("C:\\MFW\\DATA", *fs));  // a folder is not a print file
  EXPECT_FALSE(CreateEmptyPrintFile("C:\\NO\\REJ.TXT", false, *fs));
  // A database drive keeps no print files, and says so.
  test::MapDrive(registry, "M:", "postgresql:///office?host=/nonexistent/upfold-socket");
  // Rebuilt so the newly mapped M: drive is seen; that drive kind refuses with kDatabaseDrive.
  fs = std::make_unique<DosFs>(&registry);
  EXPECT_EQ(CreateEmptyPrintFile("M:\\MFW\\REJ.TXT", false, *fs).message, fsmsg::kDatabaseDrive);
}

// The system's refusal to create the file, in the words the program shows for it.
TEST_F(GetNewPrintFileNameTest, ARefusedPrintFileNamesTheReason) {
  // Stands in for the system open call: it always fails, leaving the chosen errno, so each
  // refusal's message can be checked.
  struct RefusingIo : HostIo {
    int error = 0;
    int Open(const std::string&, int, int) override {
      errno = error;
      return -1;
    }
  };
  // Errors with known meanings map to fsmsg texts; any other error falls back to the standard
  // strerror text.
  const struct {
    int error;
    std::string message;
  } cases[] = {
      {EEXIST, fsmsg::kFileExists},
      {ENOENT, fsmsg::kPathNotFound},
      {EACCES, fsmsg::kAccessDenied},
      {ENOSPC, std::strerror(ENOSPC)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    RefusingIo io;
    io.error = c.error;
    // The final argument routes the open through io in place of the real host calls.
    const FsResult result = CreateEmptyPrintFile("C:\\MFW\\DATA\\REJ.TXT", false, *fs, io);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.message, c.message);
    // A refused open leaves no file behind.
    EXPECT_FALSE(DoesPrintFileExist("C:\\MFW\\DATA\\REJ.TXT", *fs));
  }
}

}  // namespace
}  // namespace upfold

/*
 * Settles where a new print file goes and creates it. GetNewPrintFileName repairs the stored
 * directory first, falling back to dataPath, then checks the stored name. It builds the label from
 * the values it leaves in choices. CreateEmptyPrintFile then makes the file on the host.
 */
#include "print/NewPrintFile.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "data/FixedText.h"
#include "data/Ui.h"
#include "print/PrintChoices.h"
#include "print/PrintFileName.h"

namespace upfold {

NewPrintFileFields GetNewPrintFileName(PrintChoices& choices, bool pdfFormat,
                                       const std::string& dataPath, const DosFs& fs, Ui& ui) {
  if (Trim(choices.PrintFilePath).empty()) {
    choices.PrintFilePath = dataPath;
  } else if (!fs.DirectoryExists(choices.PrintFilePath)) {
    const bool create =
        ui.Confirm("The directory listed in the Report Setup screen does not exist.\r" +
                   choices.PrintFilePath + "\r\rDo you want to create it?");
    if (!create) {
      choices.PrintFilePath = dataPath;
    } else if (!fs.CreateDirectory(choices.PrintFilePath)) {
      ui.Error(std::string("Unable to create the directory.") + kContactLine);
      choices.PrintFilePath = dataPath;
    }
  }
  if (!IsPrintFileNameOK(choices.PrintFileName, pdfFormat, ui)) choices.PrintFileName.clear();
  return {choices.PrintFilePath, choices.PrintFileName,
          DoPrintPathFileName(choices.PrintFilePath, choices.PrintFileName)};
}

bool DoesPrintFileExist(const std::string& path, const DosFs& fs) {
  return fs.FileExists(path);
}

FsResult CreateEmptyPrintFile(const std::string& path, bool mustBeNew, const DosFs& fs,
                              HostIo& io) {
  const auto host = fs.ToHost(path);
  // Print files are host files: a database drive keeps none.
  if (!host)
    return FsResult::Fail(fs.OnDatabaseDrive(path) ? fsmsg::kDatabaseDrive : fsmsg::kPathNotFound);
  // O_EXCL makes the existence check and the creation one step, so two callers cannot both claim a
  // name. Without mustBeNew, O_TRUNC empties an existing file. The 0666 mode is further narrowed
  // by the process umask.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mustBeNew ? O_EXCL : O_TRUNC);
  const int fd = io.Open(*host, flags, 0666);
  if (fd < 0) {
    // errno is read as io.Open left it. Only three codes get the program's own messages; the rest
    // get the C library text.
    switch (errno) {
      case EEXIST:
        return FsResult::Fail(fsmsg::kFileExists);
      case ENOENT:
        return FsResult::Fail(fsmsg::kPathNotFound);
      case EACCES:
        return FsResult::Fail(fsmsg::kAccessDenied);
      default:
        return FsResult::Fail(std::strerror(errno));
    }
  }
  // The descriptor is closed at once, so the file is left existing and empty.
  io.Close(fd);
  return FsResult::Ok();
}

}  // namespace upfold

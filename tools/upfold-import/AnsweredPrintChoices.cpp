/*
 * Drives the printing-choices dialog for each report as a person would, with no one to ask. Ask
 * opens the dialog and applies the command line's answers through Choose. Accept presses OK, and
 * presses it a second time with Append when the dialog shows its file-exists choice. The dialog is
 * cancelled when anything is refused and is closed in every case after a successful Open. retried_
 * belongs to the object, so the retry report is answered only once per run.
 */
#include "AnsweredPrintChoices.h"

#include "app/AppContext.h"
#include "data/Ui.h"
#include "platform/DosPath.h"
#include "print/PrintChoices.h"

namespace upfold {

// The dialog is built here from the same context, printers and list, so every report asked through
// this object shares one dialog.
AnsweredPrintChoices::AnsweredPrintChoices(AppContext& ctx, Printers& printers, PrinterList& list,
                                           std::string reportFile, std::string printer)
    : ctx_(ctx),
      dialog_(ctx, printers, list),
      reportFile_(std::move(reportFile)),
      printer_(std::move(printer)) {}

bool AnsweredPrintChoices::Ask(int reportNumber, PrintChoices& choices) {
  // The retry after a destination failed is answered once: answered alike again and again,
  // it would go on failing for ever.
  if (reportNumber == kRejectReportRetry && retried_) {
    ctx_.ui.Information("No destination was chosen for report " + std::to_string(reportNumber) +
                        "; nothing is printed.");
    return false;
  }
  if (reportNumber == kRejectReportRetry) retried_ = true;
  // A dialog that does not open returns at once, before Cancel or Closed.
  if (!dialog_.Open(reportNumber, choices)) return false;
  const bool accepted = Choose(reportNumber) && Accept();
  if (!accepted) {
    // The dialog would stay open; here nothing more can be chosen.
    dialog_.Cancel();
    ctx_.ui.Information("No destination was chosen for report " + std::to_string(reportNumber) +
                        "; nothing is printed.");
  }
  dialog_.Closed();
  // Even an accepted dialog prints nothing when its chosen destination is kPrintNothing.
  return accepted && choices.PrintDest != kPrintNothing;
}

bool AnsweredPrintChoices::Choose(int reportNumber) {
  if (reportNumber != kImportReport) return true;
  if (!reportFile_.empty()) {
    const FolderAndName split = SplitDosPath(reportFile_);
    dialog_.ClickPrintTo(PrintTo::File);
    // A name shorter than the whole path means a folder was given; a bare name such as REJECTS.TXT
    // keeps the folder the dialog opened with.
    if (split.name.size() < reportFile_.size()) dialog_.ChangeDirectory(split.folder);
    dialog_.EditName(split.name);
    return dialog_.LeaveName();
  }
  if (!printer_.empty()) {
    dialog_.ClickPrintTo(PrintTo::Printer);
    // Printers are matched by exact text, and the first equal entry is chosen.
    const std::vector<std::string>& listed = dialog_.View().printers;
    for (std::size_t i = 0; i < listed.size(); ++i) {
      if (listed[i] == printer_) {
        dialog_.ChoosePrinter(static_cast<int>(i));
        return true;
      }
    }
    ctx_.ui.Error("The printer " + printer_ + " is not available.");
    return false;
  }
  return true;
}

bool AnsweredPrintChoices::Accept() {
  if (dialog_.Ok()) return true;
  // When OK fails and no file-exists choice is showing, there is nothing else to try.
  if (!dialog_.View().fileExistsVisible) return false;
  dialog_.ClickFileExists(FileExists::Append);
  return dialog_.Ok();
}

}  // namespace upfold

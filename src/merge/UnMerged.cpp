/*
 * Holds the unmerged-batch dialog's choice as an UnMergedOutcome. Choose records the option and
 * whether the import stops, Ok and CanClose refuse to close until an option is recorded, and
 * Cancel records the exit option with the stop flag set. Erase deletes the workstation's Trin and
 * Desc host files at once, after a confirmation. AnsweredUnMergedDialog drives the same object
 * with one fixed option instead of a window.
 */
#include "merge/UnMerged.h"

#include <cstring>
#include <iterator>
#include <utility>

#include "app/AppContext.h"
#include "data/FixedText.h"
#include "data/Ui.h"
#include "platform/DosFs.h"

namespace upfold {

namespace {

// Status texts by option position; a position whose text is empty leaves the status panel as it
// is.
const char* const kStatusTexts[] = {"Print and Merge", "", "Append", "Erase the current batch",
                                    "Exit"};

}  // namespace

UnMerged::UnMerged(AppContext& ctx, std::string batchName, std::string batchDate)
    : ctx_(ctx), batchName_(std::move(batchName)), batchDate_(std::move(batchDate)) {}

std::string UnMerged::StatusText(int position) {
  if (position < 0 || position >= static_cast<int>(std::size(kStatusTexts))) return {};
  return kStatusTexts[position];
}

std::string UnMerged::DataPathText() const {
  return "Data path: " + ctx_.values.DataPath;
}

std::vector<std::string> UnMerged::MemoLines() const {
  return {"Your last batch has not been merged.", " ", "Batch Name: " + Trim(batchName_),
          "Dated " + batchDate_};
}

int UnMerged::DisabledOption() {
  for (std::size_t i = 0; i < kUnMergedCaptions.size(); ++i)
    if (std::strchr(kUnMergedCaptions[i], '(') != nullptr) return static_cast<int>(i);
  return -1;
}

std::string UnMerged::Choose(int position) {
  if (position < 0 || position >= static_cast<int>(kUnMergedCaptions.size()) ||
      position == DisabledOption())
    return {};
  outcome_.stop = true;
  outcome_.choice = position;
  // Only these two choices, and a completed erase below, let the import go on; every other choice,
  // including an erase declined at its question, keeps stop set.
  if (position == kPrintAndMerge || position == kAppend) outcome_.stop = false;
  if (position == kErase &&
      ctx_.ui.ConfirmDestructive("Are you sure you want to erase the transaction batch?")) {
    const std::string stem = ctx_.values.DataPath + "\\";
    const std::string& ws = ctx_.values.WSID;
    // A file already gone counts as erased, so choosing "Erase" twice does not stop the import.
    for (const char* kind : {"Trin", "Desc"}) {
      // For example, data path C:\D and WSID 07 give C:\D\Trin07.s, then C:\D\Desc07.s.
      const std::string path = stem + kind + ws + ".s";
      if (ctx_.fs.FileExists(path) && !ctx_.fs.DeleteFile(path)) {
        ctx_.ui.Plain("Unable to delete file " + stem + kind + ws + ".S at this time.");
        // The erase stays recorded with stop set; a Trin file deleted before a failing Desc file
        // stays deleted.
        return kStatusTexts[position];
      }
    }
    outcome_.stop = false;
  }
  return kStatusTexts[position];
}

bool UnMerged::Ok() {
  if (outcome_.choice >= 0) return true;
  ctx_.ui.Plain(kChooseAnOption);
  return false;
}

std::string UnMerged::Cancel() {
  outcome_.stop = true;
  return Choose(kExitUnchanged);
}

bool UnMerged::CanClose() {
  return Ok();
}

std::optional<UnMergedOutcome> AnsweredUnMergedDialog::Show(const std::string& batchName,
                                                            const std::string& batchDate) {
  ++shown;
  lastName = batchName;
  lastDate = batchDate;
  UnMerged dialog(ctx_, batchName, batchDate);
  if (option_ == kExitUnchanged) {
    dialog.Cancel();
  } else {
    dialog.Choose(option_);
    if (!dialog.Ok()) return UnMergedOutcome{};
  }
  return dialog.Outcome();
}

}  // namespace upfold

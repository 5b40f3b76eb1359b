#pragma once
// Before a batch is posted: does it hold transactions the register says were imported
// already? Then the person is asked, with the question's No the default, whether to import
// them again; a batch not imported again is skipped whole.

#include <cstdint>
#include <string>

namespace upfold {

struct AppContext;

// What the register knows of one batch's transactions.
struct DuplicateFinding {
  std::uint64_t total = 0;  // transactions in the batch
  std::uint64_t found = 0;  // of those, in the register
  // The latest run that imported one of them, its working date and host batch (DOS path).
  std::uint64_t run = 0;
  std::string workingDate;
  std::string hostBatch;
};

// Looks up every transaction of the remote batch at dosPath. False after a message when the
// register cannot be read; a batch that cannot be read counts as holding no duplicates (the
// run reports it).
bool FindDuplicates(AppContext& ctx, const std::string& dosPath, DuplicateFinding& finding);

// A part of the question's text that no other question has, for a Ui that answers by text.
inline constexpr const char* kDuplicatesQuestionFragment = " were already imported on ";

// "N of M transactions in <batch> were already imported on <date> (run R, <host batch>).
// Import them again?"
std::string DuplicatesQuestion(AppContext& ctx, const std::string& dosPath,
                               const DuplicateFinding& finding);

// The check of one batch: true when it is to be imported (nothing found, or the person said
// Yes); false when it is to be skipped.
bool ImportDespiteDuplicates(AppContext& ctx, const std::string& dosPath);

}  // namespace upfold

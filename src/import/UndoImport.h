#pragma once
// Undoing an import before its host batch is merged: every host batch and description record
// the run wrote goes, with its register entries and the reject pairs it made (unless a later
// run reused them); its remote batches get their original names back; the history gets an
// "undo" entry.
//
// All or nothing. Every refusal is decided before anything changes. Then the plan (what is to
// be removed and renamed, and the history entry) is written to <DataPath>\Upfold\Undo.pln,
// replaced atomically, and carried out step by step; each step is done again harmlessly, so a
// killed undo is completed by the next attempt (the next undo, or the next import, which
// finishes it first), and the plan is removed last. A failure while renaming the batches, the
// first step, puts back what was renamed and removes the plan: nothing has changed. A failure
// after that keeps the plan for the next attempt.

#include <cstdint>
#include <string>

namespace upfold {

struct AppContext;

class UndoImport {
 public:
  explicit UndoImport(AppContext& ctx) : ctx_(ctx) {}  // ctx must outlive this object

  // Undoes run `run` (numbered as the import history numbers it), after the person's
  // confirmation (No is the default). True when the run is undone; false after a message
  // saying why not (nothing changed), or when the person said No.
  bool Undo(std::uint64_t run);

  // The plan's path, as a DOS path.
  std::string PlanPath() const;

 private:
  AppContext& ctx_;
};

// Completes an undo that a killed or failed attempt left. True when there was none or it is
// now complete; false after a message.
bool FinishPendingUndo(AppContext& ctx);

}  // namespace upfold

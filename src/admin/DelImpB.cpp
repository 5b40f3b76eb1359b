/*
 * Runs DelOldB over batch backups; Finish shows its message only when nothing failed, and always
 * closes.
 */
#include "admin/DelImpB.h"

#include "app/AppContext.h"
#include "data/Ui.h"

namespace upfold {

DelImpB::DelImpB(AppContext& ctx) : DelOldB(ctx, kBatchBackups) {}

bool DelImpB::Finish(int, bool failed) {
  if (!failed) ctx_.ui.Information("All selected files were successfully deleted.");
  return true;
}

}  // namespace upfold

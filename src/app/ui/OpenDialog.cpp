#include "app/ui/OpenDialog.h"

#include "app/ui/CreatedWindow.h"
#include "data/Ui.h"

namespace upfold {

void OpenDialog(Ui& ui, bool hourglass, const std::function<std::unique_ptr<QDialog>()>& create) {
  if (hourglass)
    ui.HourglassCursor();
  else
    ui.ArrowCursor();
  std::unique_ptr<QDialog> dialog = create();
  // A dialog that keeps no mark is taken as unfinished.
  const auto* created = dynamic_cast<const CreatedWindow*>(dialog.get());
  if (created != nullptr && created->WindowCreated()) dialog->exec();
  dialog.reset();
  ui.ArrowCursor();
}

}  // namespace upfold

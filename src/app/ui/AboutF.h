#pragma once
// The About window: the product's display name, the host data directory and the workstation.
// Controls: ProductLabel, ProgramLabel, DataPathLabel, WSIDLabel, OKBB.

#include <QDialog>

#include "app/ui/CreatedWindow.h"

namespace upfold {

struct RunValues;

class AboutF : public QDialog, public CreatedWindow {
  Q_OBJECT

 public:
  // Sets its window-created mark as its last step.
  AboutF(const RunValues& values, QWidget* parent);
};

}  // namespace upfold

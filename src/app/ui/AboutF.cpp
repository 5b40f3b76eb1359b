/*
 * Builds the About dialog from the run values: a large bold product heading, the program title,
 * the data path and the workstation, all selectable by mouse, with one OK button.
 */
#include "app/ui/AboutF.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/RunValues.h"
#include "app/UpfoldMain.h"
#include "app/ui/QtUi.h"

namespace upfold {

namespace {

QLabel* AddLabel(QVBoxLayout* layout, const char* name, const QString& text) {
  auto* label = new QLabel(text);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignHCenter);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(label);
  return label;
}

}  // namespace

AboutF::AboutF(const RunValues& values, QWidget* parent) : QDialog(parent) {
  const QString product = ToDisplayText(values.ProductName).trimmed();
  // A blank product name gives the title "About" and hides the heading rather than showing an
  // empty line.
  setWindowTitle(product.isEmpty() ? QStringLiteral("About") : product);

  auto* layout = new QVBoxLayout(this);
  QLabel* heading = AddLabel(layout, "ProductLabel", product);
  QFont big = heading->font();
  big.setPointSizeF(big.pointSizeF() * 1.8);
  big.setBold(true);
  heading->setFont(big);
  heading->setVisible(!product.isEmpty());

  AddLabel(layout, "ProgramLabel", QString::fromLatin1(UpfoldMain::kApplicationTitle));
  layout->addSpacing(12);
  AddLabel(layout, "DataPathLabel", QStringLiteral("Data path: ") + ToDisplayText(values.DataPath));
  AddLabel(layout, "WSIDLabel", QStringLiteral("Workstation: ") + ToDisplayText(values.WSID));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBB"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  layout->setContentsMargins(24, 18, 24, 12);
  // The fixed-size constraint makes the dialog exactly as large as its labels need.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Marked last, so an opener that checks WindowCreated shows the dialog only after every step
  // above has run.
  SetWindowCreated();
}

}  // namespace upfold

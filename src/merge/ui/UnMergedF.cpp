/*
 * Builds the modal unmerged-batch window around an UnMerged object: a read-only memo with the
 * batch lines, one radio button per option, OK and Cancel, and a status bar with the data path and
 * the chosen option's text. Clicks go to the logic's Choose, Ok and Cancel. OK, Escape and a close
 * request all pass the logic's check that an option has been chosen. QtUnMergedDialog shows the
 * window with exec and returns the recorded outcome.
 */
#include "merge/ui/UnMergedF.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "app/ui/QtUi.h"

namespace upfold {

UnMergedF::UnMergedF(AppContext& ctx, const std::string& batchName, const std::string& batchDate,
                     QWidget* parent)
    : QDialog(parent), logic_(ctx, batchName, batchDate) {
  setObjectName(QStringLiteral("UnMergedF"));
  setWindowTitle(QString::fromLatin1(kCaption));
  // No title-bar buttons: the dialog ends only through OK or Cancel.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  auto* box = new QGroupBox(this);
  box->setObjectName("UnMergedGB");
  auto* boxLayout = new QVBoxLayout(box);
  auto* memo = new QPlainTextEdit(box);
  memo->setObjectName("UnmergedM");
  memo->setReadOnly(true);
  QStringList lines;
  for (const std::string& line : logic_.MemoLines()) lines << ToDisplayText(line);
  memo->setPlainText(lines.join('\n'));
  memo->setMaximumHeight(memo->fontMetrics().lineSpacing() * 6);
  boxLayout->addWidget(memo);

  auto* radio = new QGroupBox(QStringLiteral(" Choose one "), box);
  radio->setObjectName("UnMergedRG");
  auto* radioLayout = new QVBoxLayout(radio);
  options_ = new QButtonGroup(this);
  options_->setExclusive(true);
  for (int i = 0; i < static_cast<int>(kUnMergedCaptions.size()); ++i) {
    auto* button = new QRadioButton(QString::fromLatin1(kUnMergedCaptions[i]), radio);
    button->setObjectName(QStringLiteral("UnMergedRG%1").arg(i));
    // The button id is the caption's position, so idClicked hands Choose the same position that
    // the logic and its status texts use.
    options_->addButton(button, i);
    radioLayout->addWidget(button);
  }
  connect(options_, &QButtonGroup::idClicked, this, [this](int id) { UnMergedRGClick(id); });
  boxLayout->addWidget(radio);
  layout->addWidget(box);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName("OKBB");
  ok->setDefault(true);
  ok_ = ok;
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName("CancelBB");
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { CancelBBClick(); });
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  layout->addLayout(buttons);

  auto* status = new QStatusBar(this);
  status->setObjectName("StatusBar");
  status->setSizeGripEnabled(false);
  auto* panel5 = new QLabel(ToDisplayText(logic_.DataPathText()), status);
  panel5->setObjectName("Panel5");
  panel5->setToolTip(QStringLiteral("This is your data path"));
  panel6_ = new QLabel(status);
  panel6_->setObjectName("Panel6");
  panel6_->setToolTip(QStringLiteral("What you have chosed to do"));
  // Each panel sunk in a frame of its own, so the two texts do not run together; the choice's
  // panel is as wide as its longest text from the start.
  int widestStatus = 0;
  for (int i = 0; i < static_cast<int>(kUnMergedCaptions.size()); ++i)
    widestStatus =
        std::max(widestStatus,
                 panel6_->fontMetrics().horizontalAdvance(ToDisplayText(UnMerged::StatusText(i))));
  for (QLabel* panel : {panel5, panel6_}) {
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setMargin(1);
  }
  // Text width plus frame and margin on both sides plus some slack: a widest text of 150 pixels
  // with a 2-pixel frame and a 1-pixel margin gives 150 + 6 + 8 = 164.
  panel6_->setMinimumWidth(widestStatus + 2 * (panel6_->frameWidth() + panel6_->margin()) + 8);
  status->addWidget(panel5, 1);
  status->addWidget(panel6_, 1);
  layout->addWidget(status);
  // The width stays as built whatever the status panel shows.
  setFixedWidth(sizeHint().width());

  // QtUnMergedDialog::Show shows nothing and returns no outcome unless this mark was set.
  SetWindowCreated();
}

QAbstractButton* UnMergedF::Option(int position) const {
  return options_->button(position);
}

void UnMergedF::showEvent(QShowEvent* event) {
  // DisabledOption gives -1 when no caption holds "(", and the button group has no button with id
  // -1, so in that case nothing is disabled.
  if (QAbstractButton* never = Option(UnMerged::DisabledOption())) never->setEnabled(false);
  QDialog::showEvent(event);
}

void UnMergedF::SetStatus(const std::string& text) {
  if (!text.empty()) panel6_->setText(ToDisplayText(text));
}

void UnMergedF::UnMergedRGClick(int position) {
  SetStatus(logic_.Choose(position));
  // Focus moves to OK, the default button, so Enter confirms the choice.
  ok_->setFocus();
}

void UnMergedF::CancelBBClick() {
  SetStatus(logic_.Cancel());
  // The exit button is checked so the window shows the option that Cancel recorded; closing_ lets
  // the close that follows pass closeEvent.
  if (QAbstractButton* exit = Option(kExitUnchanged)) exit->setChecked(true);
  closing_ = true;
  QDialog::reject();
}

void UnMergedF::accept() {
  // With no option chosen, Ok has already asked for one, and the window stays open.
  if (!logic_.Ok()) return;
  closing_ = true;
  QDialog::accept();
}

void UnMergedF::reject() {
  // Once an option is chosen, backing out is "Cancel": only OK acts on the choice.
  if (!logic_.CanClose()) return;
  CancelBBClick();
}

void UnMergedF::closeEvent(QCloseEvent* event) {
  // Closes started by accept or CancelBBClick pass straight through; any other close request is
  // handled as Escape.
  if (closing_) {
    QDialog::closeEvent(event);
    return;
  }
  reject();
  // Still visible means reject refused because nothing is chosen, so the close is ignored.
  if (isVisible())
    event->ignore();
  else
    event->accept();
}

void UnMergedF::wheelEvent(QWheelEvent* event) {
  // Accepted so the wheel does not reach the parent window.
  event->accept();
}

std::optional<UnMergedOutcome> QtUnMergedDialog::Show(const std::string& batchName,
                                                      const std::string& batchDate) {
  // The dialog lives on the stack; its outcome is read after exec returns, however it closed.
  UnMergedF dialog(ctx_, batchName, batchDate, parent_);
  if (!dialog.WindowCreated()) return std::nullopt;
  dialog.exec();
  return dialog.Outcome();
}

}  // namespace upfold

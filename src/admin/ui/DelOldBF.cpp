/*
 * Implements the deletion windows over a DelOldB flow, which holds the listing lines and does the
 * deleting. Each showing clears the list and uses a zero-delay timer to call FormActivate once the
 * window is up. FormActivate runs the flow, resets the sort choice without firing its handler and
 * lists the lines. A change of sort or a Delete goes to the flow, and the lines are then shown
 * again. done runs on every close: it calls the flow's FormClose and resets the window for its
 * next showing.
 */
#include "admin/ui/DelOldBF.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ui/QtUi.h"

namespace upfold {

namespace {

// The listing columns line up only in a fixed-pitch font, so Courier New is used when it resolves
// as fixed-pitch, and the system's fixed font is used otherwise.
QFont ListingFont() {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  return font;
}

}  // namespace

DelOldBF::DelOldBF(DelOldB& flow, const char* objectName, QWidget* parent)
    : QDialog(parent), flow_(flow) {
  setObjectName(QString::fromLatin1(objectName));
  setWindowTitle(QString::fromLatin1(flow_.Caption()));
  const QFont fixed = ListingFont();

  auto* layout = new QVBoxLayout(this);
  auto* sortRow = new QHBoxLayout;
  auto* sortBy = new QLabel(QStringLiteral("Sort by"), this);
  sortBy->setObjectName("SortByL");
  sort_ = new QComboBox(this);
  sort_->setObjectName("ComboBox1");
  // The choices come from kSortChoices. ComboBox1Change maps index 1 to WSID order and any other
  // index to date order.
  for (const char* choice : DelOldB::kSortChoices) sort_->addItem(QString::fromLatin1(choice));
  sortBy->setBuddy(sort_);
  sortRow->addWidget(sortBy);
  sortRow->addWidget(sort_);
  sortRow->addStretch();
  layout->addLayout(sortRow);

  auto* label = new QLabel(QStringLiteral("Select files for deletion:"), this);
  label->setObjectName("Label1");
  layout->addWidget(label);

  list_ = new QListWidget(this);
  list_->setObjectName("ListBox1");
  list_->setFont(fixed);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Measured on the list itself, so that the headings meet its columns.
  const auto columnsWide = [this](int characters) {
    return list_->fontMetrics().horizontalAdvance(QString(characters, QLatin1Char('0')));
  };
  list_->setMinimumSize(columnsWide(52), 14 * list_->fontMetrics().lineSpacing());

  // The headings stand over the columns of the listing lines: name and five blanks, the
  // date range and five blanks, the count.
  auto* headings = new QHBoxLayout;
  headings->setSpacing(0);
  // Widths in characters: 15 for the name and its blanks, 26 for the date range and its blanks,
  // and 7 for the count, 48 in all. The count heading is right-aligned so it ends over the
  // right-aligned numbers.
  const int columns[3] = {15, 26, 7};
  const auto texts = flow_.Headings();
  for (int i = 0; i < 3; ++i) {
    auto* heading = new QLabel(QString::fromLatin1(texts[static_cast<std::size_t>(i)]), this);
    heading->setObjectName(QStringLiteral("Heading%1").arg(i + 1));
    heading->setFont(list_->font());
    heading->setFixedWidth(columnsWide(columns[i]));
    if (i == 2) heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    headings->addWidget(heading);
  }
  headings->addStretch();
  auto* headingRow = new QWidget(this);
  headingRow->setLayout(headings);
  layout->addWidget(headingRow);

  layout->addWidget(list_);
  // The left margin matches the list's frame plus 2 pixels, so the heading text starts in line
  // with the item text.
  headings->setContentsMargins(list_->frameWidth() + 2, 0, 0, 0);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* del = new QPushButton(QStringLiteral("Delete"), this);
  del->setObjectName("DeleteBB");
  del->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName("CancelBB");
  buttons->addWidget(del);
  buttons->addWidget(cancel);
  buttons->addStretch();
  layout->addLayout(buttons);

  connect(sort_, &QComboBox::currentIndexChanged, this, [this](int i) { ComboBox1Change(i); });
  connect(del, &QPushButton::clicked, this, [this] { DeleteBBClick(); });
  // reject ends in done, so Cancel also closes the flow.
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void DelOldBF::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // listed_ stays false until the timed FormActivate has filled the list.
  listed_ = false;
  list_->clear();
  // The list is made once the window is up, so the hourglass and any message stand over it.
  QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void DelOldBF::FormActivate() {
  // The window may have been closed before the timer fired, and then nothing is listed.
  if (!isVisible()) return;
  flow_.FormActivate();
  {
    // The blocker keeps the reset to "Date" from calling ComboBox1Change and sorting a second
    // time.
    const QSignalBlocker block(sort_);
    sort_->setCurrentIndex(0);
  }
  ShowLines();
  listed_ = true;
}

void DelOldBF::ShowLines() {
  list_->clear();
  for (const std::string& line : flow_.Lines()) list_->addItem(ToDisplayText(line));
}

void DelOldBF::ComboBox1Change(int index) {
  flow_.ComboBox1Change(index == 1 ? SortOrder::Wsid : SortOrder::Date);
  ShowLines();
}

void DelOldBF::DeleteBBClick() {
  std::vector<int> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows())
    rows.push_back(index.row());
  // When the flow reports success the window closes. Otherwise the list is rebuilt only if the
  // flow's line count no longer matches the list.
  if (flow_.DeleteBClick(rows)) {
    accept();
    return;
  }
  // Files deleted before a failure have left the list; the other lines keep their selection.
  if (list_->count() != static_cast<int>(flow_.Lines().size())) {
    std::vector<std::string> selected;
    // Selected lines are matched back by their text, so any remaining line equal to a selected one
    // is selected again.
    for (const QListWidgetItem* item : list_->selectedItems())
      selected.push_back(FromDisplayText(item->text()));
    ShowLines();
    for (int i = 0; i < list_->count(); ++i)
      if (std::find(selected.begin(), selected.end(), flow_.Lines()[static_cast<std::size_t>(i)]) !=
          selected.end())
        list_->item(i)->setSelected(true);
  }
}

// accept and reject both pass through done, so every close ends the flow and clears the list and
// the sort choice before the next showing.
void DelOldBF::done(int result) {
  flow_.FormClose();
  {
    const QSignalBlocker block(sort_);
    sort_->setCurrentIndex(0);
  }
  list_->clear();
  listed_ = false;
  QDialog::done(result);
}

}  // namespace upfold

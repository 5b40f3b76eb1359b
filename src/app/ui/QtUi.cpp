#include "app/ui/QtUi.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "app/UpfoldMain.h"
#include "platform/DosFs.h"
#include "platform/TextEncoding.h"

namespace upfold {

namespace {

QWidget* DialogParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

// Shows the arrow over a message box or file dialog even while the hourglass is on, and
// puts the hourglass back afterwards.
class ArrowWhileAsking {
 public:
  ArrowWhileAsking() : pushed_(QGuiApplication::overrideCursor() != nullptr) {
    if (pushed_) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~ArrowWhileAsking() {
    if (pushed_ && QGuiApplication::overrideCursor() != nullptr)
      QGuiApplication::restoreOverrideCursor();
  }
  ArrowWhileAsking(const ArrowWhileAsking&) = delete;
  ArrowWhileAsking& operator=(const ArrowWhileAsking&) = delete;

 private:
  bool pushed_;
};

struct BoxLook {
  QMessageBox::Icon icon;
  const char* title;
};

BoxLook LookOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::Plain:
      return {QMessageBox::NoIcon, UpfoldMain::kApplicationTitle};
    case MessageKind::Information:
      return {QMessageBox::Information, "Information"};
    case MessageKind::Warning:
      return {QMessageBox::Warning, "Warning"};
    case MessageKind::Error:
      return {QMessageBox::Critical, "Error"};
    case MessageKind::Question:
      return {QMessageBox::Question, "Confirm"};
  }
  return {QMessageBox::NoIcon, UpfoldMain::kApplicationTitle};
}

// What a window manager's title bar takes beside the title: the window's icon and its
// buttons, with their margins.
constexpr int kTitleBarExtra = 130;

// Qt leaves only a little room beside the title; under a window manager with its title-bar
// buttons a short text would squeeze the title. A spacer across the box's layout holds the
// box at least that wide.
void FitTitle(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  grid->addItem(new QSpacerItem(MessageBoxTitleWidth(box.windowTitle()), 0, QSizePolicy::Fixed,
                                QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

// The columns of the dialog's file list (name, size, type, date) take the width of their
// contents, which come in after the folder has been read.
void FitFileColumns(QFileDialog& dialog) {
  auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (list == nullptr) return;
  QHeaderView* header = list->header();
  header->setStretchLastSection(false);
  for (int col = 0; col < header->count(); ++col)
    header->setSectionResizeMode(col, QHeaderView::ResizeToContents);
}

// A filter of the form "Description|pattern;pattern|...": its descriptions and patterns.
std::vector<std::pair<std::string, std::vector<std::string>>> FilterEntries(
    const std::string& filter) {
  const auto split = [](const std::string& text, char by) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(by, start)) != std::string::npos; start = at + 1)
      parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
  };
  const std::vector<std::string> parts = split(filter, '|');
  std::vector<std::pair<std::string, std::vector<std::string>>> entries;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
    entries.emplace_back(parts[i], split(parts[i + 1], ';'));
  if (entries.empty()) entries.push_back({"All files", {"*.*"}});
  return entries;
}

// Qt's file dialog shows host folders only. A folder on a database drive is shown by this
// list of its files instead, read through DosFs, with a way on to the host folders
// ("Folders..."), where remote batches usually are. The chosen DOS paths; nullopt when the
// person went on to the host folders.
std::optional<std::vector<std::string>> ChooseOnDatabaseDrive(const DosFs& fs,
                                                              const OpenFilesRequest& request) {
  const std::string folder =
      request.initialDir.ends_with('\\') ? request.initialDir : request.initialDir + "\\";
  const auto filters = FilterEntries(request.filter);
  QDialog dialog(DialogParent());
  dialog.setObjectName(QStringLiteral("DatabaseFileDialog"));
  dialog.setWindowTitle(ToDisplayText(request.title.empty() ? "Open" : request.title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* where = new QLabel(ToDisplayText("Files in " + folder + " (a database drive):"), &dialog);
  where->setObjectName(QStringLiteral("FolderL"));
  auto* files = new QListWidget(&dialog);
  files->setObjectName(QStringLiteral("FileLB"));
  files->setSelectionMode(request.multiSelect ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
  auto* kinds = new QComboBox(&dialog);
  kinds->setObjectName(QStringLiteral("FilterCB"));
  for (const auto& entry : filters) kinds->addItem(ToDisplayText(entry.first));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, &dialog);
  QPushButton* folders =
      buttons->addButton(QStringLiteral("Folders..."), QDialogButtonBox::ActionRole);
  folders->setObjectName(QStringLiteral("FoldersPB"));
  layout->addWidget(where);
  layout->addWidget(files);
  layout->addWidget(kinds);
  layout->addWidget(buttons);

  const auto fill = [&](int index) {
    files->clear();
    std::set<std::string> seen;
    for (const std::string& pattern : filters[static_cast<std::size_t>(index)].second)
      for (const DirEntry& entry : fs.List(folder + pattern))
        if (!entry.isDirectory && seen.insert(entry.name).second)
          files->addItem(ToDisplayText(entry.name));
    files->sortItems();
  };
  fill(0);
  QObject::connect(kinds, &QComboBox::currentIndexChanged, &dialog, fill);
  bool toFolders = false;
  QObject::connect(folders, &QPushButton::clicked, &dialog, [&] {
    toFolders = true;
    dialog.reject();
  });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    if (!files->selectedItems().isEmpty()) dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(files, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  dialog.resize(420, 320);

  if (dialog.exec() != QDialog::Accepted) {
    if (toFolders) return std::nullopt;
    return std::vector<std::string>{};
  }
  std::vector<std::string> chosen;
  for (int i = 0; i < files->count(); ++i)
    if (files->item(i)->isSelected())
      chosen.push_back(folder + FromDisplayText(files->item(i)->text()));
  return chosen;
}

}  // namespace

int MessageBoxTitleWidth(const QString& title) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(title) + kTitleBarExtra;
}

QString ToDisplayText(const std::string& text) {
  QString shown = QString::fromStdString(Cp1252ToUtf8(text));
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

std::string FromDisplayText(const QString& text) {
  return Utf8ToCp1252(text.toStdString());
}

QString QtFileFilter(const std::string& filter) {
  const QStringList parts = ToDisplayText(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << parts[i] + QStringLiteral(" (") + patterns.trimmed() + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

QtUi::QtUi(const Registry* registry) : registry_(registry) {}

void QtUi::Show(MessageKind kind, const std::string& text) {
  const BoxLook look = LookOf(kind);
  QMessageBox box(look.icon, QString::fromLatin1(look.title), ToDisplayText(text), QMessageBox::Ok,
                  DialogParent());
  FitTitle(box);
  ArrowWhileAsking arrow;
  box.exec();
}

Answer QtUi::Ask(MessageKind kind, const std::string& text, Buttons buttons) {
  const BoxLook look = LookOf(kind);
  const bool withCancel = buttons == Buttons::YesNoCancel;
  QMessageBox box(look.icon, QString::fromLatin1(look.title), ToDisplayText(text),
                  QMessageBox::Yes | QMessageBox::No |
                      (withCancel ? QMessageBox::Cancel : QMessageBox::NoButton),
                  DialogParent());
  // Enter presses the default button: No where Yes would delete, erase or undo.
  box.setDefaultButton(buttons == Buttons::YesNoDefaultNo ? QMessageBox::No : QMessageBox::Yes);
  FitTitle(box);
  // Escape and the window's close button give the answer that changes nothing.
  box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
  ArrowWhileAsking arrow;
  box.exec();
  const QAbstractButton* clicked = box.clickedButton();
  if (clicked == box.button(QMessageBox::Yes)) return Answer::Yes;
  if (clicked == box.button(QMessageBox::No)) return Answer::No;
  return withCancel ? Answer::Cancel : Answer::No;
}

void QtUi::HourglassCursor() {
  if (QGuiApplication::overrideCursor() != nullptr)
    QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
  else
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUi::ArrowCursor() {
  while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
}

std::vector<std::string> QtUi::OpenFiles(const OpenFilesRequest& request) {
  const DosFs fs(registry_);
  if (!request.initialDir.empty() && fs.OnDatabaseDrive(request.initialDir)) {
    ArrowWhileAsking arrow;
    if (std::optional<std::vector<std::string>> chosen = ChooseOnDatabaseDrive(fs, request))
      return *chosen;
  }
  QFileDialog dialog(DialogParent(), ToDisplayText(request.title));
  // Qt's own dialog: it shows exactly the host folders the drive mapping gives.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                     : request.mustExist ? QFileDialog::ExistingFile
                                         : QFileDialog::AnyFile);
  if (!request.filter.empty()) dialog.setNameFilter(QtFileFilter(request.filter));

  // Folder drives only: a database drive has no host folder to show.
  QList<QUrl> drives;
  for (char letter : fs.Drives()) {
    if (const auto root = fs.ToHost(std::string(1, letter) + ":\\"))
      drives << QUrl::fromLocalFile(QString::fromStdString(*root));
  }
  dialog.setSidebarUrls(drives);
  if (!request.initialDir.empty()) {
    if (const auto folder = fs.ToHost(request.initialDir))
      dialog.setDirectory(QString::fromStdString(*folder));
  }

  FitFileColumns(dialog);
  ArrowWhileAsking arrow;
  for (;;) {
    if (dialog.exec() != QDialog::Accepted) return {};
    std::vector<std::string> chosen;
    std::optional<QString> outside;
    for (const QString& file : dialog.selectedFiles()) {
      const auto dosPath = fs.ToDos(file.toStdString());
      if (!dosPath) {
        outside = file;
        break;
      }
      chosen.push_back(*dosPath);
    }
    if (!outside) return chosen;
    Show(MessageKind::Warning,
         FromDisplayText(
             QStringLiteral("The file %1 is not on a drive of this installation.").arg(*outside)));
  }
}

void QtUi::ProcessMessages() {
  QCoreApplication::processEvents();
}

}  // namespace upfold

/*
 * Keeps the Remids WSID table behind the lookup grid. rows_[0] holds the column titles, and later
 * rows hold the WSID, the employee code and the name; a row with a blank WSID is free.
 * FormActivate opens the employee table and loads the file, naming each code. Add, Delete and the
 * edit handlers change rows_ and call MarkChanged, Sort packs the filled rows to the top, and
 * SaveBBClick writes them back. The employee table is pointed at YEMPL.LF on creation and closed
 * on destruction.
 */
#include "admin/RemoteWsidLookups.h"

#include <algorithm>

#include "admin/WsidListFile.h"
#include "app/AppContext.h"
#include "data/FixedText.h"
#include "data/Ui.h"
#include "import/VantroDM.h"

namespace upfold {

namespace {

constexpr const char* kTitles[] = {"Remote WSID", "Employee code", "Employee name"};

// Returns an empty string when from lies past the end, where substr would throw, so a short line
// gives blank cells.
std::string Cut(const std::string& text, std::size_t from, std::size_t count) {
  return from < text.size() ? text.substr(from, count) : std::string();
}

}  // namespace

RemoteWsidLookups::RemoteWsidLookups(AppContext& ctx, VantroDM& dm, int& selectedRow)
    : ctx_(ctx), dm_(dm), selectedRow_(selectedRow), rows_(kFirstRows) {
  dm_.EmpTB.Close();
  dm_.EmpTB.SetTableName(ctx_.values.DataPath + "\\YEMPL.LF;RES:EMP");
}

RemoteWsidLookups::~RemoteWsidLookups() {
  dm_.EmpTB.Close();
}

std::string RemoteWsidLookups::RemidsPath() const {
  return ctx_.values.DataPath + "\\Remids";
}

bool RemoteWsidLookups::FormActivate() {
  Ui& ui = ctx_.ui;
  changed_ = false;
  saveEnabled_ = false;
  // When the employee table fails to open or is empty, false is returned and the grid is not
  // loaded.
  if (!dm_.OpenTable(dm_.EmpTB, ctx_.values.DataPath, "1", "yempl.lf")) return false;
  if (dm_.EmpTB.IsEmpty()) {
    ui.Plain("There are no employees in your employee file " + ctx_.values.DataPath +
             "\\Yempl.lf.\r\rYou must add employees to your file before you can run this program");
    return false;
  }
  for (int col = 0; col < 3; ++col) rows_[0][col] = kTitles[col];

  const std::string path = RemidsPath();
  // A missing Remids file is created empty and the grid keeps only its titles; a failed create is
  // reported, but true is still returned.
  if (!ctx_.fs.FileExists(path)) {
    const FsResult made = WriteWsidList(ctx_.fs, path, {});
    if (!made)
      ui.Plain(made.message + "\r\rUnable to \"rewrite\" file \r(" + path + ")." + kContactLine);
    return true;
  }
  std::vector<std::string> lines;
  const FsResult read = ReadWsidList(ctx_.fs, path, lines);
  if (!read) {
    ui.Plain(read.message + "\r\rUnable to \"reset\" file \r(" + path + ")." + kContactLine);
    return true;
  }
  std::size_t row = 1;
  for (const std::string& line : lines) {
    const std::string wsid = Cut(line, 0, 2);
    // Lines whose first two characters are blank are skipped and take no row.
    if (Trim(wsid).empty()) continue;
    // The grid grows five rows at a time when the loaded lines outnumber its rows.
    if (row >= rows_.size()) rows_.resize(rows_.size() + 5);
    Row& cells = rows_[row];
    cells = {wsid, Cut(line, 2, 4), ""};
    const std::string code = LeftJust(cells[1], 4);
    std::string name;
    // A blank code means the WSID covers all employees and a known code shows the employee's name.
    // An unknown code is dropped when confirmed; otherwise its row is kept and marked as having no
    // employee.
    if (Trim(code).empty()) {
      cells[2] = kAllEmployees;
    } else if (LookUp(code, name)) {
      cells[2] = name;
    } else if (ui.Confirm("No employee record was found with employee code (" + cells[1] +
                          "). This will be deleted. OK?")) {
      cells = {};
      MarkChanged();
      continue;  // the next line takes this row
    } else {
      cells[2] = kNoEmployee;
    }
    ++row;
  }
  return true;
}

bool RemoteWsidLookups::LookUp(const std::string& code, std::string& name) {
  Table& emp = dm_.EmpTB;
  // The code is padded to four characters, so "12" looks up "12  ".
  if (!emp.Active() || !emp.FindKey({LeftJust(code, 4)})) return false;
  name = emp.AsString("LastCommaFirst");
  return true;
}

std::vector<std::pair<std::string, std::string>> RemoteWsidLookups::Employees() {
  std::vector<std::pair<std::string, std::string>> list;
  Table& emp = dm_.EmpTB;
  if (!emp.Active() || emp.IsEmpty()) return list;
  // Next past the last record stays on it and sets Eof.
  for (emp.First(); !emp.Eof(); emp.Next())
    list.emplace_back(TrimRight(emp.AsString("Employee Code")), emp.AsString("LastCommaFirst"));
  return list;
}

void RemoteWsidLookups::AddBBClick() {
  addPanelVisible_ = true;
  focus_ = Focus::WsidEdit;
}

void RemoteWsidLookups::AllEmpRBClick() {
  allEmployees_ = true;
  nameLabelVisible_ = false;
  nameLabel_.clear();
}

void RemoteWsidLookups::OneEmpRBClick() {
  allEmployees_ = false;
  nameLabelVisible_ = true;
  dropDown_ = true;
}

void RemoteWsidLookups::EmpCodeDBLCChange(const std::string& code) {
  std::string name;
  if (LookUp(code, name)) nameLabel_ = name;
}

void RemoteWsidLookups::OKBBClick(const std::string& wsid, const std::string& comboText) {
  Ui& ui = ctx_.ui;
  if (Trim(wsid).empty()) {
    ui.Plain("Please enter a WSID.");
    focus_ = Focus::WsidEdit;
    return;
  }
  for (std::size_t row = 1; row < rows_.size(); ++row) {
    // WSIDs are compared trimmed, so "A " counts as a duplicate of "A".
    if (!Trim(rows_[row][0]).empty() && Trim(rows_[row][0]) == Trim(wsid)) {
      ui.Plain("An entry with the WSID of " + wsid + " already exists with an employee code of " +
               Trim(rows_[row][1]));
      focus_ = Focus::WsidEdit;
      return;
    }
  }
  // Four blanks stand for all employees, the same code that loading shows as kAllEmployees.
  std::string code = "    ";
  if (allEmployees_) {
    nameLabel_ = kAllEmployees;
  } else {
    if (Trim(comboText).empty()) {
      ui.Plain("Please choose an employee code.");
      focus_ = Focus::EmployeeCombo;
      return;
    }
    code = LeftJust(comboText, 4);
    std::string name;
    if (!LookUp(code, name)) {
      ui.Plain("Code " + code + " is not a valid employee code.");
      focus_ = Focus::EmployeeCombo;
      return;
    }
    nameLabel_ = name;
  }
  MarkChanged();
  // The new entry takes the first blank row, or a row appended at the end, and Sort then puts it
  // in order.
  rows_[FreeRow()] = {LeftJust(wsid, 2), code, nameLabel_};
  Sort();
}

void RemoteWsidLookups::DeleteBBClick() {
  addPanelVisible_ = false;
  const bool selected = selectedRow_ > 0 && static_cast<std::size_t>(selectedRow_) < rows_.size();
  // Row 0 is the titles row, so it can never be deleted.
  if (!selected || Trim(rows_[selectedRow_][0]).empty()) {
    ctx_.ui.Plain("Select a row to delete.");
    return;
  }
  Row& cells = rows_[selectedRow_];
  if (ctx_.ui.Confirm("Are you sure you want to delete \r\r" + Trim(cells[0]) + "  " +
                      Trim(cells[1]) + "  " + Trim(cells[2]) + "?")) {
    MarkChanged();
    // The cleared row becomes free, and Sort below moves the remaining entries up.
    cells = {};
  }
  Sort();
}

void RemoteWsidLookups::SaveBBClick() {
  if (changed_) {
    std::vector<std::string> lines;
    for (std::size_t row = 1; row < rows_.size(); ++row) {
      if (!Trim(rows_[row][0]).empty())
        lines.push_back(LeftJust(rows_[row][0], 2) + LeftJust(rows_[row][1], 4));
    }
    const std::string path = RemidsPath();
    // A path that leads nowhere cannot be bound to the file; anything else fails the rewrite.
    const bool bound = ctx_.fs.ToHost(path).has_value() || ctx_.fs.OnDatabaseDrive(path);
    const FsResult written =
        bound ? WriteWsidList(ctx_.fs, path, lines) : FsResult::Fail(fsmsg::kPathNotFound);
    if (!written) {
      ctx_.ui.Plain(written.message + "\r\rUnable to " +
                    (bound ? "\"rewrite\" file " : "\"assignfile\" ") + "\r(" + path + ")." +
                    kContactLine);
      return;
    }
  }
  // This is also reached with nothing changed, so pressing Save with nothing pending only disables
  // Save.
  changed_ = false;
  saveEnabled_ = false;
}

void RemoteWsidLookups::SelectCell(int row) {
  selectedRow_ = row;
}

bool RemoteWsidLookups::CanClose() {
  // With no changes the window closes without asking; answering no keeps the window open and the
  // changes kept.
  if (changed_ && !ctx_.ui.Confirm("All changes will be ignored. Is this ok?")) return false;
  changed_ = false;
  saveEnabled_ = false;
  return true;
}

std::size_t RemoteWsidLookups::FreeRow() {
  for (std::size_t row = 1; row < rows_.size(); ++row)
    if (Trim(rows_[row][0]).empty()) return row;
  rows_.resize(rows_.size() + 1);
  return rows_.size() - 1;
}

void RemoteWsidLookups::Sort() {
  std::vector<std::string> texts;
  for (std::size_t row = 1; row < rows_.size(); ++row) {
    if (Trim(rows_[row][0]).empty()) continue;
    // Each filled row becomes one 46-character text (WSID 2, code 4, name 40) and is cleared, so
    // rows beyond the sorted texts stay blank.
    texts.push_back(LeftJust(rows_[row][0], 2) + LeftJust(rows_[row][1], 4) +
                    LeftJust(rows_[row][2], 40));
    rows_[row] = {};
  }
  std::stable_sort(texts.begin(), texts.end(), WsidTextLess);
  for (std::size_t i = 0; i < texts.size(); ++i)
    rows_[i + 1] = {texts[i].substr(0, 2), texts[i].substr(2, 4), texts[i].substr(6, 40)};
}

void RemoteWsidLookups::MarkChanged() {
  changed_ = true;
  saveEnabled_ = true;
}

}  // namespace upfold

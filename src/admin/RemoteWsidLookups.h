#pragma once
// The Remote WSID Lookups window's logic: the list Remids in the data folder, which assigns
// each remote workstation all employees (four blanks) or one employee, shown with the
// employees' names from EmpTB. Adding, deleting, sorting, saving and leaving, with their
// messages. The Qt window holds the widgets, calls the handlers and shows the state.
//
// Lines of Remids are "%-2s%-4s" (WSID, employee code); bytes past the sixth are ignored.
// A line whose WSID part is blank holds no entry and is not shown (a save leaves it out).
// Other bytes are kept as they stand, so a save writes back what was read.

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace upfold {

struct AppContext;
class VantroDM;

class RemoteWsidLookups {
 public:
  static constexpr const char* kCaption = "  Marrowfield      Remote WSID Lookups";
  static constexpr const char* kAllEmployees = "All employees";
  static constexpr const char* kNoEmployee = "No employee record found!";
  static constexpr int kFirstRows = 10;  // grid rows at first, the title row included

  using Row = std::array<std::string, 3>;  // WSID, employee code, employee name
  enum class Focus { None, WsidEdit, EmployeeCombo };

  // Creation: points EmpTB at the data folder's YEMPL.LF. selectedRow is the run's selected
  // row, kept by the caller from one showing to the next. Everything must outlive this object.
  RemoteWsidLookups(AppContext& ctx, VantroDM& dm, int& selectedRow);
  ~RemoteWsidLookups();  // closes EmpTB
  RemoteWsidLookups(const RemoteWsidLookups&) = delete;
  RemoteWsidLookups& operator=(const RemoteWsidLookups&) = delete;

  // First activation: opens EmpTB, writes the titles and reads Remids (asking about codes
  // that have no employee). False when it stopped before the list (no employee file or none
  // in it), after the message.
  bool FormActivate();

  void AddBBClick();  // shows the add panel
  void AllEmpRBClick();
  void OneEmpRBClick();
  // The employee chosen in the combo (its lookup field, the code): the label shows the name.
  void EmpCodeDBLCChange(const std::string& code);
  // "Add to grid" with the WSID edit's and the combo's texts.
  void OKBBClick(const std::string& wsid, const std::string& comboText);
  void DeleteBBClick();
  void SaveBBClick();
  // A cell was selected.
  void SelectCell(int row);
  // Exit or any other way of closing: true when the window may close (nothing changed, or
  // Yes to dropping the changes).
  bool CanClose();

  // The employees for the combo's list, in code order: code and LastCommaFirst.
  std::vector<std::pair<std::string, std::string>> Employees();

  const std::vector<Row>& Rows() const { return rows_; }  // row 0: the titles
  bool Changed() const { return changed_; }
  bool SaveEnabled() const { return saveEnabled_; }
  bool AddPanelVisible() const { return addPanelVisible_; }
  bool AllEmployeesChosen() const { return allEmployees_; }
  bool ComboEnabled() const { return !allEmployees_; }
  bool NameLabelVisible() const { return nameLabelVisible_; }
  const std::string& NameLabel() const { return nameLabel_; }
  // A request to drop the combo's list down (One employee chosen); cleared when read.
  bool TakeDropDown() { return std::exchange(dropDown_, false); }
  // Where the focus should go after the last handler; cleared when read.
  Focus TakeFocus() { return std::exchange(focus_, Focus::None); }
  int SelectedRow() const { return selectedRow_; }
  std::string RemidsPath() const;

 private:
  bool LookUp(const std::string& code, std::string& name);
  // The first row whose WSID is empty, adding rows when there is none.
  std::size_t FreeRow();
  void Sort();
  void MarkChanged();

  AppContext& ctx_;
  VantroDM& dm_;
  int& selectedRow_;
  std::vector<Row> rows_;
  bool changed_ = false;
  bool saveEnabled_ = false;
  bool addPanelVisible_ = false;
  bool allEmployees_ = true;
  bool nameLabelVisible_ = false;
  bool dropDown_ = false;
  std::string nameLabel_;
  Focus focus_ = Focus::None;
};

}  // namespace upfold

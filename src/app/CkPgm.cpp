/*
 * Decides whether another suite program is open by looking for its top-level window class. Windows
 * are enumerated into a fixed-size table, and trimmed names are compared ignoring ASCII case. A
 * match, a failed enumeration or any exception each produce a message and a true result, so the
 * caller refuses its action.
 */
#include "app/CkPgm.h"

#include <exception>

#include "data/FixedText.h"
#include "data/Ui.h"
#include "platform/Desktop.h"
#include "platform/TextEncoding.h"

namespace upfold {

bool CollectWindowClass(const TopLevelWindow& window, WindowClassTable& table) {
  // Windows without children are skipped, and enumeration continues.
  if (window.childCount <= 0) return true;
  std::string name = window.className.substr(0, WindowClassTable::kMaxClassLength);
  // While the table has room, every class name is stored, cut to kMaxClassLength. Once it is full,
  // only the wanted class is tested, and a match stops enumeration by returning false.
  if (static_cast<std::size_t>(table.count) < WindowClassTable::kCapacity) {
    table.entries[table.count++] = std::move(name);
    return true;
  }
  if (EqualsIgnoreAsciiCase(Trim(name), table.wanted)) {
    table.wantedPastCapacity = true;
    return false;
  }
  return true;
}

bool IsThisRunning(const std::string& windowClass, const std::string& programLabel,
                   const std::string& action, Ui& ui, Desktop& desktop,
                   const std::string& diagSwitch) {
  try {
    WindowClassTable table;
    table.wanted = windowClass;
    EnumResult listed = desktop.EnumWindows(
        [&table](const TopLevelWindow& window) { return CollectWindowClass(window, table); });
    if (!listed) {
      ui.Error(listed.error + "\r\rUnable to run EnumWindows in CkPgm.\r\r" + kContactLine);
      // If the windows cannot be listed, the program is reported as running, which blocks the
      // action.
      return true;
    }

    // Diagnostic switch "R" shows each comparison in a plain message box.
    bool trace = EqualsIgnoreAsciiCase(diagSwitch, "R");
    bool found = false;
    for (int i = 0; i < table.count && !found; ++i) {
      std::string entry = Trim(table.entries[i]);
      if (trace)
        ui.Plain("In IsThisRunning /RowCount=" + std::to_string(table.count) + " " + entry + " " +
                 windowClass);
      found = EqualsIgnoreAsciiCase(entry, windowClass);
    }
    // A match found past the table's capacity counts the same as one stored in the table.
    if (!found && !table.wantedPastCapacity) return false;
    ui.Information(programLabel + " is running. You must close it before running " + action + ".");
    return true;
  } catch (const std::exception& e) {
    ui.Error(std::string(e.what()) + "\r\rUnable to check if other programs are running." +
             kContactLine);
    return true;
  }
}

bool IsConflictingProgramRunning(const std::string& action, Ui& ui, Desktop& desktop,
                                 const std::string& diagSwitch) {
  // The || short-circuits, so the second program is checked only when the first is not running,
  // and at most one message appears.
  return IsThisRunning("TBraskF", "Transaction entry/alter", action, ui, desktop, diagSwitch) ||
         IsThisRunning("TKelvoF", "Generic Import", action, ui, desktop, diagSwitch);
}

}  // namespace upfold

/*
 * Builds, once per run, the printer entries the dialog shows, from the names the system reports.
 * It keeps printerNames_ and entries_ at the same positions, so each shown entry maps back to its
 * full printer name.
 */
#include "print/PrinterList.h"

#include "data/Ui.h"
#include "platform/printers/Printers.h"

namespace upfold {

// Cuts the " on <port>" tail: "HP Laser on NE01:" gives "HP Laser". A name starting with " on "
// (position 0), or without it, is kept whole.
std::string PrinterListEntry(const std::string& printerName) {
  const auto on = printerName.find(" on ");
  return on != std::string::npos && on > 0 ? printerName.substr(0, on) : printerName;
}

void PrinterList::Build(Printers& printers, Ui& ui) {
  // built_ is set before the printers are read, so a later call neither re-reads them nor repeats
  // the no-printers warning.
  if (built_) return;
  built_ = true;
  printerNames_ = printers.Names();
  for (const std::string& name : printerNames_) entries_.push_back(PrinterListEntry(name));
  if (entries_.empty()) {
    ui.Information(
        "You have no windows printers!\r\rYou must have at least one windows printer in order "
        "to print MARROWFIELD reports.");
  }
}

// Returns the full name of the first matching entry, so duplicate entries map to the first; an
// unknown entry gives an empty string.
std::string PrinterList::PrinterNameOf(const std::string& entry) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i] == entry) return printerNames_[i];
  }
  return {};
}

}  // namespace upfold

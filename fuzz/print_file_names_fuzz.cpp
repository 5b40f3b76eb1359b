// Print-file names as typed in the print settings: the checks on leaving the name field and
// on OK, with the "*" / "+" expansion. The first bytes give the report, date, time and date
// order; the rest is the name.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "QuietUi.h"
#include "print/PrintFileName.h"
#include "print/StarPlus.h"

using namespace upfold;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  static const char* const kShortDates[] = {"M/d/yyyy", "d/M/yyyy", "yyyy-MM-dd", "dd.MM.yy"};
  static const int kReports[] = {0, 38, 41, 44};
  StarPlusInputs inputs;
  inputs.reportNum = kReports[data[0] % 4];
  inputs.formats.shortDate = kShortDates[data[0] / 4 % 4];
  inputs.formats.timeFormat = data[0] & 0x10 ? "HH:mm:ss" : "h:mm:ss tt";
  inputs.workingDate = {1980 + data[1] % 100, 1 + data[2] % 12, 1 + data[2] / 12 % 31};
  inputs.time = {data[3] % 24, data[4] % 60, data[4] / 60};
  std::string name(reinterpret_cast<const char*>(data + 5), size - 5);
  fuzz::QuietUi ui;

  for (char c : name) (void)IsRefusedNameKey(c);
  (void)IsPrintFileNameOK(name, data[0] & 0x20, ui);
  const std::string typed = name;
  if (EditFileName(name, inputs, ui)) {
    FUZZ_CHECK(typed.find(' ') == std::string::npos);  // blanks are always refused
    (void)IsPrintFileNameOK(name, true, ui);
    (void)DoPrintPathFileName("C:\\MFW\\PRINT", name);
  } else {
    FUZZ_CHECK(name == typed);  // a refused name is left as typed
  }
  (void)StarPlus("*" + typed, inputs);
  (void)StarPlus("+" + typed, inputs);
  return 0;
}

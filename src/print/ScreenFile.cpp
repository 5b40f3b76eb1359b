/*
 * Makes a unique, empty print file for viewing a report on screen, named from the report prefix, a
 * four-symbol name taken from the clock ticks, and the workstation id. DoViewer tries new names a
 * millisecond apart, skipping names that exist or that another workstation creates first. On
 * success it records the time name and sets the choices to print to file for the screen. On
 * failure it clears those choices and returns false.
 */
#include "print/ScreenFile.h"

#include "app/RunValues.h"
#include "data/Ui.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "print/NewPrintFile.h"
#include "print/PrintChoices.h"
#include "print/PrintFileName.h"

namespace upfold {

namespace {

constexpr std::uint64_t kLargestValue = 1679615;  // 36^4 - 1
constexpr const char* kSymbols = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Generated names are tried this many times (a millisecond apart) before giving up.
constexpr int kAttempts = 1000;

// Gives a character offset from '0' by the clock's RandomDigit(8), used wherever a position would
// otherwise hold no symbol.
char RandomSymbol(Clock& clock) {
  return static_cast<char>('0' + clock.RandomDigit(8));
}

}  // namespace

std::uint64_t TimeNameValue(std::uint64_t ticks) {
  // Reduces large tick counts in steps: 12,345,678 % 10,000,000 gives 2,345,678, which is still
  // too large, and % 1,000,000 then gives 345,678.
  while (ticks > kLargestValue) {
    ticks %= ticks < 10'000'000 ? 1'000'000 : 10'000'000;
  }
  return ticks;
}

std::string GetTimeName(std::uint64_t value, Clock& clock) {
  value = TimeNameValue(value);  // keeps every quotient within the 36 symbols
  std::string name;
  // Writes base-36 digits using symbols offset by one. For 345,678: 7 × 46656 gives '6', leaving
  // 19,086; 14 × 1296 gives 'D', leaving 942; 26 × 36 gives 'P', leaving 6; the last symbol is
  // '5', so the name is "6DP5".
  for (std::uint64_t divisor : {46656ULL, 1296ULL, 36ULL}) {
    if (value <= divisor) {
      name += RandomSymbol(clock);
      continue;
    }
    const std::uint64_t q = value / divisor;  // 1..36 for a reduced value
    name += kSymbols[q - 1];
    value -= q * divisor;
  }
  name += value == 0 ? RandomSymbol(clock) : kSymbols[value - 1];
  return name;
}

bool DoViewer(PrintChoices& choices, const RunValues& run, const DosFs& fs, Clock& clock, Ui& ui) {
  // Clears the destination, the screen flag and the time name, so a failed attempt leaves no
  // half-set choices.
  const auto fail = [&choices] {
    choices.PrintDest = kPrintNothing;
    choices.PrintToScreen = false;
    choices.TimeName.clear();
    return false;
  };
  std::string path;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0) clock.Sleep(1);  // the next name comes from a later tick
    const std::string timeName = GetTimeName(TimeNameValue(clock.TickCount()), clock);
    const std::string name = ReportPrefix(choices.PrintReportNum) + timeName + run.WSID;
    // A rejected name ends the attempt at once, without trying another tick.
    if (!IsPrintFileNameOK(name, false, ui)) return fail();
    path = DoPrintPathFileName(run.DataPath, name);
    if (DoesPrintFileExist(path, fs)) continue;
    const FsResult created = CreateEmptyPrintFile(path, true, fs);
    if (!created) {
      // Any other failure to create the file stops trying and shows the path last tried.
      if (fs.FileExists(path)) continue;  // another workstation took the name just now
      break;
    }
    choices.TimeName = timeName;
    // The choices keep the time name and a screen marker, not the created path.
    choices.PrintPathFileName = kPrintingToScreen;
    choices.PrintToScreen = true;
    choices.PrintDest = kPrintToFile;
    return true;
  }
  ui.Error("Unable to create the file " + path);
  return fail();
}

}  // namespace upfold

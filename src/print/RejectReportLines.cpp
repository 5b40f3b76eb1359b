/*
 * Builds the reject report's fixed-width lines from plain values, with no access to tables or the
 * printer, so each function's result depends only on its arguments. The title, sub-header, column
 * heading, detail, reason and description lines are each built from LeftJust and RightJust widths.
 * Numbers are parsed leniently: text that is not wholly a number counts as zero.
 */
#include "print/RejectReportLines.h"

#include <charconv>
#include <cstdio>

#include "data/FixedText.h"

namespace upfold {

namespace {

std::string Money(double value) {
  char text[48];
  // Two decimals: 12.5 gives "12.50", and -3 gives "-3.00".
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The whole trimmed text must parse: "12 " gives 12, while "12a" and "" give 0.
long long WholeNumber(const std::string& text) {
  const std::string trimmed = Trim(text);
  long long value = 0;
  const char* end = trimmed.data() + trimmed.size();
  const auto result = std::from_chars(trimmed.data(), end, value);
  return result.ec == std::errc() && result.ptr == end ? value : 0;
}

std::string SubHeader(const char* label, const std::string& value, const char* countLabel,
                      const std::string& count) {
  // Columns of 25, 60, 28 and 10, which grow when a value is longer.
  return RightJust(label, 25) + LeftJust(value, 60) + RightJust(countLabel, 28) +
         LeftJust(count, 10);
}

}  // namespace

std::string GetRejectReason(const std::string& unassigned2) {
  // Characters 4 to 7 hold the mask: "+++0033" gives 33, which is 32 + 1, and so the text "Bad
  // date, Bad case". A field of three characters or fewer gives no text.
  const long long mask = unassigned2.size() > 3 ? WholeNumber(unassigned2.substr(3, 4)) : 0;
  std::string reasons;
  if (mask <= 0) return reasons;
  for (const RejectReasonText& reason : kReasonTexts) {
    if ((mask & reason.bit) == 0) continue;
    if (!reasons.empty()) reasons += ", ";
    reasons += TrimRight(reason.text);
  }
  return reasons;
}

std::string RejectTitleLine(const std::string& dataPath, const std::string& date,
                            const std::string& time, int page) {
  const std::string database = "Database: " + Trim(dataPath);
  const std::string title =
      "   Marrowfield Import Remote Processing   Reject Report   " + date + " at " + time;
  // The database part takes its length plus 5 columns, and the title is centred in what is left of
  // 120. With a 17-character database text and an 80-character title, width is 98 and centred is
  // 89.
  const int width = 120 - static_cast<int>(database.size() + 5);
  const int titleLength = static_cast<int>(title.size());
  // Fitting the title into centred columns and then into width columns puts it in the middle. The
  // zero floors stop a long path from giving a negative width.
  const int centred = titleLength + (width - titleLength) / 2;
  return RightJust(database, database.size() + 5) +
         LeftJust(RightJust(title, centred > 0 ? centred : 0), width > 0 ? width : 0) + "   Page " +
         std::to_string(page);
}

std::string RejectCheckOnlyLine() {
  const std::string text = kCheckOnlyText;
  // The text is 33 characters, so (120 - 33) / 2 gives 43 leading spaces.
  return std::string((120 - text.size()) / 2, ' ') + text;
}

std::string RejectSubHeader(int line, const RejectReportRow& row) {
  switch (line) {
    case 1:
      return SubHeader("Original file name: ", row[0], "Number of original records = ", row[1]);
    case 2:
      // Processed is records minus rejects: "120" and "5" give 115, and a count that is not a
      // number counts as 0.
      return SubHeader("Renamed file name: ", row[4], "Number of processed records = ",
                       std::to_string(WholeNumber(row[1]) - WholeNumber(row[2])));
    // Any line number other than 1 or 2 gives the reject file line.
    default:
      return SubHeader("Reject file name: ", row[3], "Number of rejected records = ", row[2]);
  }
}

std::string RejectColumnHeading(int line) {
  // Any line number other than 1 gives the second heading.
  if (line == 1) {
    return LeftJust(" ", 42) +
           RightJust("---------- Actual ---------- ---------- Billable ----------", 59);
  }
  return RightJust(
      "       Client-Case     Type  Date     Gp  Emp   Hrs/Units     $ Amount Emp     Hr/Units"
      "    $ Amount",
      99);
}

std::string RejectDetailLine(const RejectDetail& d) {
  const auto number = [](const std::optional<double>& value, std::size_t width) {
    // A missing value fills its column with '?' characters, so the columns after it stay aligned.
    return value ? RightJust(Money(*value), width) : std::string(width, '?');
  };
  return LeftJust("", 7) + LeftJust(d.clientCase, 17) + LeftJust(d.type, 3) + LeftJust(d.date, 11) +
         LeftJust(d.group, 4) + LeftJust(d.employee, 4) + number(d.actualHours, 10) + "  " +
         number(d.actualAmount, 11) + "  " + LeftJust(d.billableEmployee, 5) +
         number(d.billableHours, 10) + "  " + number(d.billableAmount, 11);
}

std::string RejectReasonLine(const std::string& reasons) {
  return LeftJust("", 9) + LeftJust("*Reject reason:", 16) + LeftJust(reasons, 70);
}

std::string RejectDescriptionLine(const std::string& description) {
  return LeftJust("", 9) + LeftJust(description, 78);
}

}  // namespace upfold

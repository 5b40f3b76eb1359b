/*
 * Converts between a six-digit file date (two-digit year counted from 1980, then month and day)
 * and a civil date, and formats file dates for display. The display order follows the short-date
 * format's leading letter, and the year width depends on whether the format contains "YYYY".
 */
#include "data/FileDate.h"

#include <cctype>

#include "platform/TextEncoding.h"

namespace upfold {

namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2079;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Callers have already checked that both characters are digits.
int TwoDigits(std::string_view text) {
  return (text[0] - '0') * 10 + (text[1] - '0');
}

std::string Pad2(int value) {
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

std::optional<CivilDate> DecodeFileDate(std::string_view fileDate) {
  if (fileDate.size() != 6) return std::nullopt;
  for (char c : fileDate)
    if (!IsDigit(c)) return std::nullopt;
  // "450312" gives 1980 + 45 = 2025, month 3, day 12; two digits cover 1980 to 2079.
  CivilDate date{kFirstYear + TwoDigits(fileDate.substr(0, 2)), TwoDigits(fileDate.substr(2, 2)),
                 TwoDigits(fileDate.substr(4, 2))};
  // Well-formed digits can still name a day the civil check rejects; those give no date.
  if (!IsValidCivilDate(date)) return std::nullopt;
  return date;
}

std::optional<std::string> EncodeFileDate(const CivilDate& date) {
  if (date.year < kFirstYear || date.year > kLastYear || !IsValidCivilDate(date))
    return std::nullopt;
  // 2025-03-12 gives "45" + "03" + "12" = "450312".
  return Pad2(date.year - kFirstYear) + Pad2(date.month) + Pad2(date.day);
}

DisplayDateStyle DisplayDateStyle::FromShortDateFormat(std::string_view shortDateFormat) {
  DisplayDateStyle style;
  const std::string upper = UpperAscii(shortDateFormat);
  // Only D, M or Y is taken as the order; any order other than M or Y prints day first below.
  if (!upper.empty() && (upper[0] == 'D' || upper[0] == 'M' || upper[0] == 'Y'))
    style.order = upper[0];
  style.fourDigitYear = upper.find("YYYY") != std::string::npos;
  return style;
}

std::optional<std::string> FileDateDisplayText(std::string_view fileDate,
                                               const DisplayDateStyle& style,
                                               std::string_view separator) {
  // A blank date shows as eight blanks only in the two-digit style. In four-digit style it falls
  // through and yields no text, since blanks are not digits.
  if (!style.fourDigitYear && fileDate == "      ") return std::string(8, ' ');
  // Only the year digits are checked; month and day are copied as they stand.
  if (fileDate.size() != 6 || !IsDigit(fileDate[0]) || !IsDigit(fileDate[1])) return std::nullopt;
  const int year = kFirstYear + TwoDigits(fileDate);
  // "45…" gives 2025, shown as "2025" or "25".
  const std::string yearText = style.fourDigitYear ? std::to_string(year) : Pad2(year % 100);
  const std::string month(fileDate.substr(2, 2));
  const std::string day(fileDate.substr(4, 2));
  const std::string sep(separator);
  switch (style.order) {
    case 'M':
      return month + sep + day + sep + yearText;
    case 'Y':
      return yearText + sep + month + sep + day;
    default:
      return day + sep + month + sep + yearText;
  }
}

}  // namespace upfold

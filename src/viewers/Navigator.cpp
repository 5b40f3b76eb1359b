/*
 * Computes the navigator's target rows and which buttons can act, from the current row and the row
 * count alone.
 */
#include "viewers/Navigator.h"

namespace upfold {

std::optional<std::uint64_t> NavTarget(NavButton button, std::uint64_t current,
                                       std::uint64_t count) {
  if (count == 0) return std::nullopt;
  const std::uint64_t last = count - 1;
  if (current > last) current = last;
  switch (button) {
    case NavButton::First:
      return 0;
    case NavButton::PriorTen:
      return current >= 10 ? current - 10 : 0;
    case NavButton::Prior:
      return current > 0 ? current - 1 : 0;
    case NavButton::Next:
      return current < last ? current + 1 : last;
    case NavButton::NextTen:
      // e.g. 25 rows, current 20: last 24, 4 left, so NextTen goes to 24; the subtraction cannot
      // wrap since current <= last.
      return last - current >= 10 ? current + 10 : last;
    case NavButton::Last:
      return last;
    default:
      return std::nullopt;
  }
}

bool NavEnabled(NavButton button, std::uint64_t current, std::uint64_t count, bool bookmarked) {
  switch (button) {
    case NavButton::SetBookmark:
      return count > 0;
    case NavButton::GotoBookmark:
      return count > 0 && bookmarked;
    default: {
      const std::optional<std::uint64_t> target = NavTarget(button, current, count);
      // A move is disabled when it lands where it is, e.g. First or Prior on row 0.
      return target && *target != current;
    }
  }
}

}  // namespace upfold

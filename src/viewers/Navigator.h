#pragma once
// The navigator bar under a viewer's grid: eight buttons that move the grid's current row or
// keep and recall a bookmark.

#include <array>
#include <cstdint>
#include <optional>

namespace upfold {

enum class NavButton { First, PriorTen, Prior, Next, NextTen, Last, SetBookmark, GotoBookmark };

struct NavButtonText {
  NavButton button;
  const char* name;  // objectName suffix after the navigator's name
  const char* hint;
};

inline constexpr std::array<NavButtonText, 8> kNavButtons = {{
    {NavButton::First, "First", "Move to first record"},
    {NavButton::PriorTen, "PriorPage", "Move backward 10 records"},
    {NavButton::Prior, "Prior", "Move to prior record"},
    {NavButton::Next, "Next", "Move to next record"},
    {NavButton::NextTen, "NextPage", "Move forward 10 records"},
    {NavButton::Last, "Last", "Move to last record"},
    {NavButton::SetBookmark, "SaveBookmark", "Bookmark current record"},
    {NavButton::GotoBookmark, "RestoreBookmark", "Go back to saved bookmark"},
}};

// The row a moving button goes to from `current` among `count` rows; nullopt for the
// bookmark buttons and for an empty grid.
std::optional<std::uint64_t> NavTarget(NavButton button, std::uint64_t current,
                                       std::uint64_t count);
// Whether a button can act: moves that would go nowhere cannot, nor a recall without a
// bookmark.
bool NavEnabled(NavButton button, std::uint64_t current, std::uint64_t count, bool bookmarked);

}  // namespace upfold

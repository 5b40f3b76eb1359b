#pragma once
// Whether a window's creation ran to its last step. A window marks itself as the last step of
// its constructor; whoever opens it shows it only when the mark is there, so a window whose
// set-up stopped early (after telling the user why) is never shown. Each window keeps its own
// mark, so a mark left by another window can never count.

namespace upfold {

class CreatedWindow {
 public:
  bool WindowCreated() const { return windowCreated_; }

 protected:
  void SetWindowCreated() { windowCreated_ = true; }

 private:
  bool windowCreated_ = false;
};

}  // namespace upfold

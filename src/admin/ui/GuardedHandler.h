#pragma once
// Runs a window's handler so that a failure it did not expect (a damaged data file) ends in an
// error box with the arrow cursor instead of escaping into the event loop.

#include <exception>
#include <string>

#include "data/Ui.h"

namespace upfold {

template <typename Handler>
void Guarded(Ui& ui, Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ui.ArrowCursor();
    ui.Error(std::string("The command stopped unexpectedly:\r") + error.what() + kContactLine);
  }
}

}  // namespace upfold

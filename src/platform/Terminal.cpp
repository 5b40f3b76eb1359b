/*
 * Tells whether file descriptor 2 is attached to a terminal, using isatty.
 */
#include "platform/Terminal.h"

#include <unistd.h>

namespace upfold {

bool StandardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace upfold

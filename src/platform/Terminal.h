#pragma once
// Whether a program's output goes to a person at a terminal.

namespace upfold {

bool StandardErrorIsTerminal();

}  // namespace upfold

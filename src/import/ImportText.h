#pragma once
// Small text helpers of the import run.

#include <string>

#include "platform/DosPath.h"
#include "platform/TextEncoding.h"

namespace upfold {}  // namespace upfold

#pragma once
// Copying a data file between two locators of different stores (a file in a folder and a
// table of a database, or tables of two databases): its definition, then its records in key 0
// order in one transaction. DosFs::CopyFile calls it for such copies (DosFs::DataFileCopier).

#include <optional>
#include <string>

#include "platform/DosFs.h"

namespace upfold {

// nullopt when the source is not a data file (its bytes are then copied as a plain file's).
// The target must not exist. A copy that fails part way leaves the target behind, for the
// caller to remove.
std::optional<FsResult> CopyDataFile(const std::string& fromLocator, const std::string& toLocator);

}  // namespace upfold

#pragma once
// The data files a database drive keeps in a folder, for the tools that work on whole folders.
// On a folder drive DosFs lists and deletes data files like any file; on a database drive the
// record manager's catalogue is where they are found.

#include <string>
#include <vector>

#include "recman/Status.h"

namespace upfold {

struct DatabaseFolderEntries {
  std::vector<std::string> files;    // data files directly in the folder
  std::vector<std::string> folders;  // subfolders holding data files
};

// folderLocator: a database locator of a folder (platform/DataLocator.h), its path without a
// trailing "\" or "\" alone for the drive's root. Names are UTF-8, as the catalogue keeps them
// (upper case), each once, in no order promised. 11 for a locator that is not a database
// locator, 20 when the server cannot be reached.
RmStatus ListDatabaseFolder(const std::string& folderLocator, DatabaseFolderEntries& out);

// Removes a data file of a database drive: its records and definition. 12 when there is none,
// 85/88 while a handle has it open, 11 for a locator that is not a database locator.
RmStatus RemoveDatabaseFile(const std::string& locator);

}  // namespace upfold

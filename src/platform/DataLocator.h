#pragma once
// Where a data file is kept, in the one string that DosFs::ToDataFile gives and that the record
// manager's DataFile::Open and Create take:
//  - on a folder drive, the file's host path ("/srv/mfw/DATA/YCase.lf");
//  - on a database drive, a database locator: the drive's libpq connection URI as its DOS
//    Devices value gives it, "|", and the file's DOS path on that drive without the drive letter,
//    folded to upper case and written in UTF-8
//    ("postgresql:///office?host=/run/postgresql|\MFW\DATA\YCASE.LF").
// "|" stands neither in a URI (it is percent-encoded there) nor in a DOS name, and a host path
// never begins with a URI scheme, so the two forms cannot be taken for each other.

#include <optional>
#include <string>
#include <string_view>

namespace upfold {

struct DatabaseLocator {
  std::string uri;   // "postgresql://..." or "postgres://..."
  std::string path;  // "\MFW\DATA\YCASE.LF"
};

// A libpq connection URI: begins with "postgresql://" or "postgres://" (any case).
bool IsConnectionUri(std::string_view text);

std::string FormatLocator(const DatabaseLocator& locator);
// nullopt for a host path (anything that is not a database locator).
std::optional<DatabaseLocator> ParseDatabaseLocator(std::string_view locator);

}  // namespace upfold

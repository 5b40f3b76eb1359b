/*
 * Parses database locators and hands folder listing and file removal to PgStorage, answering
 * InvalidFileName when a locator does not parse.
 */
#include "recman/DatabaseFolder.h"

#include "platform/DataLocator.h"
#include "recman/PgStorage.h"

namespace upfold {

RmStatus ListDatabaseFolder(const std::string& folderLocator, DatabaseFolderEntries& out) {
  // out is cleared first, so an unparsable locator leaves it empty.
  out = {};
  const std::optional<DatabaseLocator> folder = ParseDatabaseLocator(folderLocator);
  if (!folder) return RmStatus::InvalidFileName;
  return PgStorage::ListFolder(*folder, out.files, out.folders);
}

RmStatus RemoveDatabaseFile(const std::string& locator) {
  const std::optional<DatabaseLocator> file = ParseDatabaseLocator(locator);
  if (!file) return RmStatus::InvalidFileName;
  return PgStorage::Remove(*file);
}

}  // namespace upfold

#include "recman/Storage.h"

#include "platform/DataLocator.h"
#include "recman/PgStorage.h"
#include "recman/SqliteStorage.h"

namespace upfold {

RmStatus OpenStorage(const std::string& locator, OpenMode mode, std::unique_ptr<Storage>& out) {
  if (const std::optional<DatabaseLocator> database = ParseDatabaseLocator(locator))
    return PgStorage::Open(*database, mode == OpenMode::Exclusive, out);
  return SqliteStorage::Open(locator, mode, out);
}

RmStatus CreateStorage(const std::string& locator, const FileSpec& fileSpec) {
  if (const std::optional<DatabaseLocator> database = ParseDatabaseLocator(locator))
    return PgStorage::Create(*database, fileSpec);
  return SqliteStorage::Create(locator, fileSpec);
}

}  // namespace upfold

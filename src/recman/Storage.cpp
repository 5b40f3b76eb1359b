/*
 * Gives Storage a default InsertMany that runs the store's own Insert record by record, and picks
 * the store behind a locator: one that parses as a database locator goes to PostgreSQL, any other
 * is taken as a host path for SQLite.
 */
#include "recman/Storage.h"

#include "platform/DataLocator.h"
#include "recman/PgStorage.h"
#include "recman/SqliteStorage.h"

namespace upfold {

RmStatus Storage::InsertMany(const std::vector<std::string>& records,
                             const std::vector<std::vector<std::string>>& keys,
                             std::vector<std::int64_t>& ids, std::vector<RmStatus>& statuses) {
  // InsertEach writes by index, so both vectors are sized first; every status starts as Success
  // because InsertEach sets only the DuplicateKey ones.
  ids.assign(records.size(), 0);
  statuses.assign(records.size(), RmStatus::Success);
  // Calls go through the virtual Insert, so a store that overrides only Insert still gets its own
  // inserts here.
  const auto insert = [this](const std::string& record, const std::vector<std::string>& keys,
                             std::int64_t& id) { return Insert(record, keys, id); };
  return InsertEach(insert, records, keys, 0, records.size(), ids, statuses);
}

RmStatus OpenStorage(const std::string& locator, OpenMode mode, std::unique_ptr<Storage>& out) {
  // PostgreSQL receives only whether the mode is Exclusive; ReadOnly and any other mode open it as
  // shared.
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

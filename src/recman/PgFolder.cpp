// The catalogue seen as folders: listing a folder's data files and removing a data file.

#include <algorithm>
#include <cstring>

#include "recman/PgStorage.h"

namespace upfold {

namespace {

// Tells a missing catalogue table (SQLSTATE 42P01) apart from other failures, so a database where
// no file was ever created lists as empty.
bool NoCatalogueYet(const PGresult* r) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  return state != nullptr && std::strcmp(state, "42P01") == 0;  // undefined table
}

}  // namespace

RmStatus PgStorage::ListFolder(const DatabaseLocator& folder, std::vector<std::string>& files,
                               std::vector<std::string>& folders) {
  files.clear();
  folders.clear();
  pg::Connection conn;
  if (RmStatus st = conn.Open(folder.uri, 250); st != RmStatus::Success) return st;
  std::string prefix = folder.path;
  // The prefix always ends in a backslash, so folder A does not take in paths under AB.
  if (prefix.empty() || prefix.back() != '\\') prefix += '\\';
  pg::Result r;
  const RmStatus st = conn.Run(
      "SELECT substr(path, length($1) + 1) FROM rm_file WHERE starts_with(path, $1) ORDER BY 1",
      pg::Params().Text(prefix), r);
  if (st != RmStatus::Success) return NoCatalogueYet(r.get()) ? RmStatus::Success : st;
  for (int row = 0; row < PQntuples(r.get()); ++row) {
    const std::string_view rest = pg::Bytes(r.get(), row, 0);
    const std::size_t slash = rest.find('\\');
    if (slash == std::string_view::npos) {
      files.emplace_back(rest);
    } else if (slash > 0) {
      const std::string sub(rest.substr(0, slash));
      if (std::find(folders.begin(), folders.end(), sub) == folders.end()) folders.push_back(sub);
    }
  }
  return RmStatus::Success;
}

RmStatus PgStorage::Remove(const DatabaseLocator& locator) {
  // The exclusive open keeps every other handle out until the file is gone.
  std::unique_ptr<Storage> opened;
  if (RmStatus st = Open(locator, true, opened); st != RmStatus::Success) return st;
  auto& s = static_cast<PgStorage&>(*opened);
  const std::string id = std::to_string(s.fileId_);
  // The table drop and the catalogue row go in one transaction. The handle's locks are let go when
  // opened is destroyed on return.
  RmStatus st = s.conn_.Exec("BEGIN; DROP TABLE " + s.table_ +
                             "; DELETE FROM rm_file WHERE file_id = " + id + "; COMMIT");
  if (st != RmStatus::Success) static_cast<void>(s.conn_.Exec("ROLLBACK"));
  return st;
}

}  // namespace upfold

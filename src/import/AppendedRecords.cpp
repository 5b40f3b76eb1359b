/*
 * Finds the highest auto-increment value a data file holds under key 0, and deletes the records
 * above a given value so that what a run appended can be taken back. The path versions resolve the
 * DOS path through DosFs and open a DataFile. The open-file version deletes from the last record
 * backwards.
 */
#include "import/AppendedRecords.h"

#include <optional>

#include "platform/DosFs.h"
#include "recman/DataFile.h"

namespace upfold {

// Reads at most the first four bytes, lowest first: bytes 01 00 00 00 give 1 and bytes 00 01 give
// 256. A shorter key uses only the bytes it has.
std::uint64_t AutoIncOfKey(const std::string& key) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 4 && i < key.size(); ++i)
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(key[i])) << (8 * i);
  return value;
}

std::uint64_t HighestAutoInc(const DosFs& fs, const std::string& dosPath) {
  const std::optional<std::string> host = fs.ToDataFile(dosPath);
  DataFile file;
  // A path that cannot be resolved, found or opened counts as holding nothing, so it gives 0.
  if (!host || !fs.FileExists(dosPath) || file.Open(*host) != RmStatus::Success) return 0;
  std::string key, record;
  return file.GetLast(0, key, record) == RmStatus::Success ? AutoIncOfKey(key) : 0;
}

RmStatus RemoveRecordsAbove(DataFile& file, std::uint64_t high) {
  std::string key, record;
  RmStatus st = RmStatus::Success;
  while (st == RmStatus::Success) {
    // Always takes the current last record: each Delete leaves a new last one, and the loop stops
    // at the first value not above high.
    st = file.GetLast(0, key, record);
    if (st != RmStatus::Success || AutoIncOfKey(key) <= high) break;
    st = file.Delete();
  }
  // Running out of records means everything was above high and is now gone, so EndOfFile counts as
  // success; any other status is passed on.
  return st == RmStatus::EndOfFile ? RmStatus::Success : st;
}

RmStatus RemoveRecordsAbove(const DosFs& fs, const std::string& dosPath, std::uint64_t high) {
  if (dosPath.empty() || !fs.FileExists(dosPath)) return RmStatus::Success;
  const std::optional<std::string> host = fs.ToDataFile(dosPath);
  DataFile file;
  const RmStatus opened = host ? file.Open(*host) : RmStatus::InvalidFileName;
  return opened == RmStatus::Success ? RemoveRecordsAbove(file, high) : opened;
}

}  // namespace upfold

#pragma once
// What a run appended to a data file lies above the highest auto-increment value (key 0) the
// file held before it began: these find that value and take back what lies above it.

#include <cstdint>
#include <string>

#include "recman/Status.h"

namespace upfold {

class DataFile;
class DosFs;

// The auto-increment value of a key 0 as the record manager hands it back.
std::uint64_t AutoIncOfKey(const std::string& key);
// The highest auto-increment value in the file; 0 when it is empty, missing or unreadable.
std::uint64_t HighestAutoInc(const DosFs& fs, const std::string& dosPath);
// Deletes every record of an open file whose auto-increment value is above high, last first.
RmStatus RemoveRecordsAbove(DataFile& file, std::uint64_t high);
// The same on a file by its DOS path; success when there is nothing to remove or no file.
RmStatus RemoveRecordsAbove(const DosFs& fs, const std::string& dosPath, std::uint64_t high);

}  // namespace upfold

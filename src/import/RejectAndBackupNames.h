#pragma once
// The names of the files an import leaves behind: reject file pairs in the data folder and the
// numbered backups of imported remote batches. The import makes them and the deletion windows
// delete them, so both take the rules from here; a file that fails them is never touched.
// Names are compared without regard to case.

#include <string>
#include <string_view>

namespace upfold {

// A remote batch's stem: its name up to the first dot (the whole name when there is none, or
// when the dot comes first). TRIN01.RME gives TRIN01.
std::string StemOf(std::string_view fileName);

// Reject file number n (1-99) of a stem: stem + ".R" + two digits (TRIN01.R07).
std::string RejectFileName(std::string_view stem, int number);
// True for stem + ".R" + two digits 01 to 99 only: not TRIN01.RME, TRIN01.RXY or TRIN01.R00.
bool IsRejectFileNameOf(std::string_view stem, std::string_view name);
// A reject file of any workstation: "TRIN", two characters of the WSID, ".R" and 01 to 99, and
// no ".S" or ".PRE" in the name (the host batch and its forms live beside the rejects).
bool IsRejectFileName(std::string_view name);
// The description file of a reject file or a backup: "Desc" + characters 5 to 10 of its name
// (TRIN01.R07 pairs with Desc01.R07, TRIN01.005 with Desc01.005).
std::string PairedDescFileName(std::string_view name);

// A backup of an imported remote batch: "TRIN", two characters, a dot and three characters
// that are the decimal form of 0 to 999 after dropping up to two leading zeros ("007", "000";
// not "RME" nor "RM").
bool IsBatchBackupName(std::string_view name);

}  // namespace upfold

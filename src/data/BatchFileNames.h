#pragma once
// The names of batch files. A batch is a pair of files, its transactions and their description
// lines, whose names differ in their first four letters only ("TRIN12.RME", "Desc12.RME"):
// every program of the suite finds one from the other that way, so these forms are fixed.

#include <string>

namespace upfold {

// The workstation's host batch and its description file: "Trin<ws>.s", "Desc<ws>.s".
std::string HostBatchName(const std::string& wsid);
std::string HostDescName(const std::string& wsid);
// The same in the data folder: dataPath + "\" + name.
std::string HostBatchPath(const std::string& dataPath, const std::string& wsid);
std::string HostDescPath(const std::string& dataPath, const std::string& wsid);

// The description file of a remote batch or a reject file: "Desc" + the name's characters 5 to
// 10 (TRIN12.RME gives Desc12.RME, TRIN01.R07 gives Desc01.R07).
std::string BatchDescName(const std::string& batchName);
// The description file of a renamed remote batch: "Desc" + characters 5 to 11, trimmed; a
// renamed name may be a character longer than the batch's own.
std::string RenamedBatchDescName(const std::string& renamedName);
// An upper-case batch name with every "TRIN" as "DESC": the description file as the file
// dialog's upper-case paths name it.
std::string UpperDescName(std::string upperName);

}  // namespace upfold

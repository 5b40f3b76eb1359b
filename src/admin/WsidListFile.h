#pragma once
// The host's small text lists of workstations (Remids, RmConIds): lines of 8-bit text, each
// ended by carriage return and line feed. Reading takes CR LF, LF or a lone CR as a line end;
// writing replaces the whole file at once, so a crash during a save leaves the old list or
// the new one, never half of it.

#include <string>
#include <vector>

#include "platform/DosFs.h"

namespace upfold {

// The lines of the file, without their ends; bytes as they stand.
FsResult ReadWsidList(const DosFs& fs, const std::string& dosPath, std::vector<std::string>& lines);
// Writes the lines, each followed by CR LF, in place of the file.
FsResult WriteWsidList(const DosFs& fs, const std::string& dosPath,
                       const std::vector<std::string>& lines);

// A text of the grid's order: case-insensitive (Windows-1252 letters folded), then byte order.
bool WsidTextLess(const std::string& a, const std::string& b);

}  // namespace upfold

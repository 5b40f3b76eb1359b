#pragma once
// The archiver behind "Zip the validation files": pkzip25 -add -span ARCHIVE @LISTFILE.
// Paths are DOS paths, resolved through the registry's drive mapping. Each file is stored
// under its bare name. The archive is made afresh under a temporary name beside it and renamed
// into place only when every listed file is in it, so a failed run leaves an earlier archive
// as it was. A file of a database drive is packed as it would stand in a folder: a data file as
// the record manager copies it out to one, under its name as listed.

#include <iosfwd>
#include <string>
#include <vector>

namespace upfold {

class DosFs;

struct ZipRequest {
  std::string archive;             // DOS path
  std::vector<std::string> files;  // DOS paths, from the list file and the command line
};

inline constexpr int kZipOk = 0;
inline constexpr int kZipFailed = 1;  // a file could not be added, or the archive not written
inline constexpr int kZipUsage = 2;

// Takes the arguments after the program name: options (-add, -span; any case), the archive,
// then files and @listfiles. Reads the list files through fs. Returns kZipOk, or another
// status after a message on err.
int ParseZipRequest(const std::vector<std::string>& args, const DosFs& fs, ZipRequest& request,
                    std::ostream& err);

// Writes the archive; kZipOk only when every file was added. Progress on out, every failure
// (each missing or unreadable file by name) on err.
int MakeArchive(const ZipRequest& request, const DosFs& fs, std::ostream& out, std::ostream& err);

}  // namespace upfold

// pkzip25 -add -span ARCHIVE @LISTFILE: packs the listed files into a zip archive, each under
// its bare name. Exit status 0 when every file was added, 1 when one could not be or the
// archive could not be written (the archive is then left as it was), 2 for a usage error.

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "Pkzip25.h"
#include "platform/DosFs.h"
#include "platform/Registry.h"
#include "recman/DataFileCopy.h"

int main(int argc, char* argv[]) {
  // A data file of a database drive is packed as the record manager copies it to a folder.
  upfold::DosFs::SetDataFileCopier(&upfold::CopyDataFileForDosFs);
  try {
    const upfold::Registry registry(upfold::Registry::DefaultPath());
    const upfold::DosFs fs(&registry);
    upfold::ZipRequest request;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int parsed = upfold::ParseZipRequest(args, fs, request, std::cerr);
    if (parsed != upfold::kZipOk) return parsed;
    return upfold::MakeArchive(request, fs, std::cout, std::cerr);
  } catch (const std::exception& error) {
    std::cerr << "pkzip25: " << error.what() << "\n";
    return upfold::kZipFailed;
  }
}

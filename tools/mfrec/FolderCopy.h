#pragma once
// mfrec copy: every file of a folder and of its subfolders, to another folder, on a folder
// drive or a database drive alike (an office moved onto a database server, or back).
//
// The files are found with DosFs::List, data files and plain files alike. A file that opens
// as a data file is copied as one by the record manager (recman/DataFileCopy.h): its
// definition, then its records in one transaction, the record counts of source, copy and
// records read checked afterwards, and a copy that fails removed again, so the target holds
// a file completely copied or none. Any other file is copied byte for byte by
// DosFs::CopyFile. Existing files in the target are refused before anything is copied,
// unless replace is set; a file replaced is removed first (DosFs::DeleteFile), so a copy that
// then fails leaves neither the old file nor a part of the new one (the source is never
// touched).
//
// Folders are DOS paths resolved through the registry (host paths are taken through the
// drive that reaches them). The target folder is made when missing (on a folder drive its
// parent must exist; on a database drive the folders on the way are made too), and so are the
// subfolders. Each file copied is named on out, each failure on err; a failure does not stop
// the others. Returns the exit status: 0 all copied, 1 a failure.

#include <iosfwd>
#include <string>

namespace upfold {
class DosFs;
}

namespace upfold::mfrec {

int CopyFolder(DosFs& fs, const std::string& source, const std::string& target, bool replace,
               std::ostream& out, std::ostream& err);

}  // namespace upfold::mfrec

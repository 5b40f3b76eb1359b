#pragma once
// The files of one database drive as DosFs sees them: plain files and folders (rows of
// fs_file), and data files (rows of the record manager's catalogue), in the layout of
// platform/DatabaseCatalogue.h. One session, opened when first needed and again after the
// server was lost; the tables are made on first use.
//
// Paths are the drive's DOS paths folded to upper case, without the drive letter, in UTF-8
// ("\MFW\DATA\REMIDS"; "" is the drive's root); names are the last component as written.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/DosFs.h"
#include "platform/Pg.h"

namespace upfold {

class DatabaseDrive {
 public:
  explicit DatabaseDrive(std::string uri) : uri_(std::move(uri)) {}
  const std::string& Uri() const { return uri_; }

  enum class Kind { None, Folder, PlainFile, DataFile };
  struct Entry {
    Kind kind = Kind::None;
    std::string name;  // as written for a plain file or a folder that has a row, else folded
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t version = 0;  // of a plain file
    std::int32_t fileId = 0;   // of a data file
  };

  FsResult Look(const std::string& path, Entry& out);
  // The entries directly in a folder, names as in Entry, unsorted.
  FsResult List(const std::string& folder, std::vector<Entry>& out);
  FsResult Read(const std::string& path, std::string& bytes);
  // Creates or replaces a plain file in one statement; a folder of that path is refused.
  FsResult Write(const std::string& path, const std::string& name, const std::string& bytes);
  FsResult MakeFolder(const std::string& path, const std::string& name);
  // A plain file, or a data file that no handle holds open.
  FsResult Remove(const std::string& path, const Entry& entry);
  // A plain file, a folder with everything under it, or a data file that no handle holds.
  FsResult Rename(const std::string& from, const Entry& entry, const std::string& to,
                  const std::string& name);
  // Copies a plain file (contents and time) or a data file (definition and records) to a path
  // of this drive, in one transaction. replace: an existing plain file or data file at `to`,
  // which the caller has found not held, is replaced.
  FsResult Copy(const Entry& from, const std::string& fromPath, const std::string& to,
                const std::string& name, bool replace);
  // Appends makeLine(bytes) and a newline to a plain file (made when missing) in one
  // transaction under the file's lock.
  FsResult Append(const std::string& path, const std::string& name,
                  const std::function<std::string(const std::string&)>& makeLine);
  // Some handle, in any process, has the data file open.
  bool IsHeld(std::int32_t fileId);

  // The session, connected and with its tables made; nullptr when the server is not reached.
  pg::Session* Connected();

 private:
  FsResult Fail(pg::Outcome outcome);
  // Begins a transaction that holds the data file's open lock exclusively: nobody has the
  // file open, and nobody opens it, until the transaction ends. kInUse otherwise.
  FsResult BeginUnopened(std::int32_t fileId);
  FsResult Exec(const std::string& sql);
  FsResult Run(const std::string& sql, const pg::Params& params, pg::Result& out);

  std::string uri_;
  pg::Session session_;
};

}  // namespace upfold

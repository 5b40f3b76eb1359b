/*
 * Runs the mfrec command-line tool. Run handles help and copy first, strips a --key option,
 * resolves the first argument through Locate, and then dispatches to create, load, dump or stat on
 * a record-manager data file read with a named layout. Every fault is written to err with an
 * "mfrec:" prefix through Fail (status 1) or Usage (status 2). Load checks all input lines into a
 * RecordSpool before inserting them in one transaction. Dump reads runs of kDumpRun records in key
 * order and writes each one as a JSON line.
 */
#include "Mfrec.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <istream>
#include <optional>
#include <ostream>
#include <vector>

#include "FolderCopy.h"
#include "JsonRecord.h"
#include "RecordJsonWriter.h"
#include "RecordSpool.h"
#include "data/KeyCatalogue.h"
#include "data/Layout.h"
#include "platform/DosFs.h"
#include "platform/Registry.h"
#include "recman/DataFile.h"

namespace upfold::mfrec {

namespace {

// The exit statuses promised at the end of the usage text.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
// Records a dump reads in one go.
constexpr std::size_t kDumpRun = 256;

const char* const kUsageText =
    "Usage:\n"
    "  mfrec create FILE LAYOUT         create an empty data file with the layout's record\n"
    "                                   length and keys; an existing file is refused\n"
    "  mfrec load FILE LAYOUT           append the records read from standard input, one JSON\n"
    "                                   object a line\n"
    "  mfrec dump FILE LAYOUT [--key N] write every record as one JSON line, in the order of\n"
    "                                   key N (default 0)\n"
    "  mfrec stat FILE                  show the record length, the record count and the keys\n"
    "  mfrec copy SOURCE-FOLDER TARGET-FOLDER [--replace]\n"
    "                                   copy every file of a folder and of its subfolders\n"
    "  mfrec --help                     show this text\n"
    "\n"
    "FILE and the folders are paths of this computer, or DOS paths (\"C:\\MFW\\DATA\\YCase.lf\")\n"
    "resolved through the registry's drive letters, a database drive's included. LAYOUT is a\n"
    "record layout name, in any case.\n"
    "JSON members are named exactly as the layout's fields. Texts are strings (blank-filled\n"
    "on load, shown as stored on dump), packed, integer and auto-increment fields are numbers,\n"
    "4-byte dates are \"YYYY-MM-DD\" (null for no date). Fields left out are blank or zero;\n"
    "auto-increment values left out or 0 are assigned.\n"
    "Load checks every line first: if any line is bad, nothing is written. The records are\n"
    "then written together: a record the record manager refuses (a duplicate key) is\n"
    "reported and the others are written; any other failure, or a load that is stopped,\n"
    "leaves the file as it was.\n"
    "\n"
    "Copy moves an office between folders of either kind, a database drive's included. A\n"
    "data file is copied with its keys and records (in one transaction) and its record count\n"
    "is checked; a data file whose copy fails is removed again. Other files are copied as\n"
    "they are. The target folder and its subfolders are made when missing. When the target\n"
    "already holds a file of a name being copied, nothing is copied, unless --replace is\n"
    "given: then those files are replaced. Each file copied is named on standard output;\n"
    "a file that cannot be copied is named on standard error, and the others are copied.\n"
    "\n"
    "Exit status: 0 done, 1 failed, 2 wrong usage.\n";

// Words a record-manager status as its Btrieve number followed by its text in parentheses, for
// every failure message that names a status.
std::string StatusMessage(RmStatus status) {
  return "Btrieve status " + std::to_string(StatusNumber(status)) + " (" + StatusText(status) + ")";
}

// A DOS path ("C:\DATA\X.LF", "m:x.lf") is resolved through the registry's drive letters;
// anything else is a path of this computer, taken as it is.
std::optional<std::string> Locate(const std::string& file, std::string& problem) {
  // A DOS path is recognised only by a letter followed by ':', so "m:x.lf" is resolved, while
  // "/data/x.lf" or a one-character name is returned unchanged.
  if (file.size() < 2 || file[1] != ':' || !std::isalpha(static_cast<unsigned char>(file[0])))
    return file;
  // The registry is read anew on each call. A std::exception from reading or mapping becomes the
  // problem text, and nullopt tells the caller to fail with it.
  try {
    const Registry registry(Registry::DefaultPath());
    const DosFs fs(&registry);
    if (std::optional<std::string> located = fs.ToDataFile(file)) return located;
    problem = "the drive of " + file + " is not mapped in the registry";
  } catch (const std::exception& error) {
    problem = std::string("cannot read the registry: ") + error.what();
  }
  return std::nullopt;
}

class Tool {
 public:
  Tool(std::istream& in, std::ostream& out, std::ostream& err) : in_(in), out_(out), err_(err) {}

  int Run(std::vector<std::string> args);

 private:
  int Create(const std::string& path, const Layout& layout);
  int Load(const std::string& path, const Layout& layout);
  int Dump(const std::string& path, const Layout& layout, int key);
  int Stat(const std::string& path);
  int Copy(std::vector<std::string> args);

  // Usage adds a pointer to --help and returns 2. Fail returns 1, and Load and Dump also call it
  // only to print a line or record fault while they go on.
  int Usage(const std::string& problem) {
    err_ << "mfrec: " << problem << "\n"
         << "Try 'mfrec --help'.\n";
    return kUsage;
  }
  int Fail(const std::string& message) {
    err_ << "mfrec: " << message << "\n";
    return kFailed;
  }
  // Opens a file whose record length must be the layout's.
  std::optional<int> OpenFor(DataFile& file, const std::string& path, const Layout& layout,
                             OpenMode mode);

  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
};

int Tool::Run(std::vector<std::string> args) {
  if (args.empty()) return Usage("no command given");
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    out_ << kUsageText;
    return kOk;
  }
  const std::string command = args[0];
  args.erase(args.begin());
  // Copy is dispatched before --key parsing and before Locate, so its folder arguments reach
  // CopyFolder exactly as given.
  if (command == "copy") return Copy(args);

  int key = 0;
  // Only the first --key is taken, and it is removed together with its number, so "dump F L --key
  // 2" leaves {F, L} with key 2. A second --key stays in args and fails the argument count. At
  // most three digits keep stoi in range, but no check against the file's keys is made here.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--key") continue;
    if (command != "dump") return Usage("--key belongs to dump only");
    if (i + 1 >= args.size()) return Usage("--key needs a key number");
    const std::string& number = args[i + 1];
    if (number.empty() || number.size() > 3 ||
        number.find_first_not_of("0123456789") != std::string::npos)
      return Usage("key number \"" + number + "\" is not a number");
    key = std::stoi(number);
    args.erase(args.begin() + i, args.begin() + i + 2);
    break;
  }

  // Only FILE is located; LAYOUT stays as given. This happens before the command name is checked,
  // so a bad DOS path is reported even for an unknown command.
  if (!args.empty()) {
    std::string problem;
    const std::optional<std::string> file = Locate(args[0], problem);
    if (!file) return Fail(problem);
    args[0] = *file;
  }

  if (command == "stat") {
    if (args.size() != 1) return Usage("stat takes one FILE");
    return Stat(args[0]);
  }
  if (command != "create" && command != "load" && command != "dump")
    return Usage("unknown command \"" + command + "\"");
  if (args.size() != 2) return Usage(command + " takes FILE and LAYOUT");
  const Layout* layout = FindLayout(args[1]);
  if (!layout) return Usage("unknown layout \"" + args[1] + "\"");
  if (command == "create") return Create(args[0], *layout);
  if (command == "load") return Load(args[0], *layout);
  return Dump(args[0], *layout, key);
}

int Tool::Copy(std::vector<std::string> args) {
  // --replace may stand anywhere, but only its first occurrence is removed, so a repeated one is
  // then refused as an unknown option.
  const auto option = std::find(args.begin(), args.end(), "--replace");
  const bool replace = option != args.end();
  if (replace) args.erase(option);
  for (const std::string& arg : args)
    if (arg.rfind("--", 0) == 0) return Usage("unknown option \"" + arg + "\" of copy");
  if (args.size() != 2) return Usage("copy takes SOURCE-FOLDER and TARGET-FOLDER");
  // Only a Registry or DosFs that cannot be built turns into status 1 here; otherwise CopyFolder's
  // own status is returned.
  try {
    const Registry registry(Registry::DefaultPath());
    DosFs fs(&registry);
    return CopyFolder(fs, args[0], args[1], replace, out_, err_);
  } catch (const std::exception& error) {
    return Fail(std::string("cannot read the registry: ") + error.what());
  }
}

int Tool::Create(const std::string& path, const Layout& layout) {
  // FileSpecFor supplies the record length and keys from the layout. Any status other than Success
  // is reported with its number and text.
  const RmStatus status = DataFile::Create(path, FileSpecFor(layout));
  if (status != RmStatus::Success)
    return Fail("cannot create " + path + ": " + StatusMessage(status));
  return kOk;
}

// Returns nullopt when the file is open and fits the layout; otherwise it returns the exit status
// already reported, which callers return as it is.
std::optional<int> Tool::OpenFor(DataFile& file, const std::string& path, const Layout& layout,
                                 OpenMode mode) {
  const RmStatus status = file.Open(path, mode);
  if (status != RmStatus::Success)
    return Fail("cannot open " + path + ": " + StatusMessage(status));
  // A file whose record length differs from the layout's is refused, so that fields are never read
  // or written at the wrong offsets.
  if (file.Definition().recordLength != layout.recordLength)
    return Fail(path + " has records of " + std::to_string(file.Definition().recordLength) +
                " bytes; layout " + std::string(layout.name) + " has " +
                std::to_string(layout.recordLength));
  return std::nullopt;
}

// A record the record manager will not take for what it holds; the load goes on without it.
// Any other failure ends the load with nothing written.
bool Refused(RmStatus status) {
  return status == RmStatus::DuplicateKey || status == RmStatus::OperationNotAllowed;
}

int Tool::Load(const std::string& path, const Layout& layout) {
  DataFile file;
  if (std::optional<int> failed = OpenFor(file, path, layout, OpenMode::Normal)) return *failed;
  // Every failure message of a load ends with this, since no failure path commits anything.
  const std::string nothing = "nothing was written to " + path;

  // Every line is checked before anything is written; the checked records wait on disk.
  RecordSpool spool(layout.recordLength);
  if (!spool.Ready()) return Fail(spool.Error() + "; " + nothing);
  bool bad = false;
  std::string text;
  std::string record;
  std::int64_t line = 0;
  // Blank lines are skipped but still counted, so messages name input line numbers. After the
  // first bad line nothing more is spooled, but the remaining lines are still checked so that
  // every fault is reported.
  while (std::getline(in_, text)) {
    ++line;
    // Drops the carriage return of CRLF input before the line is parsed.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.find_first_not_of(" \t") == std::string::npos) continue;
    JsonRecordError error;
    if (!RecordFromJson(layout, text, record, error)) {
      Fail("line " + std::to_string(line) +
           (error.field.empty() ? "" : ", field \"" + error.field + "\"") + ": " + error.reason);
      bad = true;
      continue;
    }
    if (!bad && !spool.Add(line, record)) return Fail(spool.Error() + "; " + nothing);
  }
  // Only a stream error counts here; reaching end of input ends the loop normally.
  if (in_.bad()) return Fail("cannot read the standard input; " + nothing);
  if (bad) return Fail(nothing);

  // One transaction: the records become part of the file together, and a load that is killed
  // or fails leaves the file as it was.
  RmStatus status = file.BeginTransaction();
  if (status != RmStatus::Success)
    return Fail("cannot write to " + path + ": " + StatusMessage(status) + "; " + nothing);
  // The spool is read back from its start; if it cannot be, the open transaction is aborted so the
  // file is left unchanged.
  if (!spool.Rewind()) {
    file.AbortTransaction();
    return Fail(spool.Error() + "; " + nothing);
  }
  std::uint64_t refused = 0;
  // For example, with 10 spooled records of which 2 hit a duplicate key, 8 are committed and the
  // load returns 1 with "2 of 10 records were not written". Any other insert failure aborts the
  // whole transaction.
  while (spool.Next(line, record)) {
    status = file.Insert(record);
    if (status == RmStatus::Success) continue;
    Fail("line " + std::to_string(line) + ": record not written: " + StatusMessage(status));
    if (!Refused(status)) {
      file.AbortTransaction();
      return Fail(nothing);
    }
    ++refused;
  }
  // Next stopping with an error set means reading the spool failed rather than ended, so the
  // inserts made so far are aborted.
  if (!spool.Error().empty()) {
    file.AbortTransaction();
    return Fail(spool.Error() + "; " + nothing);
  }
  status = file.EndTransaction();
  if (status != RmStatus::Success)
    return Fail("cannot write to " + path + ": " + StatusMessage(status) + "; " + nothing);
  if (refused)
    return Fail(std::to_string(refused) + " of " + std::to_string(spool.Count()) +
                " records were not written to " + path);
  return kOk;
}

int Tool::Dump(const std::string& path, const Layout& layout, int key) {
  DataFile file;
  if (std::optional<int> failed = OpenFor(file, path, layout, OpenMode::ReadOnly)) return *failed;
  // Records are read a run at a time, each run in one stretch of held reads; the stretch ends
  // before the run is written out, which may wait on a slow reader of the output, so that
  // writers of the file never wait for more than one run.
  file.HoldReads(true);
  RecordJsonWriter writer(layout);
  std::vector<std::string> records;
  std::vector<std::string> problems;
  // A run's lines, written straight into a buffer of their greatest length.
  std::vector<char> text(kDumpRun * (writer.MaxLength() + 1));
  long number = 0;
  bool damaged = false;
  RmStatus status = RmStatus::Success;
  // GetMany fills up to kDumpRun records from the current position; the loop stops at the first
  // status other than Success, and EndOfFile is the normal end.
  for (GetOp op = GetOp::First;
       (status = file.GetMany(op, key, kDumpRun, records)) == RmStatus::Success; op = GetOp::Next) {
    file.EndReadStretch();
    char* end = text.data();
    for (const std::string& record : records) {
      // Counts records across all runs, so a record is numbered from the start of the dump.
      ++number;
      problems.clear();
      end = writer.Write(record, end, problems);
      *end++ = '\n';
      // A damaged field is still written, as null, and the dump goes on, but the exit status
      // becomes 1.
      for (const std::string& problem : problems) {
        Fail("record " + std::to_string(number) + ", " + problem);
        damaged = true;
      }
    }
    out_.write(text.data(), end - text.data());
  }
  if (status != RmStatus::EndOfFile)
    return Fail("cannot read " + path + " by key " + std::to_string(key) + ": " +
                StatusMessage(status));
  return damaged ? kFailed : kOk;
}

const char* KeyTypeName(KeyType type) {
  switch (type) {
    case KeyType::String:
      return "string";
    case KeyType::Integer:
      return "integer";
    case KeyType::Date:
      return "date";
    case KeyType::Decimal:
      return "decimal";
    case KeyType::Unsigned:
      return "unsigned";
    case KeyType::AutoInc:
      return "autoinc";
  }
  // Reached only for a value outside the named enumerators.
  return "unknown";
}

int Tool::Stat(const std::string& path) {
  DataFile file;
  FileStat stat;
  RmStatus status = file.Open(path, OpenMode::ReadOnly);
  // Set before the status of Open is checked; Stat runs only after a successful open.
  file.HoldReads(true);  // the count in one read of the file
  if (status == RmStatus::Success) status = file.Stat(stat);
  if (status != RmStatus::Success)
    return Fail("cannot open " + path + ": " + StatusMessage(status));
  // Prints, for example, "key 0 unique: offset 0 length 4 integer, offset 4 length 10 string
  // nocase" for each key, numbered from 0.
  out_ << "record length " << stat.fileSpec.recordLength << "\n"
       << "records " << stat.recordCount << "\n"
       << "keys " << stat.fileSpec.keys.size() << "\n";
  for (std::size_t k = 0; k < stat.fileSpec.keys.size(); ++k) {
    const KeySpec& key = stat.fileSpec.keys[k];
    out_ << "key " << k << (key.duplicates ? " duplicates:" : " unique:");
    for (std::size_t s = 0; s < key.segments.size(); ++s) {
      const KeySegment& segment = key.segments[s];
      out_ << (s ? ", " : " ") << "offset " << segment.offset << " length " << segment.length << " "
           << KeyTypeName(segment.type) << (segment.caseInsensitive ? " nocase" : "");
    }
    out_ << "\n";
  }
  return kOk;
}

}  // namespace

int RunMfrec(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err) {
  // A new Tool is made for each call. Run works on its own copy of args, since it erases entries
  // as it parses them.
  return Tool(in, out, err).Run(args);
}

}  // namespace upfold::mfrec

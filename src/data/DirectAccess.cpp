/*
 * Implements the slot table over the record manager. OpenFile resolves the DOS path through the
 * file system, opens and stats the file, checks its record length against any description and only
 * then stores the handle in a slot. Every read goes through Checked, then Scan or Keyed, then
 * FetchWaiting and Fetch. Fetch keeps the slot's key buffer, and FetchWaiting hands lock statuses
 * to WaitOutLock, which asks the user. The loaded flag and the hold and cache settings are shared
 * state that each new handle picks up. Descriptions are owned by descriptions_ while slots hold
 * raw pointers until ReleaseAllFiles.
 */
#include "data/DirectAccess.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "data/AbortError.h"
#include "data/DirectAccessDescriptions.h"
#include "data/Ui.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"

namespace upfold {

namespace {

constexpr const char* kNotLoaded = "WBTRV32.DLL is not loaded!";
constexpr const char* kBadFileNumber = "Filenumber is not valid!";
constexpr const char* kBadBuffer = "Databuffer is invalid!";
constexpr const char* kRecordLock = "A record lock was encountered.";

// The record manager's start-up results that leave it running (1016: already running).
constexpr int kStarted = 0;
constexpr int kAlreadyStarted = 1016;

// One standard opening: name may carry a ";CODE" suffix that OpenFile splits off as a description
// code.
struct StandardFile {
  int number;
  const char* name;
  int defaultKey;  // -1: no standard opening
};

// Searched by number in OpenStandardFile; numbers not listed here and entries with defaultKey -1
// (13 and 21) have no standard opening.
constexpr StandardFile kStandardFiles[] = {
    {1, "YClient.lf;CL", 1},    {2, "YCase.lf;CA", 1}, {3, "YEmpl.lf;EM", 1},
    {4, "FSplit.lf;FS", 2},     {5, "Cdesc.lf;CD", 1}, {6, "YTable.lf;TB", 3},
    {7, "CaseAddr.lf;AD", 1},   {8, "TSC.lc;SC", 1},   {9, "Sysop.lc;SO", 0},
    {10, "Fee.lf;FE", 1},       {11, "Bill.lf;BI", 1}, {12, "HFee.lf", 1},
    {13, "HBill.lf", -1},       {14, "Cal.lf;DC", 2},  {15, "TrDesc.lf;TD", 1},
    {21, "Conflict.lc;CF", -1},
};

// A read treats a busy file like a locked record, so both are waited out.
bool IsRecordLock(RmStatus s) {
  return s == RmStatus::RecordLocked || s == RmStatus::FileLocked;
}
// An open waits on a file lock or an incompatible open mode; a record lock alone does not stop an
// open.
bool IsFileLock(RmStatus s) {
  return s == RmStatus::FileLocked || s == RmStatus::IncompatibleMode;
}

// "Btrieve status 12.\rThe MicroKernel cannot find the specified file"
std::string StatusLines(RmStatus s) {
  return "Btrieve status " + std::to_string(StatusNumber(s)) + ".\r" + StatusText(s);
}

// A key as a person reads it: its segments' values, text trimmed and numbers in decimal, one
// blank between them and within a text ("ORCHARD 1" for client and case).
std::string KeyText(const KeySpec& keySpec, const std::string& key) {
  std::string text;
  std::size_t at = 0;
  for (const KeySegment& s : keySpec.segments) {
    // Once `at` passes the key's end, later segments read as empty and drop out; substr also
    // clamps a segment that runs past the end.
    const std::string bytes = at < key.size() ? key.substr(at, s.length) : std::string();
    at += s.length;
    std::string value;
    switch (s.type) {
      case KeyType::Integer:
      case KeyType::Unsigned:
      case KeyType::AutoInc: {
        std::uint64_t n = 0;
        // Bytes are taken from last to first, so the first byte is least significant: bytes 02 01
        // give 258.
        for (std::size_t i = bytes.size(); i-- > 0;)
          n = (n << 8) | static_cast<unsigned char>(bytes[i]);
        value = std::to_string(n);
        break;
      }
      default:
        for (const char c : bytes) {
          // A NUL counts as a blank, so zero-padded and blank-padded text read alike; leading and
          // repeated blanks are dropped, so "  A  B\0\0" gives "A B".
          const bool blank = c == ' ' || c == '\0';
          if (blank && (value.empty() || value.back() == ' ')) continue;
          value += blank ? ' ' : c;
        }
        while (!value.empty() && value.back() == ' ') value.pop_back();
        break;
    }
    // A segment with no value adds no separator.
    if (value.empty()) continue;
    if (!text.empty()) text += ' ';
    text += value;
  }
  return text;
}

std::string OpenFailure(const std::string& name, const std::string& reason) {
  return "The file " + name + " could not be opened.\r\r" + reason;
}

// Bytes a raw buffer may take: the file's whole record.
std::size_t RecordSize(const TBtrFile::Handle& h) {
  // Raw reads use the record length from Stat, so a raw buffer can take any whole record of the
  // file.
  return static_cast<std::size_t>(h.recordLength);
}

// Any other mode gives no operation, which Keyed turns into InvalidOperation and so into the
// locate error.
std::optional<GetOp> KeyedOp(int mode) {
  switch (mode) {
    case 0:
      return GetOp::Equal;
    case 1:
      return GetOp::Greater;
    case 2:
      return GetOp::Less;
    case 3:
      return GetOp::GreaterOrEqual;
    case 4:
      return GetOp::LessOrEqual;
    default:
      return std::nullopt;
  }
}

}  // namespace

// slots_ is sized once to kSlots, so an index checked against kSlots always names an existing
// slot.
DirectAccess::DirectAccess(DosFs& fs, Clock& clock, Ui& ui, DateFormats formats)
    : fs_(fs), clock_(clock), ui_(ui), formats_(std::move(formats)), slots_(kSlots) {}

DirectAccess::~DirectAccess() {
  ReleaseAllFiles();
}

bool DirectAccess::LoadRecordManager(std::string* failureText) {
  // The engine is linked in; only a simulated start-up result can keep it from running.
  if (startResult_ == kStarted || startResult_ == kAlreadyStarted) {
    loaded_ = true;
    return true;
  }
  if (failureText != nullptr) *failureText = StatusText(startResult_);
  return false;
}

void DirectAccess::OpenFile(int n, const std::string& name, OpenMode mode) {
  // Going on without the record manager would only fail at the first read; say so here.
  if (!loaded_ && !LoadRecordManager()) throw AbortError(kNotLoaded);
  if (n < 0 || n >= kSlots) throw AbortError(kBadFileNumber);
  TBtrFile& slot = slots_[static_cast<std::size_t>(n)];
  // A slot counts as in use while it holds a handle, whether or not its file is still open.
  if (slot.handle)
    throw AbortError("File already opened as number " + std::to_string(n) + ":\r" + slot.path);

  // "YClient.lf;CL" splits into path "YClient.lf" and code "CL"; without a semicolon, npos makes
  // the whole name the path and no description is built.
  const std::size_t semicolon = name.find(';');
  const std::string path = name.substr(0, semicolon);
  std::unique_ptr<TMFFileStructure> description;
  if (semicolon != std::string::npos) {
    const std::string code = name.substr(semicolon + 1);
    description = MakeDescription(code, useFieldCatalogue_, clock_, formats_);
    // An unknown code and a known code unavailable in the current catalogue mode get separate
    // messages.
    if (!description) {
      if (!IsDescriptionCode(code))
        throw AbortError(OpenFailure(name, "\"" + code + "\" is not a record description code."));
      throw AbortError(OpenFailure(
          name,
          "The record description " + code + " is not available " +
              (useFieldCatalogue_ ? "in the field catalogue." : "without the field catalogue.")));
    }
  }

  const std::optional<std::string> hostPath = fs_.ToDataFile(path);
  auto handle = std::make_unique<TBtrFile::Handle>();
  // A drive that is not mapped (or a UNC path) leads to no file at all.
  auto attempt = [&] {
    return hostPath ? handle->file.Open(*hostPath, mode) : RmStatus::FileNotFound;
  };
  RmStatus st = attempt();
  // Only file-lock statuses are retried; any other status falls through to the error below. If the
  // user answers No, the lock status itself is reported as the open failure.
  if (IsFileLock(st))
    st = WaitOutLock(st, attempt, IsFileLock,
                     "File:  " + name + "\r\rA file lock was encountered.  Retry?");
  FileStat stat;
  // Stat runs only after a successful open; it supplies the record length and key count used by
  // SetKeyNumber and the raw reads.
  if (st == RmStatus::Success) st = handle->file.Stat(stat);
  // The handle moves into the slot only at the end, so every throw above leaves the slot free.
  if (st != RmStatus::Success) throw AbortError(OpenFailure(name, StatusLines(st) + "."));

  handle->recordLength = stat.fileSpec.recordLength;
  handle->keyCount = static_cast<int>(stat.fileSpec.keys.size());
  if (description) {
    // For example, a description buffer of 200 bytes over a file of 210-byte records raises here
    // rather than letting reads cut records short.
    const std::size_t expected = description->TakeRecord().size();
    if (expected != static_cast<std::size_t>(handle->recordLength))
      throw AbortError(OpenFailure(name, "Its records are " + std::to_string(handle->recordLength) +
                                             " bytes long; the record description expects " +
                                             std::to_string(expected) + "."));
    // Lets ReadNextInto and ReadByKeyInto find the slot from the description alone.
    description->SetFileNumber(n);
  }
  // The current settings are applied so that a file opened after HoldReads or CacheReads follows
  // them too.
  handle->file.HoldReads(holdReads_);
  handle->file.CacheReads(cacheReads_);
  handle->path = path;
  slot.handle = std::move(handle);
  slot.path = path;
  // The pointer is taken before the move below, which empties `description`; ownership then passes
  // to descriptions_.
  slot.description = description.get();
  if (description) descriptions_.push_back(std::move(description));
}

void DirectAccess::CloseFile(int n) {
  // A free, closed or out-of-range slot returns quietly, since IsFileOpen checks the range.
  if (!IsFileOpen(n)) return;
  TBtrFile& slot = slots_[static_cast<std::size_t>(n)];
  // On a failed close the throw leaves the slot with its handle and path.
  const RmStatus st = slot.handle->file.Close();
  if (st != RmStatus::Success)
    throw AbortError("The file " + slot.path + " could not be closed.\r\r" + StatusLines(st));
  slot.path.clear();
  slot.handle.reset();
}

void DirectAccess::HoldReads(bool on) {
  holdReads_ = on;
  for (TBtrFile& slot : slots_)
    if (slot.handle) slot.handle->file.HoldReads(on);
}

void DirectAccess::CacheReads(bool on) {
  cacheReads_ = on;
  for (TBtrFile& slot : slots_)
    if (slot.handle) slot.handle->file.CacheReads(on);
}

bool DirectAccess::IsFileOpen(int n) const {
  if (n < 0 || n >= kSlots) return false;
  const TBtrFile& slot = slots_[static_cast<std::size_t>(n)];
  return slot.handle && slot.handle->file.IsOpen();
}

void DirectAccess::SetKeyNumber(int n, int k) {
  // keyCount comes from Stat: a file with three keys accepts 0 to 2.
  TBtrFile::Handle& h = InUse(n);
  if (k < 0 || k >= h.keyCount)
    throw AbortError("Unable to set an index for file #" + std::to_string(n) + ".\r\r" +
                     StatusLines(RmStatus::InvalidKeyNumber));
  h.keyNumber = k;
}

TBtrFile::Handle& DirectAccess::InUse(int n) {
  // The loaded check comes first, so an unloaded record manager is reported before a bad file
  // number.
  if (!loaded_) throw AbortError(kNotLoaded);
  if (n < 0 || n >= kSlots || !slots_[static_cast<std::size_t>(n)].handle)
    throw AbortError(kBadFileNumber);
  return *slots_[static_cast<std::size_t>(n)].handle;
}

TBtrFile::Handle& DirectAccess::Checked(int n, const void* buffer) {
  TBtrFile::Handle& h = InUse(n);
  if (buffer == nullptr) throw AbortError(kBadBuffer);
  return h;
}

RmStatus DirectAccess::Fetch(TBtrFile::Handle& h, GetOp op, std::string& record,
                             std::size_t bufferLength) {
  // A record another program has locked for a change reads as locked (84) and is waited for
  // rather than read before the change.
  std::string key = h.keyBuffer;
  // The read works on a copy of the key buffer, so a failed read leaves the position's key
  // untouched. On success the returned key is padded back to the fixed 255 bytes.
  const RmStatus st = h.file.Get(op, h.keyNumber, key, record, bufferLength, RecordLock::Test);
  if (st == RmStatus::Success) {
    key.resize(TBtrFile::kKeyBufferSize, '\0');
    h.keyBuffer = std::move(key);
  } else if (st == RmStatus::RecordLocked) {
    // Kept so the lock question and error can name the locked record.
    h.lockedKey = std::move(key);
  } else if (st == RmStatus::FileLocked) {
    h.lockedKey.clear();  // a busy file: no record of it is known to be locked
  }
  return st;
}

RmStatus DirectAccess::FetchWaiting(TBtrFile::Handle& h, GetOp op, std::string& record,
                                    std::size_t bufferLength) {
  RmStatus st = Fetch(h, op, record, bufferLength);
  // Non-lock statuses go back unchanged; Scan and Keyed decide which of them are errors.
  if (!IsRecordLock(st)) return st;
  // The key is shown only when the current key number lies within the file's key definitions;
  // otherwise the message names just the file.
  const auto named = [&h] {
    const std::vector<KeySpec>& keys = h.file.Definition().keys;
    const std::size_t k = static_cast<std::size_t>(h.keyNumber);
    const std::string key = k < keys.size() ? KeyText(keys[k], h.lockedKey) : std::string();
    return "File:  " + h.path + (key.empty() ? std::string() : "\rRecord:  " + key);
  };
  // The question names the record found locked first; the key cannot change while it waits.
  st = WaitOutLock(
      st, [&] { return Fetch(h, op, record, bufferLength); }, IsRecordLock,
      named() + "\r\rA record lock was encountered.  Retry?");
  // Still locked here means the user answered No.
  if (IsRecordLock(st)) throw AbortError(std::string(kRecordLock) + "\r\r" + named());
  return st;
}

RmStatus DirectAccess::WaitOutLock(RmStatus status, const std::function<RmStatus()>& attempt,
                                   bool (*isLock)(RmStatus), const std::string& question) {
  // Whoever holds the lock may itself be waiting to commit behind this program's held reads.
  if (isLock(status)) DataFile::EndEveryReadStretch();
  // With a 3000 ms wait and 10 ms pauses, about 300 tries pass before the first question; each Yes
  // starts another full period.
  std::uint64_t deadline = clock_.TickCount() + kLockWaitMs;
  while (isLock(status)) {
    if (clock_.TickCount() >= deadline) {
      // No returns the lock status unchanged; the caller chooses what to raise.
      if (!ui_.Confirm(question)) return status;
      deadline = clock_.TickCount() + kLockWaitMs;
    }
    clock_.Sleep(kLockRetryPauseMs);
    status = attempt();
  }
  return status;
}

RmStatus DirectAccess::Scan(TBtrFile::Handle& h, GetOp op, std::string& record,
                            std::size_t bufferLength) {
  const RmStatus st = FetchWaiting(h, op, record, bufferLength);
  // EndOfFile is the normal end of a scan and is returned, not raised.
  if (st != RmStatus::Success && st != RmStatus::EndOfFile)
    throw AbortError("A record could not be read from the file.\r\r" + StatusLines(st));
  return st;
}

RmStatus DirectAccess::Keyed(TBtrFile::Handle& h, std::string_view key, int mode,
                             std::string& record, std::size_t bufferLength) {
  // A key longer than 255 bytes is cut; a shorter one is NUL-padded so the buffer always holds 255
  // bytes.
  const std::size_t length = std::min(key.size(), TBtrFile::kKeyBufferSize);
  h.keyBuffer.assign(key.substr(0, length));
  h.keyBuffer.resize(TBtrFile::kKeyBufferSize, '\0');
  const std::optional<GetOp> op = KeyedOp(mode);
  // A keyed read waits out a lock too: a locked record is there, not "not found".
  const RmStatus st = op ? FetchWaiting(h, *op, record, bufferLength) : RmStatus::InvalidOperation;
  // KeyNotFound and EndOfFile are ordinary misses and come back as statuses.
  if (st != RmStatus::Success && st != RmStatus::KeyNotFound && st != RmStatus::EndOfFile)
    throw AbortError("A record could not be located in the file.\r\r" + StatusLines(st));
  return st;
}

void DirectAccess::ScanRaw(int n, GetOp op, std::string* buffer, bool& endOfFile) {
  TBtrFile::Handle& h = Checked(n, buffer);
  std::string record;
  const RmStatus st = Scan(h, op, record, RecordSize(h));
  // On end of file *buffer keeps its earlier contents.
  endOfFile = st == RmStatus::EndOfFile;
  if (st == RmStatus::Success) *buffer = std::move(record);
}

void DirectAccess::GetFirstRecord(int n, std::string* buffer, bool& endOfFile) {
  ScanRaw(n, GetOp::First, buffer, endOfFile);
}

void DirectAccess::GetNextRecord(int n, std::string* buffer, bool& endOfFile) {
  ScanRaw(n, GetOp::Next, buffer, endOfFile);
}

bool DirectAccess::GetEqualRecord(int n, std::string_view key, std::string* buffer) {
  bool endOfFile = false;
  // Equal mode; the end-of-file flag is not passed on to the caller.
  return GetRecordByKey(n, key, buffer, endOfFile, 0);
}

bool DirectAccess::GetRecordByKey(int n, std::string_view key, std::string* buffer, bool& endOfFile,
                                  int mode) {
  TBtrFile::Handle& h = Checked(n, buffer);
  std::string record;
  const RmStatus st = Keyed(h, key, mode, record, RecordSize(h));
  endOfFile = st == RmStatus::EndOfFile;
  // False also on end of file, which the caller can tell apart through endOfFile.
  if (st != RmStatus::Success) return false;
  *buffer = std::move(record);
  return true;
}

void DirectAccess::ReadNextInto(TMFFileStructure& d) {
  TBtrFile::Handle& h = Checked(d.FileNumber(), &d);
  std::string record;
  // The read is bounded by the description's buffer; OpenFile has already made that equal to the
  // file's record length when the description was attached.
  const RmStatus st = Scan(h, GetOp::Next, record, d.TakeRecord().size());
  // The flag is set on every call, so a successful read clears an earlier end.
  d.EndFlag() = st == RmStatus::EndOfFile;
  if (st == RmStatus::Success) TakeInto(d, record);
}

bool DirectAccess::ReadByKeyInto(TMFFileStructure& d, std::string_view key, int mode) {
  TBtrFile::Handle& h = Checked(d.FileNumber(), &d);
  std::string record;
  const RmStatus st = Keyed(h, key, mode, record, d.TakeRecord().size());
  d.EndFlag() = st == RmStatus::EndOfFile;
  if (st != RmStatus::Success) return false;
  TakeInto(d, record);
  return true;
}

void DirectAccess::TakeInto(TMFFileStructure& d, const std::string& record) {
  // The record manager refuses a record longer than the buffer (22), so it fits.
  d.TakeRecord().replace(0, record.size(), record);
  if (d.AutoSplit()) d.SplitRecord();
}

bool DirectAccess::OpenStandardFile(int n) {
  const StandardFile* file = nullptr;
  for (const StandardFile& f : kStandardFiles)
    if (f.number == n && f.defaultKey >= 0) file = &f;
  if (file == nullptr) return false;
  // An open file returns true without its key being reset to the default.
  if (IsFileOpen(n)) return true;
  try {
    // File 12 always gets the code ";HF", since its table entry has none.
    OpenFile(n, dataPath_ + "\\" + file->name + (n == kHistoryFeeFile ? ";HF" : ""));
    SetKeyNumber(n, file->defaultKey);
    TMFFileStructure* d = Description(n);
    // `d` exists only when the name carried a code; files 5 and 9 keep auto-split off.
    if (d != nullptr && n != 5 && n != 9) d->SetAutoSplit(true);
  } catch (const AbortError&) {
    // Closes a half-opened slot; its own failure is swallowed so the user sees one message.
    try {
      CloseFile(n);
    } catch (const AbortError&) {
    }
    ui_.Error(std::string("Unable to open ") + file->name +
              ".\r\rYou will not be able to perform this operation at this time." + kContactLine);
    throw ProgramEndRequested();
  }
  return true;
}

void DirectAccess::ReleaseAllFiles() {
  // Unlike CloseFile, no close status is checked here. Slot pointers are cleared before
  // descriptions_ frees the descriptions they point to.
  for (TBtrFile& slot : slots_) {
    slot.handle.reset();
    slot.path.clear();
    slot.description = nullptr;
  }
  descriptions_.clear();
  // Cleared so the next OpenFile starts the record manager again.
  loaded_ = false;
}

TMFFileStructure* DirectAccess::Description(int n) const {
  if (n < 0 || n >= kSlots) return nullptr;
  return slots_[static_cast<std::size_t>(n)].description;
}

const std::string& DirectAccess::FilePath(int n) const {
  // A static empty string keeps the returned reference valid for out-of-range numbers.
  static const std::string kNone;
  if (n < 0 || n >= kSlots) return kNone;
  return slots_[static_cast<std::size_t>(n)].path;
}

}  // namespace upfold

/*
 * Keeps the register of imported transactions under <DataPath>\Upfold: a keyed data file of
 * 128-byte records, one entry per posted transaction. With it a later run can tell which remote
 * transactions were already imported, and an undo or a rolled-back host batch can drop its
 * entries. TransactionReader hashes a remote record into an identity. Note queues encoded entries;
 * Commit writes them at once, while CommitBehind hands them to a background thread whose result
 * Written returns. Nearly every method calls Settle first, so the file is used by one thread at a
 * time.
 */
#include "import/ImportRegister.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string_view>
#include <utility>

#include "data/BatchFileNames.h"
#include "data/FixedText.h"
#include "data/Layout.h"
#include "data/RecordField.h"
#include "data/Table.h"
#include "data/TableKey.h"
#include "data/Ui.h"
#include "platform/DosFs.h"
#include "platform/FileDigest.h"
#include "platform/TextEncoding.h"
#include "recman/DataFile.h"

namespace upfold {

namespace {

// Record layout: bytes 0-3 hold the auto-increment key, then come the identity and the run, then
// the remote workstation and sequence at 44 (the 10-byte look-up key), then the transaction
// fields, host workstation, host file id, host auto value and host sequence, which ends at byte
// 121. The rest stays blank.
constexpr int kRecordLength = 128;
constexpr int kIdentityAt = 4, kIdentityLength = 32;
constexpr int kRunAt = 36, kRunLength = 8;
constexpr int kRemoteWsAt = 44;
constexpr int kSequenceAt = 46;
constexpr int kTransDateAt = 54;
constexpr int kClientAt = 60;
constexpr int kCaseAt = 67;
constexpr int kEmployeeAt = 74;
constexpr int kTypeAt = 78;
constexpr int kWorkingDateAt = 79;
constexpr int kHostWsAt = 85;
constexpr int kHostIdAt = 87, kHostIdLength = 16;
constexpr int kHostAutoAt = 103, kHostAutoLength = 10;
constexpr int kHostSeqAt = 113;

// Key numbers: 0 is the auto-increment key (entries in the order they were written), 1 the look-up
// key, 2 the run.
constexpr int kLookupKey = 1;
constexpr int kRunKey = 2;

FileSpec RegisterSpec() {
  const auto text = [](int at, int length) {
    return KeySegment{static_cast<std::uint16_t>(at), static_cast<std::uint16_t>(length),
                      KeyType::String, false};
  };
  FileSpec fileSpec;
  fileSpec.recordLength = kRecordLength;
  // Open compares a file's definition with this spec, so any change here makes an existing
  // register fail to open with NotADataFile.
  fileSpec.keys.push_back({{{0, 4, KeyType::AutoInc, false}}, false});
  // The remote workstation and sequence number lead the look-up, not the hash: a duplicate
  // check reads a batch's numbers along it in one pass. The run posts in client order, so a
  // group's entries still land all over this key: each dirties a page of its index.
  fileSpec.keys.push_back({{text(kRemoteWsAt, 2 + 8)}, true});
  fileSpec.keys.push_back({{text(kRunAt, kRunLength)}, true});
  return fileSpec;
}

std::string RunField(std::uint64_t run) {
  // Runs are right-justified in 8 characters, so every place that seeks a run (OfRun, the Forget
  // methods, Renumber) builds the same key text.
  return RightJust(std::to_string(run), kRunLength);
}

std::string AutoField(std::uint64_t value) {
  char digits[kHostAutoLength + 1];
  // Zero-padded to 10 digits: 42 gives "0000000042", which Decode reads back with strtoull.
  std::snprintf(digits, sizeof digits, "%010llu", static_cast<unsigned long long>(value));
  return digits;
}

std::string Encode(const RegisterEntry& e) {
  std::string r(kRecordLength, ' ');
  r.replace(0, 4, 4, '\0');  // a new auto-increment value
  // Each field cut to its width; the rest stays blank.
  const auto put = [&r](int at, int length, std::string_view text) {
    // Writes at most length bytes from the left: "ABCDEFGHI" put into a 7-byte field keeps
    // "ABCDEFG".
    r.replace(at, std::min<std::size_t>(text.size(), length), text.substr(0, length));
  };
  const auto putRight = [&r](int at, int length, std::string_view text) {
    text = text.substr(0, length);
    // Right-aligns the text: a 3-character sequence goes into an 8-byte field at 46 + 8 - 3 = 51,
    // leaving bytes 46-50 blank.
    r.replace(at + length - text.size(), text.size(), text);
  };
  put(kIdentityAt, kIdentityLength, e.identity);
  put(kRunAt, kRunLength, RunField(e.run));
  put(kRemoteWsAt, 2, TrimmedView(e.remoteWs));
  // Upper-cased so the stored look-up key matches the keys KnownSequences and Find build from a
  // workstation in any case.
  for (int i = kRemoteWsAt; i < kRemoteWsAt + 2; ++i) r[i] = UpperAscii(r[i]);
  putRight(kSequenceAt, 8, TrimmedView(e.sequence));
  put(kTransDateAt, 6, e.transDate);
  put(kClientAt, 7, e.client);
  put(kCaseAt, 7, e.caseSuffix);
  put(kEmployeeAt, 4, e.employee);
  put(kTypeAt, 1, e.type);
  put(kWorkingDateAt, 6, e.workingDate);
  put(kHostWsAt, 2, e.hostWs);
  put(kHostIdAt, kHostIdLength, e.hostId);
  put(kHostAutoAt, kHostAutoLength, AutoField(e.hostAuto));
  put(kHostSeqAt, 8, e.hostSeq);
  return r;
}

RegisterEntry Decode(const std::string& r) {
  RegisterEntry e;
  const auto text = [&r](int at, int length) { return r.substr(at, length); };
  // The identity and host id lose their trailing blanks so they compare equal to computed values;
  // the other text fields keep their padding.
  e.identity = TrimRight(text(kIdentityAt, kIdentityLength));
  // A run or host auto field without digits decodes as 0.
  e.run = std::strtoull(Trim(text(kRunAt, kRunLength)).c_str(), nullptr, 10);
  e.remoteWs = text(kRemoteWsAt, 2);
  e.sequence = text(kSequenceAt, 8);
  e.transDate = text(kTransDateAt, 6);
  e.client = text(kClientAt, 7);
  e.caseSuffix = text(kCaseAt, 7);
  e.employee = text(kEmployeeAt, 4);
  e.type = text(kTypeAt, 1);
  e.workingDate = text(kWorkingDateAt, 6);
  e.hostWs = text(kHostWsAt, 2);
  e.hostId = TrimRight(text(kHostIdAt, kHostIdLength));
  e.hostAuto = std::strtoull(text(kHostAutoAt, kHostAutoLength).c_str(), nullptr, 10);
  e.hostSeq = text(kHostSeqAt, 8);
  return e;
}

void Say(std::string* error, RmStatus status) {
  if (error) *error = StatusText(status);
}

}  // namespace

RegisterEntry TransactionReader::Entry(const Table& remote, std::string_view remoteWs) {
  // Text fields trimmed and numbers as the tables read them, so that a batch exported again
  // with other padding or a packed zero of another sign still matches.
  static constexpr std::string_view kFields[kFieldCount] = {
      "SequenceNumber", "StringTransDate", "ClientCode",   "CaseSuffix",    "EmployeeCode",
      "Type",           "ActualHours",     "ActualAmount", "BillableHours", "BillableAmount"};
  const Layout* layout = remote.GetLayout();
  // Field definitions are looked up once per layout, so a reader reused over records of one table
  // skips the lookups. Date fields and names the layout lacks stay null and are read through
  // AsString.
  if (layout != layout_) {
    layout_ = layout;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
      const FieldDef* def = layout ? layout->Field(kFields[i]) : nullptr;
      fields_[i] = def && def->type != FieldType::Date ? def : nullptr;
    }
  }
  const std::string& record = remote.Record();
  const auto value = [&](std::size_t i) -> std::string {
    const FieldDef* def = fields_[i];
    // Raw bytes are used only when the field lies inside the record. A field past the record's
    // end, or a number that cannot be read, falls back to AsString.
    if (def && static_cast<std::size_t>(def->offset + def->length) <= record.size()) {
      if (def->type == FieldType::Text) return std::string(FieldBytes(record, *def));
      if (const std::optional<double> number = ReadFieldNumber(record, *def))
        return PlainNumberText(*number);
    }
    return remote.AsString(kFields[i]);
  };
  RegisterEntry e;
  std::string* const texts[] = {&e.sequence,   &e.transDate, &e.client,
                                &e.caseSuffix, &e.employee,  &e.type};
  // Each value is trimmed, upper-cased and preceded by 0x1f, so field boundaries stay distinct.
  // Workstation " ab" with sequence "  12" begins "AB\x1f12\x1f...". The first six values go into
  // the entry untrimmed.
  canonical_ = UpperAscii(TrimmedView(remoteWs));
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    std::string text = value(i);
    canonical_ += '\x1f';
    const std::size_t at = canonical_.size();
    canonical_ += TrimmedView(text);
    for (std::size_t c = at; c < canonical_.size(); ++c) canonical_[c] = UpperAscii(canonical_[c]);
    if (i < std::size(texts)) *texts[i] = std::move(text);
  }
  // The first 32 hex characters of the SHA-256 fill the identity field exactly.
  e.identity = Sha256Hex(canonical_).substr(0, kIdentityLength);
  e.remoteWs = remoteWs;
  return e;
}

std::string TransactionIdentity(const Table& remote, const std::string& remoteWs) {
  // A fresh reader is made for each call, so the layout lookups are never reused.
  return TransactionReader().Entry(remote, remoteWs).identity;
}

std::string RemoteWsOf(const std::string& batchName) {
  // Takes characters 4 and 5 of the name's part before the first dot: "ABCDxy12.s" gives "xy". A
  // stem of four characters or fewer gives an empty text; a stem of five gives one character.
  const std::string stem = batchName.substr(0, batchName.find('.'));
  return stem.size() > 4 ? stem.substr(4, 2) : std::string();
}

std::string HostFileId(const DosFs& fs, const std::string& dosPath, HostIo& io) {
  const std::optional<std::string> host = fs.ToHost(dosPath);
  std::string identity;
  // A host file gets the identity from io. A database file is identified by its table's device,
  // inode and modification time. Either identity is hashed to 16 hex characters; when neither is
  // found the result is empty, which Reconcile treats as nothing to do.
  if (host) {
    identity = io.FileIdentity(*host);
  } else if (const std::optional<FileStamp> stamp = fs.Stamp(dosPath)) {
    // A data file of a database drive: its table, which a rename keeps.
    identity = "db:" + std::to_string(stamp->device) + ":" + std::to_string(stamp->inode) + ":" +
               std::to_string(stamp->modifiedNs);
  }
  return identity.empty() ? std::string() : Sha256Hex(identity).substr(0, kHostIdLength);
}

ImportRegister::ImportRegister(const DosFs& fs, std::string dataPath)
    : fs_(fs), dataPath_(std::move(dataPath)), file_(std::make_unique<DataFile>()) {}

ImportRegister::~ImportRegister() = default;

std::string ImportRegister::DosPath() const {
  return dataPath_ + "\\Upfold\\Register.dat";
}

std::string ImportRegister::OpenFailure(const std::string& error) const {
  return "Unable to open the register of imported transactions " + DosPath() + ".\r\r" + error +
         kContactLine;
}

std::string ImportRegister::ReadFailure(const std::string& error) const {
  return "Unable to read the register of imported transactions " + DosPath() + ".\r\r" + error +
         kContactLine;
}

bool ImportRegister::Exists() const {
  return file_->IsOpen() || fs_.FileExists(DosPath());
}

bool ImportRegister::Open(bool create, std::string* error) {
  Settle();
  if (file_->IsOpen()) return true;
  const std::optional<std::string> host = fs_.ToDataFile(DosPath());
  if (!host) {
    Say(error, RmStatus::InvalidFileName);
    return false;
  }
  if (!fs_.FileExists(DosPath())) {
    // A missing register without create returns true with the file closed; the reading methods
    // then find nothing.
    if (!create) return true;
    const std::string folder = dataPath_ + "\\Upfold";
    if (!fs_.DirectoryExists(folder) && !fs_.CreateDirectory(folder)) {
      Say(error, RmStatus::CreateError);
      return false;
    }
    const RmStatus made = DataFile::Create(*host, RegisterSpec());
    // FileExists is accepted because another program may have made the file between the check
    // above and Create.
    if (made != RmStatus::Success && made != RmStatus::FileExists) {
      Say(error, made);
      return false;
    }
  }
  const RmStatus opened = file_->Open(*host);
  if (opened != RmStatus::Success) {
    Say(error, opened);
    return false;
  }
  // On a definition mismatch the file is closed again, but Exists still reports true because the
  // file is on disk.
  if (file_->Definition() != RegisterSpec()) {
    static_cast<void>(file_->Close());  // the definition is the failure to report
    Say(error, RmStatus::NotADataFile);
    return false;
  }
  return true;
}

bool ImportRegister::KnownSequences(const std::string& remoteWs,
                                    const std::vector<std::string>& sequences,
                                    std::set<std::string>* known, std::string* error) {
  Settle();
  if (!file_->IsOpen() || sequences.empty()) return true;
  // The key is built exactly as Encode stores it (trimmed, upper-cased, fitted to 2, sequence
  // right-justified in 8), so "  12" and "12" find the same entries.
  const std::string ws = LeftFit(UpperAscii(Trim(remoteWs)), 2);
  std::vector<std::string> wanted;  // look-up keys, in key order
  wanted.reserve(sequences.size());
  for (const std::string& seq : sequences) wanted.push_back(ws + RightJust(Trim(seq), 8));
  // Sorted and without repeats, the wanted keys can all be met in one forward walk along the key.
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

  // Seek to the next wanted number, then read on along the key while the entries read still
  // meet wanted numbers, in chunks that grow as they do; where they run past, seek again.
  constexpr std::size_t kFirstChunk = 8, kLargestChunk = 512;
  std::vector<std::string> records;
  std::string key, record;
  std::size_t next = 0;
  RmStatus st = RmStatus::Success;
  const auto lookupKey = [](const std::string& r) {
    return std::string_view(r).substr(kRemoteWsAt, 2 + 8);
  };
  while (st == RmStatus::Success && next < wanted.size()) {
    key = wanted[next];
    st = file_->Get(GetOp::GreaterOrEqual, kLookupKey, key, record);
    records.assign(1, record);
    for (std::size_t chunk = kFirstChunk; st == RmStatus::Success;
         chunk = std::min(chunk * 2, kLargestChunk)) {
      for (const std::string& r : records) {
        const std::string_view found = lookupKey(r);
        while (next < wanted.size() && std::string_view(wanted[next]) < found) ++next;
        if (next == wanted.size()) break;
        // Stores the trimmed sequence without the workstation.
        if (std::string_view(wanted[next]) == found) known->insert(Trim(wanted[next].substr(2)));
      }
      // Done, or the entries read have run past the next wanted number: seek to it.
      if (next == wanted.size() || lookupKey(records.back()) < std::string_view(wanted[next]))
        break;
      // Each further read is twice as large as the one before, up to 512 entries: 8, 16, 32 and so
      // on.
      st = file_->GetMany(GetOp::Next, kLookupKey, chunk, records);
    }
  }
  // EndOfFile only means the key ran out, so it counts as success.
  if (st == RmStatus::Success || st == RmStatus::EndOfFile) return true;
  Say(error, st);
  return false;
}

std::vector<RegisterEntry> ImportRegister::Find(const std::string& remoteWs,
                                                const std::string& sequence,
                                                const std::string& identity, std::string* error) {
  Settle();
  std::vector<RegisterEntry> found;
  if (!file_->IsOpen()) return found;
  std::string key = LeftFit(UpperAscii(Trim(remoteWs)), 2) + RightJust(Trim(sequence), 8), record;
  RmStatus st = file_->GetEqual(kLookupKey, key, record);
  const std::string wanted = key;
  // GetNext overwrites key, so the walk ends at the first entry with a different look-up key; only
  // entries with the same identity are kept.
  while (st == RmStatus::Success && key == wanted) {
    RegisterEntry e = Decode(record);
    if (e.identity == identity) found.push_back(std::move(e));
    st = file_->GetNext(kLookupKey, key, record);
  }
  // On a read error, *error is set but the entries found so far are still returned.
  if (st != RmStatus::Success && st != RmStatus::KeyNotFound && st != RmStatus::EndOfFile)
    Say(error, st);
  return found;
}

std::vector<RegisterEntry> ImportRegister::OfRun(std::uint64_t run, std::string* error) {
  Settle();
  std::vector<RegisterEntry> found;
  if (!file_->IsOpen()) return found;
  std::string key = RunField(run), record;
  const std::string wanted = key;
  RmStatus st = file_->GetEqual(kRunKey, key, record);
  while (st == RmStatus::Success && key == wanted) {
    found.push_back(Decode(record));
    st = file_->GetNext(kRunKey, key, record);
  }
  if (st != RmStatus::Success && st != RmStatus::KeyNotFound && st != RmStatus::EndOfFile)
    Say(error, st);
  return found;
}

void ImportRegister::Note(const RegisterEntry& entry) {
  pending_.push_back(Encode(entry));
}

bool ImportRegister::Commit(std::string* error) {
  Settle();
  // pending_ is cleared on both outcomes. A failure rolls back the open transaction, but chunks
  // WriteEntries already committed stay written.
  const RmStatus st = WriteEntries(pending_);
  pending_.clear();
  if (st == RmStatus::Success) return true;
  Say(error, st);
  Rollback();
  return false;
}

bool ImportRegister::CommitBehind() {
  // With nothing pending, no thread is started and the result is false.
  if (pending_.empty()) return false;
  Settle();
  behind_ = std::move(pending_);
  pending_.clear();
  behindStatus_ = RmStatus::Success;
  // The thread alone touches behind_ and behindStatus_ until Settle joins it; Written reads the
  // status only after that join.
  writer_ = std::jthread([this] {
    try {
      behindStatus_ = WriteEntries(behind_);
    } catch (...) {  // out of memory: the group is not written
      behindStatus_ = RmStatus::IoError;
    }
    behind_.clear();
  });
  return true;
}

bool ImportRegister::Written(std::string* error) {
  Settle();
  // The status is exchanged back to Success, so a failure is reported once.
  const RmStatus st = std::exchange(behindStatus_, RmStatus::Success);
  if (st == RmStatus::Success) return true;
  Say(error, st);
  Rollback();
  return false;
}

void ImportRegister::Settle() {
  // Every method that touches file_ or the behind state calls this first, so the main thread never
  // uses the file while the writer does.
  if (writer_.joinable()) writer_.join();
}

RmStatus ImportRegister::WriteEntries(std::vector<std::string>& entries) {
  if (entries.empty()) return RmStatus::Success;
  // A run notes its entries all over the look-up key, group after group: the key's pages stay
  // in memory rather than be read again for each group.
  if (!widened_) file_->WidenCache();
  widened_ = true;
  // In look-up key order (a number noted twice keeps its order), so that each transaction
  // below writes a stretch of the key's index and the group writes each of its pages once.
  std::stable_sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
    return std::string_view(a).substr(kRemoteWsAt, 2 + 8) <
           std::string_view(b).substr(kRemoteWsAt, 2 + 8);
  });
  std::vector<std::string> chunk;
  std::vector<RmStatus> statuses;
  RmStatus st = RmStatus::Success;
  // Entries are written in chunks of kEntriesPerTransaction, each in its own transaction. The
  // first failure, whether of the transaction or of any single record's status, stops the loop.
  for (std::size_t from = 0; from < entries.size() && st == RmStatus::Success;
       from += kEntriesPerTransaction) {
    const auto begin = entries.begin() + static_cast<std::ptrdiff_t>(from);
    const auto end = entries.begin() + static_cast<std::ptrdiff_t>(
                                           std::min(from + kEntriesPerTransaction, entries.size()));
    chunk.assign(std::make_move_iterator(begin), std::make_move_iterator(end));
    st = file_->BeginTransaction();
    if (st == RmStatus::Success) st = file_->InsertMany(chunk, statuses);
    for (std::size_t i = 0; st == RmStatus::Success && i < statuses.size(); ++i) st = statuses[i];
    if (st == RmStatus::Success) st = file_->EndTransaction();
  }
  return st;
}

void ImportRegister::Rollback() {
  Settle();
  behindStatus_ = RmStatus::Success;
  pending_.clear();
  // An abort that fails leaves the transaction to end with the handle: nothing stays of it.
  if (file_->InTransaction()) static_cast<void>(file_->AbortTransaction());
}

// Re-seeks the key after each delete until KeyNotFound. When nothing matches, an empty transaction
// is begun and ended.
bool ImportRegister::Remove(int keyNumber, const std::string& keyValue, std::string* error) {
  Settle();
  if (!file_->IsOpen()) return true;
  RmStatus st = file_->BeginTransaction();
  std::string key, record;
  while (st == RmStatus::Success) {
    key = keyValue;
    st = file_->GetEqual(keyNumber, key, record);
    if (st != RmStatus::Success) break;
    st = file_->Delete();
  }
  if (st == RmStatus::KeyNotFound) st = file_->EndTransaction();
  if (st == RmStatus::Success) return true;
  Say(error, st);
  Rollback();
  return false;
}

bool ImportRegister::ForgetRun(std::uint64_t run, std::string* error) {
  Settle();
  return Remove(kRunKey, RunField(run), error);
}

bool ImportRegister::ForgetRunAbove(std::uint64_t run, const std::string& hostId,
                                    std::uint64_t hostHigh, std::string* error) {
  Settle();
  if (!file_->IsOpen()) return true;
  // The run's entries first, then each deleted by its id: a delete loses the key position.
  std::vector<RecordId> doomed;
  std::string key = RunField(run), record;
  RmStatus st = file_->GetEqual(kRunKey, key, record);
  // Each entry's key is compared with the run's text, so the walk stops at the first entry of
  // another run.
  while (st == RmStatus::Success && key == RunField(run)) {
    const RegisterEntry e = Decode(record);
    // Only entries of this host file whose host row lies above the host batch's last row,
    // hostHigh, are deleted.
    if (e.hostId == hostId && e.hostAuto > hostHigh) doomed.push_back(file_->CurrentRecord());
    st = file_->GetNext(kRunKey, key, record);
  }
  if (st == RmStatus::Success || st == RmStatus::KeyNotFound || st == RmStatus::EndOfFile)
    st = doomed.empty() ? RmStatus::Success : file_->BeginTransaction();
  for (std::size_t i = 0; st == RmStatus::Success && i < doomed.size(); ++i) {
    st = file_->GetDirect(doomed[i], kRunKey, key, record);
    if (st == RmStatus::Success) st = file_->Delete();
    // The transaction ends after the last successful delete.
    if (i + 1 == doomed.size() && st == RmStatus::Success) st = file_->EndTransaction();
  }
  if (st == RmStatus::Success) return true;
  Say(error, st);
  Rollback();
  return false;
}

bool ImportRegister::ForgetHostRows(const std::string& hostWs, const std::vector<HostRow>& rows,
                                    std::string* error) {
  Settle();
  if (!file_->IsOpen() || rows.empty()) return true;
  std::map<std::uint64_t, const HostRow*> byAuto;
  // When two rows share a host auto value, the later row is the one compared.
  for (const HostRow& row : rows) byAuto[row.hostAuto] = &row;
  // Oldest first, so that each row ends with its newest entry; then each deleted by its number.
  std::map<std::uint64_t, std::string> doomed;  // host row -> the entry's key 0
  std::vector<std::string> records;
  // Reads the whole file in key 0 order, 500 entries at a time.
  RmStatus st = file_->GetMany(GetOp::First, 0, 500, records);
  for (; st == RmStatus::Success; st = file_->GetMany(GetOp::Next, 0, 500, records)) {
    for (const std::string& r : records) {
      const RegisterEntry e = Decode(r);
      const auto row = byAuto.find(e.hostAuto);
      if (e.hostWs == LeftFit(hostWs, 2) && row != byAuto.end() &&
          Trim(e.hostSeq) == Trim(row->second->hostSeq) &&
          Trim(e.client) == Trim(row->second->client) &&
          Trim(e.caseSuffix) == Trim(row->second->caseSuffix))
        doomed[e.hostAuto] = r.substr(0, 4);
    }
  }
  // Any end of the scan other than EndOfFile is reported as an error.
  if (st == RmStatus::EndOfFile)
    st = doomed.empty() ? RmStatus::Success : file_->BeginTransaction();
  for (auto it = doomed.begin(); st == RmStatus::Success && it != doomed.end(); ++it) {
    std::string key = it->second, record;
    st = file_->GetEqual(0, key, record);
    if (st == RmStatus::Success) st = file_->Delete();
    if (std::next(it) == doomed.end() && st == RmStatus::Success) st = file_->EndTransaction();
  }
  if (st == RmStatus::Success) return true;
  Say(error, st);
  Rollback();
  return false;
}

bool ReconcileWithHostBatch(ImportRegister& reg, const DosFs& fs, const std::string& dataPath,
                            const std::string& wsid, bool rowsTakenBack, std::string* hostId,
                            std::string* error) {
  const std::string hostBatch = HostBatchPath(dataPath, wsid);
  *hostId = HostFileId(fs, hostBatch);
  DataFile trin;
  std::string key, record;
  std::uint64_t high = 0;
  const std::optional<std::string> host = fs.ToDataFile(hostBatch);
  if (host && trin.Open(*host) == RmStatus::Success &&
      trin.GetLast(0, key, record) == RmStatus::Success) {
    // The last row's key 0 is read as 4 little-endian bytes: 0x2a 0x01 0x00 0x00 gives 298. If the
    // batch does not open or has no rows, high stays 0.
    for (std::size_t i = 0; i < 4 && i < key.size(); ++i)
      high |= static_cast<std::uint64_t>(static_cast<unsigned char>(key[i])) << (8 * i);
  }
  static_cast<void>(trin.Close());  // read only: its reads are done
  return reg.Reconcile(wsid, *hostId, high, rowsTakenBack, error);
}

bool ImportRegister::Renumber(std::uint64_t from, std::uint64_t to, std::string* error) {
  Settle();
  // When from equals to, the call returns at once, since the loop re-seeks from after each update
  // and ends only when no entry of it is left.
  if (!file_->IsOpen() || from == to) return true;
  RmStatus st = file_->BeginTransaction();
  std::string key, record;
  while (st == RmStatus::Success) {
    key = RunField(from);
    st = file_->GetEqual(kRunKey, key, record);
    if (st != RmStatus::Success) break;
    // Rewriting the run field moves the entry out of the from key, so the next GetEqual finds the
    // following one.
    record.replace(kRunAt, kRunLength, RunField(to));
    st = file_->Update(record);
  }
  if (st == RmStatus::KeyNotFound) st = file_->EndTransaction();
  if (st == RmStatus::Success) return true;
  Say(error, st);
  Rollback();
  return false;
}

bool ImportRegister::Reconcile(const std::string& hostWs, const std::string& hostId,
                               std::uint64_t hostHigh, bool rowsTakenBack, std::string* error) {
  Settle();
  // Nothing is done when the register is closed, the host file has no id, or the host batch is
  // empty and no rows were taken back.
  if (!file_->IsOpen() || hostId.empty() || (hostHigh == 0 && !rowsTakenBack)) return true;
  // Newest first: the entries a rollback left behind are the workstation's latest. Its first
  // entry at or below the host batch's last row, or of an earlier host batch, ends the walk.
  RmStatus st = file_->BeginTransaction();
  std::string key, record;
  // Walks backward from the newest entry by key 0.
  if (st == RmStatus::Success) st = file_->GetLast(0, key, record);
  while (st == RmStatus::Success) {
    const RegisterEntry e = Decode(record);
    if (e.hostWs == LeftFit(hostWs, 2)) {
      // The walk stops at the first entry of this workstation that belongs to another host file or
      // lies at or below the host batch's last row.
      if (e.hostId != hostId || e.hostAuto <= hostHigh) break;
      if ((st = file_->Delete()) != RmStatus::Success) break;
      // A delete loses the key position, so the walk starts again from the newest entry.
      st = file_->GetLast(0, key, record);
      continue;
    }
    // Entries of other workstations are passed over.
    st = file_->GetPrevious(0, key, record);
  }
  // EndOfFile means the walk reached the oldest entry; like a stop at a kept entry, it commits the
  // deletes.
  if (st == RmStatus::Success || st == RmStatus::EndOfFile) st = file_->EndTransaction();
  if (st == RmStatus::Success) return true;
  Say(error, st);
  Rollback();
  return false;
}

}  // namespace upfold

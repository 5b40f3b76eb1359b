#include "recman/DataFile.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "recman/DataFileCopy.h"
#include "recman/KeptReads.h"
#include "recman/KeyCodec.h"
#include "recman/Storage.h"

namespace upfold {

namespace {

// DosFs copies data files between stores through the record manager.
[[maybe_unused]] const bool kCopierSet = (DosFs::SetDataFileCopier(&CopyDataFileForDosFs), true);

const FileSpec kNoSpec{};
const std::string kNoPath;

constexpr bool Ok(RmStatus s) {
  return s == RmStatus::Success;
}

RmStatus CheckRecordSize(const std::string& record, std::size_t recordLength) {
  if (record.size() < recordLength) return RmStatus::DataBufferTooShort;
  if (record.size() > recordLength) return RmStatus::InvalidRecordLength;
  return RmStatus::Success;
}

// The seek of a Get that starts from the caller's key.
Seek KeyedSeek(GetOp op) {
  switch (op) {
    case GetOp::Greater:
      return Seek::Greater;
    case GetOp::GreaterOrEqual:
      return Seek::GreaterOrEqual;
    case GetOp::Less:
      return Seek::Less;
    case GetOp::LessOrEqual:
      return Seek::LessOrEqual;
    default:
      return Seek::Equal;
  }
}

}  // namespace

struct DataFile::Impl {
  // Where Get Next/Previous go on from: a key path and a place on it.
  struct Position {
    bool valid = false;
    int key = 0;
    std::string encodedKey;
    RecordId id = 0;
  };

  std::string path;
  OpenMode mode = OpenMode::Normal;
  FileSpec fileSpec;
  std::unique_ptr<Storage> table;  // the open file's store; none while closed

  Position position;
  int currentKey = 0;
  bool hasCurrent = false;  // position.id names a record that Update/Delete may act on
  RecordId lockedId = 0;
  bool inTransaction = false;
  bool holdReads = false;
  bool inStretch = false;  // a read transaction of held reads is open
  // Per key, the highest auto-increment value while the handle's transaction lasts: nobody
  // else can insert meanwhile, so Insert need not look it up each time. Empty otherwise.
  std::vector<std::optional<std::uint64_t>> highest;
  // This thread's handles with a stretch under way, so that all can let go before it waits.
  static thread_local std::vector<Impl*> stretches;

  // What the handle keeps of its reads (CacheReads); none while it keeps nothing.
  std::optional<KeptReads> kept;

  ~Impl() { Reset(); }  // also takes the handle off the thread's list of stretches

  bool IsOpen() const { return table != nullptr; }

  void ReleaseLock() {
    if (lockedId != 0) table->UnlockRecord(lockedId);
    lockedId = 0;
  }

  void EndStretch() {
    if (!inStretch) return;
    if (table) table->EndRead();
    inStretch = false;
    std::erase(stretches, this);
  }

  // Called before a Get: begins a stretch when reads are held and none is under way.
  RmStatus ReadInStretch() {
    if (!holdReads || inStretch || inTransaction) return RmStatus::Success;
    if (RmStatus st = table->BeginRead(); !Ok(st)) return st;
    inStretch = true;
    stretches.push_back(this);
    if (kept) kept->StretchBegun(*table);
    return RmStatus::Success;
  }

  void ForgetKept() {
    if (kept) kept->Forget();
  }

  // The store's Find, answered from the kept reads within a stretch.
  RmStatus Find(int key, Seek seek, std::string_view encodedKey, RecordId id, FoundRecord& out) {
    if (kept && inStretch) return kept->Find(*table, key, seek, encodedKey, id, out);
    return table->Find(key, seek, encodedKey, id, out);
  }

  void Reset() {
    EndStretch();
    holdReads = false;
    kept.reset();
    highest.clear();
    // Closing before End drops the transaction.
    if (inTransaction && table) table->Rollback();
    inTransaction = false;
    table.reset();
    path.clear();
    fileSpec = {};
    position = {};
    currentKey = 0;
    hasCurrent = false;
    lockedId = 0;
  }

  std::vector<std::string> EncodeKeys(const std::string& record) const {
    std::vector<std::string> keys;
    keys.reserve(fileSpec.keys.size());
    for (const KeySpec& key : fileSpec.keys)
      keys.push_back(keycodec::Encode(key, keycodec::Extract(key, record)));
    return keys;
  }

  bool IsKey(int key) const {
    return key >= 0 && static_cast<std::size_t>(key) < fileSpec.keys.size();
  }

  // SQLite rolls a transaction back by itself after some failures; what follows must not be
  // written outside it.
  bool TransactionLost() const { return inTransaction && !table->InTransaction(); }

  // Within a transaction, forgets the highest values after a change that may lower them.
  void ForgetHighest() {
    if (inTransaction) highest.assign(fileSpec.keys.size(), std::nullopt);
  }
  // Within a transaction, the highest values after an inserted record.
  void NoteHighest(const std::string& record) {
    for (std::size_t k = 0; k < highest.size(); ++k) {
      const KeySegment* seg = keycodec::AutoIncSegment(fileSpec.keys[k]);
      if (seg != nullptr && highest[k])
        highest[k] = std::max(*highest[k], keycodec::ReadUnsigned(record, *seg));
    }
  }

  // The highest value of an AutoInc key: kept while the handle's transaction lasts.
  RmStatus HighestOf(std::size_t key, std::uint64_t& top) {
    if (key < highest.size() && highest[key]) {
      top = *highest[key];
      return RmStatus::Success;
    }
    std::string encoded;
    if (RmStatus st = table->Highest(static_cast<int>(key), encoded); !Ok(st)) return st;
    top = keycodec::DecodeUnsigned(encoded);
    if (key < highest.size()) highest[key] = top;
    return RmStatus::Success;
  }

  void MakeCurrent(int key, std::string encodedKey, RecordId id) {
    position = {true, key, std::move(encodedKey), id};
    currentKey = key;
    hasCurrent = true;
  }

  // Ends a successful Get: takes the lock asked for, hands over the record and its key and
  // makes it current. whenGone: the status when the record vanished before it was locked.
  RmStatus Deliver(int key, FoundRecord& found, RecordLock lock, RmStatus whenGone,
                   std::string& keyOut, std::string& record) {
    const RecordId id = found.id;
    if (lock == RecordLock::Test) {
      if (RmStatus st = table->TestRecord(id); !Ok(st)) {
        EndStretch();  // as below
        // The waiting caller may name the record; it does not become current.
        keyOut = keycodec::Extract(fileSpec.keys[static_cast<std::size_t>(key)], found.data);
        return st;
      }
    } else if (lock == RecordLock::Single) {
      if (RmStatus st = table->LockRecord(id); !Ok(st)) {
        // The holder may be waiting to commit its change: it must not wait on this handle
        // while the caller waits for the lock.
        EndStretch();
        return st;
      }
      // Read again under the lock: whoever changed it in between held the lock meanwhile.
      if (RmStatus st = table->Find(key, Seek::ById, {}, id, found); !Ok(st)) {
        table->UnlockRecord(id);
        return st == RmStatus::EndOfFile ? whenGone : st;
      }
      lockedId = id;
    }
    record = found.data;
    keyOut = keycodec::Extract(fileSpec.keys[static_cast<std::size_t>(key)], record);
    MakeCurrent(key, std::move(found.key), id);
    return RmStatus::Success;
  }

  // Next/Previous along `key` from the position, first moving onto the current record in
  // that key's order when the position lies on another key path.
  RmStatus Step(int key, bool forward, FoundRecord& found) {
    if (!position.valid) return RmStatus::InvalidPositioning;
    std::string from = position.encodedKey;
    if (position.key != key) {
      RmStatus st = Find(key, Seek::ById, {}, position.id, found);
      if (!Ok(st)) return st == RmStatus::EndOfFile ? RmStatus::InvalidPositioning : st;
      from = found.key;
    }
    if (fileSpec.keys[static_cast<std::size_t>(key)].duplicates) {
      RmStatus st = Find(key, forward ? Seek::NextDuplicate : Seek::PreviousDuplicate, from,
                         position.id, found);
      if (st != RmStatus::EndOfFile) return st;
    }
    return Find(key, forward ? Seek::Greater : Seek::Less, from, 0, found);
  }

  // A write on the current record is refused while another handle has it locked; holding the
  // lock for the write keeps a locking Get elsewhere from reading it half way.
  template <typename Write>
  RmStatus WriteCurrent(Write write) {
    const RecordId id = position.id;
    const bool heldBefore = lockedId == id;
    if (!heldBefore) {
      if (RmStatus st = table->LockRecord(id); !Ok(st)) return st;
    }
    RmStatus st = write(id);
    if (!heldBefore)
      table->UnlockRecord(id);
    else if (Ok(st))
      ReleaseLock();
    return st;
  }
};

thread_local std::vector<DataFile::Impl*> DataFile::Impl::stretches;

DataFile::DataFile() : impl_(std::make_unique<Impl>()) {}
DataFile::~DataFile() = default;
DataFile::DataFile(DataFile&&) noexcept = default;
DataFile& DataFile::operator=(DataFile&&) noexcept = default;

RmStatus DataFile::Create(const std::string& hostPath, const FileSpec& fileSpec) {
  if (RmStatus st = keycodec::Validate(fileSpec); !Ok(st)) return st;
  return CreateStorage(hostPath, fileSpec);
}

RmStatus DataFile::Open(const std::string& hostPath, OpenMode mode) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  Impl& f = *impl_;
  if (f.IsOpen()) f.Reset();  // what Close does, which cannot fail on an open file
  if (RmStatus st = OpenStorage(hostPath, mode, f.table); !Ok(st)) {
    f.Reset();
    return st;
  }
  f.fileSpec = f.table->Definition();
  f.path = hostPath;
  f.mode = mode;
  return RmStatus::Success;
}

RmStatus DataFile::Close() {
  if (!IsOpen()) return RmStatus::FileNotOpen;
  impl_->Reset();
  return RmStatus::Success;
}

bool DataFile::IsOpen() const {
  return impl_ && impl_->IsOpen();
}

const std::string& DataFile::Path() const {
  return impl_ ? impl_->path : kNoPath;
}

const FileSpec& DataFile::Definition() const {
  return impl_ ? impl_->fileSpec : kNoSpec;
}

RmStatus DataFile::Stat(FileStat& out) const {
  if (!IsOpen()) return RmStatus::FileNotOpen;
  out.fileSpec = impl_->fileSpec;
  return RecordCount(out.recordCount);
}

RmStatus DataFile::RecordCount(std::uint64_t& count) const {
  if (!IsOpen()) return RmStatus::FileNotOpen;
  if (RmStatus st = impl_->ReadInStretch(); !Ok(st)) return st;
  return impl_->table->Count(count);
}

RmStatus DataFile::Get(GetOp op, int keyNumber, std::string& key, std::string& record,
                       RecordLock lock) {
  return Get(op, keyNumber, key, record, Definition().recordLength, lock);
}

RmStatus DataFile::Get(GetOp op, int keyNumber, std::string& key, std::string& record,
                       std::size_t bufferLength, RecordLock lock) {
  if (!IsOpen()) return RmStatus::FileNotOpen;
  Impl& f = *impl_;
  if (!f.IsKey(keyNumber)) return RmStatus::InvalidKeyNumber;
  f.ReleaseLock();
  if (bufferLength < f.fileSpec.recordLength) return RmStatus::DataBufferTooShort;
  const KeySpec& keySpec = f.fileSpec.keys[static_cast<std::size_t>(keyNumber)];
  if (RmStatus st = f.ReadInStretch(); !Ok(st)) return st;

  FoundRecord found;
  RmStatus st = RmStatus::Success;
  switch (op) {
    case GetOp::Next:
    case GetOp::Previous:
      st = f.Step(keyNumber, op == GetOp::Next, found);
      break;
    case GetOp::First:
    case GetOp::Last:
      st = f.Find(keyNumber, op == GetOp::First ? Seek::First : Seek::Last, {}, 0, found);
      break;
    default:
      st = f.Find(keyNumber, KeyedSeek(op),
                  keycodec::Encode(keySpec, keycodec::FromBuffer(keySpec, key)), 0, found);
      if (op == GetOp::Equal && st == RmStatus::EndOfFile) st = RmStatus::KeyNotFound;
      break;
  }
  if (!Ok(st)) return st;
  // A record deleted before the lock was had: a retry finds the one now in its place.
  return f.Deliver(keyNumber, found, lock, RmStatus::RecordLocked, key, record);
}

RmStatus DataFile::GetMany(GetOp op, int keyNumber, std::size_t most,
                           std::vector<std::string>& records) {
  if (!IsOpen()) return RmStatus::FileNotOpen;
  Impl& f = *impl_;
  if (!f.IsKey(keyNumber)) return RmStatus::InvalidKeyNumber;
  if ((op != GetOp::First && op != GetOp::Next) || most == 0) return RmStatus::InvalidOperation;
  f.ReleaseLock();
  if (RmStatus st = f.ReadInStretch(); !Ok(st)) return st;

  FoundRecord from;
  if (op == GetOp::Next) {
    if (!f.position.valid) return RmStatus::InvalidPositioning;
    from.id = f.position.id;
    from.key = f.position.encodedKey;
    if (f.position.key != keyNumber) {  // onto the current record in this key's order
      RmStatus st = f.table->Find(keyNumber, Seek::ById, {}, from.id, from);
      if (!Ok(st)) return st == RmStatus::EndOfFile ? RmStatus::InvalidPositioning : st;
    }
  }
  std::size_t count = 0;
  FoundRecord last;
  RmStatus st =
      f.table->Scan(keyNumber, op == GetOp::Next ? &from : nullptr, most, records, count, last);
  if (!Ok(st)) return st;
  records.resize(count);
  if (count == 0) return RmStatus::EndOfFile;
  f.MakeCurrent(keyNumber, std::move(last.key), last.id);
  return RmStatus::Success;
}

RmStatus DataFile::GetDirect(RecordId id, int keyNumber, std::string& key, std::string& record,
                             RecordLock lock) {
  if (!IsOpen()) return RmStatus::FileNotOpen;
  Impl& f = *impl_;
  if (!f.IsKey(keyNumber)) return RmStatus::InvalidKeyNumber;
  f.ReleaseLock();
  if (RmStatus st = f.ReadInStretch(); !Ok(st)) return st;
  FoundRecord found;
  RmStatus st = f.Find(keyNumber, Seek::ById, {}, id, found);
  if (st == RmStatus::EndOfFile) return RmStatus::InvalidRecordAddress;
  if (!Ok(st)) return st;
  return f.Deliver(keyNumber, found, lock, RmStatus::InvalidRecordAddress, key, record);
}

RmStatus DataFile::GetByPlace(int keyNumber, std::uint64_t place, bool fromLast, std::string& key,
                              std::string& record) {
  if (!IsOpen()) return RmStatus::FileNotOpen;
  Impl& f = *impl_;
  if (!f.IsKey(keyNumber)) return RmStatus::InvalidKeyNumber;
  f.ReleaseLock();
  if (RmStatus st = f.ReadInStretch(); !Ok(st)) return st;
  FoundRecord found;
  if (RmStatus st = f.table->AtPlace(keyNumber, place, fromLast, found); !Ok(st)) return st;
  return f.Deliver(keyNumber, found, RecordLock::None, RmStatus::EndOfFile, key, record);
}

RmStatus DataFile::PlaceOfCurrent(int keyNumber, std::uint64_t& place) {
  if (!IsOpen()) return RmStatus::FileNotOpen;
  Impl& f = *impl_;
  if (!f.IsKey(keyNumber)) return RmStatus::InvalidKeyNumber;
  if (!f.hasCurrent) return RmStatus::InvalidPositioning;
  if (RmStatus st = f.ReadInStretch(); !Ok(st)) return st;
  FoundRecord found;
  // The current record's key on this key path, read afresh: it may lie on another.
  if (RmStatus st = f.table->Find(keyNumber, Seek::ById, {}, f.position.id, found); !Ok(st))
    return st == RmStatus::EndOfFile ? RmStatus::InvalidPositioning : st;
  return f.table->PlaceOf(keyNumber, found.key, found.id, place);
}

RmStatus DataFile::Insert(std::string& record) {
  if (!IsOpen()) return RmStatus::FileNotOpen;
  Impl& f = *impl_;
  if (f.mode == OpenMode::ReadOnly) return RmStatus::AccessDenied;
  if (RmStatus st = CheckRecordSize(record, f.fileSpec.recordLength); !Ok(st)) return st;
  f.EndStretch();
  f.ForgetKept();

  std::string stored = record;
  std::vector<int> assign;  // AutoInc keys whose field is zero
  for (std::size_t k = 0; k < f.fileSpec.keys.size(); ++k) {
    const KeySegment* seg = keycodec::AutoIncSegment(f.fileSpec.keys[k]);
    if (seg != nullptr && keycodec::ReadUnsigned(stored, *seg) == 0)
      assign.push_back(static_cast<int>(k));
  }
  // Reading the highest value and inserting must be one transaction, or two processes
  // could both take the same number; the handle's own transaction already is one.
  const bool ownTransaction = !assign.empty() && !f.inTransaction;
  if (ownTransaction) {
    if (RmStatus st = f.table->Begin(); !Ok(st)) return st;
  }
  RmStatus st = f.TransactionLost() ? RmStatus::TransactionError : RmStatus::Success;
  for (int k : assign) {
    if (!Ok(st)) break;
    const auto key = static_cast<std::size_t>(k);
    const KeySegment& seg = f.fileSpec.keys[key].segments[0];
    std::uint64_t top = 0;
    if (st = f.HighestOf(key, top); !Ok(st)) break;
    const std::uint64_t next = top + 1;
    if (next >> (8 * seg.length) != 0) {  // every number of the field is taken
      st = RmStatus::OperationNotAllowed;
      break;
    }
    keycodec::WriteUnsigned(stored, seg, next);
  }
  // Within the handle's transaction a record whose unique keys all take new auto-increment
  // values cannot meet a duplicate: the store need not wait for its answer.
  bool fresh = f.inTransaction;
  for (std::size_t k = 0; k < f.fileSpec.keys.size() && fresh; ++k)
    fresh = f.fileSpec.keys[k].duplicates ||
            std::find(assign.begin(), assign.end(), static_cast<int>(k)) != assign.end();
  std::vector<std::string> keys;
  RecordId id = 0;
  if (Ok(st)) {
    keys = f.EncodeKeys(stored);
    st = fresh ? f.table->InsertFresh(stored, keys, id) : f.table->Insert(stored, keys, id);
  }
  if (ownTransaction) {
    if (Ok(st)) st = f.table->Commit();
    if (!Ok(st)) f.table->Rollback();
  }
  if (!Ok(st)) return st;
  f.NoteHighest(stored);
  record = std::move(stored);
  f.MakeCurrent(f.currentKey, std::move(keys[static_cast<std::size_t>(f.currentKey)]), id);
  return RmStatus::Success;
}

RmStatus DataFile::InsertMany(std::vector<std::string>& records, std::vector<RmStatus>& statuses) {
  if (!IsOpen()) return RmStatus::FileNotOpen;
  Impl& f = *impl_;
  if (f.mode == OpenMode::ReadOnly) return RmStatus::AccessDenied;
  if (f.TransactionLost()) return RmStatus::TransactionError;
  statuses.assign(records.size(), RmStatus::Success);
  f.EndStretch();
  f.ForgetKept();
  const bool ownTransaction = !f.inTransaction;
  if (ownTransaction) {
    if (RmStatus st = f.table->Begin(); !Ok(st)) return st;
  }
  // Numbered here, as one Insert after the other would number them, and handed over at once.
  const std::size_t keyCount = f.fileSpec.keys.size();
  std::vector<std::optional<std::uint64_t>> tops(keyCount);
  std::vector<std::string> stored;
  std::vector<std::vector<std::string>> keys;
  std::vector<std::size_t> given;  // the place in records of each stored one
  stored.reserve(records.size());
  keys.reserve(records.size());
  given.reserve(records.size());
  RmStatus st = RmStatus::Success;
  for (std::size_t i = 0; i < records.size() && Ok(st); ++i) {
    if (RmStatus length = CheckRecordSize(records[i], f.fileSpec.recordLength); !Ok(length)) {
      statuses[i] = length;
      continue;
    }
    std::string record = records[i];
    for (std::size_t k = 0; k < keyCount && Ok(st); ++k) {
      const KeySegment* seg = keycodec::AutoIncSegment(f.fileSpec.keys[k]);
      if (seg == nullptr) continue;
      if (!tops[k]) {
        std::uint64_t top = 0;
        if (st = f.HighestOf(k, top); !Ok(st)) break;
        tops[k] = top;
      }
      if (const std::uint64_t value = keycodec::ReadUnsigned(record, *seg); value != 0) {
        tops[k] = std::max(*tops[k], value);
        continue;
      }
      const std::uint64_t next = *tops[k] + 1;
      if (next >> (8 * seg->length) != 0) {  // every number of the field is taken
        st = RmStatus::OperationNotAllowed;
        break;
      }
      keycodec::WriteUnsigned(record, *seg, next);
      tops[k] = next;
    }
    keys.push_back(f.EncodeKeys(record));
    stored.push_back(std::move(record));
    given.push_back(i);
  }
  std::vector<RecordId> ids;
  std::vector<RmStatus> storeStatuses;
  if (Ok(st) && !stored.empty()) st = f.table->InsertMany(stored, keys, ids, storeStatuses);
  if (Ok(st) && ownTransaction) st = f.table->Commit();
  if (!Ok(st)) {
    // Outside a transaction its own goes; within one, the handle's is dropped with what the
    // call wrote, and TransactionLost says so to every later write and to End.
    f.table->Rollback();
    return st;
  }
  std::optional<std::size_t> last;
  for (std::size_t j = 0; j < stored.size(); ++j) {
    statuses[given[j]] = storeStatuses[j];
    if (!Ok(storeStatuses[j])) continue;
    records[given[j]] = std::move(stored[j]);
    last = j;
  }
  for (std::size_t k = 0; k < f.highest.size(); ++k)
    if (tops[k]) f.highest[k] = tops[k];
  if (last) {
    const auto key = static_cast<std::size_t>(f.currentKey);
    f.MakeCurrent(f.currentKey, std::move(keys[*last][key]), ids[*last]);
  }
  return RmStatus::Success;
}

RmStatus DataFile::Update(const std::string& record) {
  if (!IsOpen()) return RmStatus::FileNotOpen;
  Impl& f = *impl_;
  if (f.mode == OpenMode::ReadOnly) return RmStatus::AccessDenied;
  if (RmStatus st = CheckRecordSize(record, f.fileSpec.recordLength); !Ok(st)) return st;
  if (!f.hasCurrent) return RmStatus::InvalidPositioning;
  if (f.TransactionLost()) return RmStatus::TransactionError;
  f.EndStretch();
  f.ForgetKept();
  f.ForgetHighest();
  std::vector<std::string> keys = f.EncodeKeys(record);
  RmStatus st = f.WriteCurrent([&](RecordId id) { return f.table->Update(id, record, keys); });
  if (Ok(st)) f.position.encodedKey = std::move(keys[static_cast<std::size_t>(f.position.key)]);
  return st;
}

RmStatus DataFile::Delete() {
  if (!IsOpen()) return RmStatus::FileNotOpen;
  Impl& f = *impl_;
  if (f.mode == OpenMode::ReadOnly) return RmStatus::AccessDenied;
  if (!f.hasCurrent) return RmStatus::InvalidPositioning;
  if (f.TransactionLost()) return RmStatus::TransactionError;
  f.EndStretch();
  f.ForgetKept();
  f.ForgetHighest();
  RmStatus st = f.WriteCurrent([&](RecordId id) { return f.table->Delete(id); });
  if (Ok(st)) f.hasCurrent = false;  // the place stays, for Get Next/Previous
  return st;
}

RmStatus DataFile::Unlock() {
  if (!IsOpen()) return RmStatus::FileNotOpen;
  impl_->ReleaseLock();
  return RmStatus::Success;
}

RmStatus DataFile::BeginTransaction() {
  if (!IsOpen()) return RmStatus::FileNotOpen;
  Impl& f = *impl_;
  if (f.inTransaction) return RmStatus::TransactionActive;
  f.EndStretch();
  f.ForgetKept();
  // Taken for writing at once, so that a busy file shows here and not half way through.
  if (RmStatus st = f.table->Begin(); !Ok(st)) return st;
  f.inTransaction = true;
  f.ForgetHighest();
  return RmStatus::Success;
}

RmStatus DataFile::EndTransaction() {
  if (!IsOpen()) return RmStatus::FileNotOpen;
  Impl& f = *impl_;
  if (!f.inTransaction) return RmStatus::NoTransaction;
  f.inTransaction = false;
  f.highest.clear();
  const RmStatus committed = f.table->Commit();
  if (Ok(committed)) return RmStatus::Success;
  const RmStatus late = f.table->LateRefusal();
  // A commit that did not go through must not stay pending for a later one to complete.
  f.table->Rollback();
  // An insert refused after it had returned gives its own cause.
  if (!Ok(late)) return late;
  // A full disk is named, so that the message says what to do; else nothing of it was kept.
  return committed == RmStatus::DiskFull ? RmStatus::DiskFull : RmStatus::TransactionError;
}

RmStatus DataFile::AbortTransaction() {
  if (!IsOpen()) return RmStatus::FileNotOpen;
  Impl& f = *impl_;
  if (!f.inTransaction) return RmStatus::NoTransaction;
  f.inTransaction = false;
  f.highest.clear();
  f.table->Rollback();
  return RmStatus::Success;
}

bool DataFile::InTransaction() const {
  return IsOpen() && impl_->inTransaction;
}

void DataFile::WidenCache() {
  if (IsOpen()) impl_->table->WidenCache();
}

void DataFile::HoldReads(bool on) {
  if (!IsOpen()) return;
  impl_->holdReads = on;
  if (!on) impl_->EndStretch();
}

bool DataFile::ReadsHeld() const {
  return IsOpen() && impl_->holdReads;
}

void DataFile::EndReadStretch() {
  if (IsOpen()) impl_->EndStretch();
}

void DataFile::CacheReads(bool on) {
  if (!IsOpen()) return;
  if (!on)
    impl_->kept.reset();
  else if (!impl_->kept)
    impl_->kept.emplace();
}

void DataFile::EndEveryReadStretch() {
  while (!Impl::stretches.empty()) Impl::stretches.back()->EndStretch();
}

RecordId DataFile::CurrentRecord() const {
  return IsOpen() && impl_->hasCurrent ? impl_->position.id : 0;
}

int DataFile::CurrentKey() const {
  return impl_ ? impl_->currentKey : 0;
}

}  // namespace upfold

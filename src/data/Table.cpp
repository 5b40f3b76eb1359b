/*
 * Presents one record-manager file as a cursor over a layout's records. Open splits the table
 * name, finds the layout, maps the DOS path through DosFs, opens the DataFile, checks the record
 * length and the key, then goes to the first record. Each move ends in DataFile::Get on keyNumber_
 * and hands the found bytes to Present, which refills the calculated fields. Edit and Insert keep
 * the earlier record in saved_ for Cancel, and CheckBrowseMode posts or drops a pending edit
 * before any move. bof_ and eof_ are set by each move.
 */
#include "data/Table.h"

#include <charconv>

#include "data/FixedText.h"
#include "data/Layout.h"
#include "data/RecordField.h"
#include "data/TableKey.h"
#include "platform/DosFs.h"

namespace upfold {

namespace {

// "DOSPATH;RES:Layout", the marker in any case.
bool SplitTableName(const std::string& tableName, std::string& path, std::string& layout) {
  // The upper-case copy serves only to find the marker in any case. Path and layout are cut from
  // the original, keeping their case.
  std::string upper = tableName;
  for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  const std::size_t at = upper.find(";RES:");
  if (at == std::string::npos) return false;
  path = tableName.substr(0, at);
  // +5 skips ";RES:". For example "DATA\X.LF;res:Batch" gives path "DATA\X.LF" and layout "Batch".
  layout = tableName.substr(at + 5);
  return true;
}

std::string Quoted(std::string_view name) {
  return "'" + std::string(name) + "'";
}

}  // namespace

Table::Table(const DosFs& fs, std::string name) : fs_(fs), name_(std::move(name)) {}

Table::~Table() {
  Close();
}

void Table::Fail(const std::string& what) const {
  throw TableError(name_ + ": " + what);
}

void Table::DeclareFields(std::vector<std::string> names) {
  declared_ = std::move(names);
}

void Table::AddCalcField(std::string name, int size) {
  // A negative size is stored as 0.
  calcFields_.push_back({std::move(name), static_cast<std::size_t>(size < 0 ? 0 : size), {}});
}

void Table::SetOnCalcFields(CalcFieldsHandler handler) {
  onCalcFields_ = std::move(handler);
}

void Table::SetTableName(const std::string& tableName) {
  // The same name is a no-op even on an open table. Only a different name needs the table closed.
  if (tableName == tableName_) return;
  if (Active()) Fail("Cannot change the table name of an open table");
  tableName_ = tableName;
}

int Table::ParseIndex(const std::string& indexName) const {
  if (indexName.empty()) return 0;
  int number = -1;
  const char* end = indexName.data() + indexName.size();
  // from_chars accepts a leading '-', which the front-digit test rejects. The ptr test rejects
  // trailing text such as "1a".
  const auto result = std::from_chars(indexName.data(), end, number);
  if (indexName.front() < '0' || indexName.front() > '9' || result.ec != std::errc() ||
      result.ptr != end || number < 0 ||
      static_cast<std::size_t>(number) >= file_.Definition().keys.size())
    throw TableError::FromStatus(RmStatus::InvalidKeyNumber);
  return number;
}

void Table::SetIndexName(const std::string& indexName) {
  if (!Active()) {
    indexName_ = indexName;
    return;
  }
  // Parsed before the edit is finished, so a bad name leaves both the index and any pending edit
  // untouched.
  const int key = ParseIndex(indexName);
  CheckBrowseMode();
  indexName_ = indexName;
  keyNumber_ = key;
  First();
}

void Table::Open() {
  if (Active()) return;
  std::string dosPath;
  std::string layoutName;
  if (!SplitTableName(tableName_, dosPath, layoutName))
    Fail("The table name " + Quoted(tableName_) + " names no record layout");
  const Layout* layout = FindLayout(layoutName);
  if (!layout) Fail("Record layout " + Quoted(layoutName) + " not found");
  // Declared fields are matched exactly, with Layout::Field.
  for (const std::string& field : declared_)
    if (!layout->Field(field)) Fail("Field " + Quoted(field) + " not found");

  const std::optional<std::string> hostPath = fs_.ToDataFile(dosPath);
  if (!hostPath) throw TableError::FromStatus(RmStatus::InvalidFileName);
  if (const RmStatus status = file_.Open(*hostPath); status != RmStatus::Success)
    throw TableError::FromStatus(status);
  // state_ is still Inactive for the first two checks, so Close() returns at once and the explicit
  // file_.Close is what closes the file. If First throws after state_ is Browse, Close closes the
  // file and the second close only reports that it is not open.
  try {
    if (file_.Definition().recordLength != layout->recordLength)
      Fail("The file " + dosPath + " has records of " +
           std::to_string(file_.Definition().recordLength) + " bytes, not the " +
           std::to_string(layout->recordLength) + " of the layout " + std::string(layout->name));
    keyNumber_ = ParseIndex(indexName_);
    // layout_ is set only after the checks pass, so a failed Open leaves it null.
    layout_ = layout;
    state_ = TableState::Browse;
    First();
  } catch (...) {
    Close();
    static_cast<void>(file_.Close());  // "not open" is as good as closed here
    throw;
  }
}

void Table::Close() {
  if (state_ == TableState::Inactive) return;
  // An active table's file is open, and closing an open file cannot fail. It releases a record
  // lock of Edit with it.
  static_cast<void>(file_.Close());
  state_ = TableState::Inactive;
  layout_ = nullptr;
  modified_ = false;
  saved_.clear();
  PresentNone();
  // Both flags are set, so a closed table reads like an empty one.
  bof_ = eof_ = true;
}

void Table::CheckActive() const {
  if (!Active()) Fail("Cannot perform this operation on a closed table");
}

void Table::CheckEditing() const {
  CheckActive();
  if (state_ != TableState::Edit && state_ != TableState::Insert)
    Fail("The table is not in edit or insert mode");
}

void Table::CheckBrowseMode() {
  if (state_ != TableState::Edit && state_ != TableState::Insert) return;
  // A pending change is written before the cursor leaves. Otherwise Cancel unlocks an Edit, or
  // brings back the record shown before an Insert.
  if (modified_)
    Post();
  else
    Cancel();
}

void Table::Present(std::string record) {
  record_ = std::move(record);
  hasRecord_ = true;
  CalculateFields();
}

void Table::PresentNone() {
  record_.clear();
  hasRecord_ = false;
  for (CalcField& calc : calcFields_) calc.value.clear();
}

void Table::CalculateFields() {
  // Cleared first, so the handler starts from empty values. It is not called when there are no
  // calculated fields.
  for (CalcField& calc : calcFields_) calc.value.clear();
  if (onCalcFields_ && !calcFields_.empty()) onCalcFields_(*this);
}

bool Table::Move(GetOp op, std::string& key) {
  std::string record;
  const RmStatus status = file_.Get(op, keyNumber_, key, record);
  // Both statuses mean there is no record there. The presented record stays, and the caller sets
  // the flags.
  if (status == RmStatus::EndOfFile || status == RmStatus::KeyNotFound) return false;
  if (status != RmStatus::Success) throw TableError::FromStatus(status);
  Present(std::move(record));
  return true;
}

void Table::First() {
  MoveToEnd(GetOp::First);
}

void Table::Last() {
  MoveToEnd(GetOp::Last);
}

void Table::MoveToEnd(GetOp op) {
  CheckActive();
  CheckBrowseMode();
  std::string key;
  if (Move(op, key)) {
    bof_ = op == GetOp::First;
    eof_ = !bof_;
  } else {
    PresentNone();
    bof_ = eof_ = true;
  }
}

void Table::Next() {
  Step(true);
}

void Table::Prior() {
  Step(false);
}

void Table::Step(bool forward) {
  CheckActive();
  CheckBrowseMode();
  // atEnd is the flag for the direction of travel. Moving clears the flag at the other end.
  bool& atEnd = forward ? eof_ : bof_;
  if (atEnd) return;
  (forward ? bof_ : eof_) = false;
  std::string key;
  // The record stays when the move fails. For example, Next on the last record gets EndOfFile and
  // only sets eof_.
  if (!hasRecord_ || !Move(forward ? GetOp::Next : GetOp::Previous, key)) atEnd = true;
}

// Only steps that did not hit an end are counted. With 3 records and the table on the first,
// MoveBy(5) moves to the 2nd and 3rd records, then the third Next sets eof_ and the loop stops,
// returning 2.
int Table::MoveBy(int count) {
  int moved = 0;
  for (; count > 0 && !eof_; --count) {
    Next();
    if (!eof_) ++moved;
  }
  for (; count < 0 && !bof_; ++count) {
    Prior();
    if (!bof_) --moved;
  }
  return moved;
}

bool Table::IsEmpty() const {
  CheckActive();
  // A record being inserted counts as content.
  return !hasRecord_ && state_ != TableState::Insert;
}

bool Table::FindKey(const std::vector<KeyValue>& values) {
  return Lookup(values, false);
}

bool Table::FindNearest(const std::vector<KeyValue>& values) {
  return Lookup(values, true);
}

bool Table::Lookup(const std::vector<KeyValue>& values, bool nearest) {
  CheckActive();
  CheckBrowseMode();
  const KeySpec& key = file_.Definition().keys[static_cast<std::size_t>(keyNumber_)];
  if (values.size() > key.segments.size())
    Fail(std::to_string(values.size()) + " key values for index " + std::to_string(keyNumber_) +
         ", which has " + std::to_string(key.segments.size()));

  // The values are written into a blank record at their segments' offsets, and the key is then cut
  // out of it. Trailing segments get their lowest value, so GreaterOrEqual lands on the first
  // record with the given leading values.
  std::string wanted = EmptyRecord(*layout_);
  for (std::size_t i = 0; i < key.segments.size(); ++i) {
    if (i >= values.size()) {
      tablekey::PutLowest(wanted, key.segments[i]);
    } else if (tablekey::Put(wanted, *layout_, key.segments[i], values[i], name_) ==
               tablekey::Fit::TooLarge) {
      // wanted is local, so the raise that follows for FindNearest changes no table state.
      if (!nearest) return false;  // no stored key can hold it
      Fail("The value for key segment " + std::to_string(i + 1) + " of index " +
           std::to_string(keyNumber_) + " does not fit its field");
    }
  }

  const bool whole = values.size() == key.segments.size();
  const RecordId before = hasRecord_ ? file_.CurrentRecord() : 0;
  std::string keyBuffer = KeyOfRecord(key, wanted);
  std::string found;
  // Only a full exact lookup uses Equal. Partial and nearest lookups take the first key not below
  // wanted.
  const RmStatus status = file_.Get(whole && !nearest ? GetOp::Equal : GetOp::GreaterOrEqual,
                                    keyNumber_, keyBuffer, found);
  if (status == RmStatus::KeyNotFound || status == RmStatus::EndOfFile) {
    // Last sets eof_ and stays on the last record, as FindNearest promises.
    if (nearest) Last();
    return false;
  }
  if (status != RmStatus::Success) throw TableError::FromStatus(status);

  if (!nearest && !whole) {
    // A partial key matches when its leading segments compare equal, as the file orders them.
    KeySpec leading{{key.segments.begin(), key.segments.begin() + values.size()}, key.duplicates};
    // GreaterOrEqual has already moved the file's position, so a failed partial match reads
    // `before` again. With no record before there is nothing to return to.
    if (!SameKey(leading, found, wanted)) {
      std::string ignoredKey;
      std::string ignoredRecord;
      // Back on the record the table stood on; a cursor that cannot return is an error, not a
      // table quietly standing elsewhere.
      if (before != 0) {
        const RmStatus restored = file_.GetDirect(before, keyNumber_, ignoredKey, ignoredRecord);
        if (restored != RmStatus::Success) throw TableError::FromStatus(restored);
      }
      return false;
    }
  }
  Present(std::move(found));
  bof_ = eof_ = false;
  return true;
}

void Table::Append() {
  CheckActive();
  CheckBrowseMode();
  // saved_ and savedHasRecord_ let Cancel show again the record shown before.
  saved_ = record_;
  savedHasRecord_ = hasRecord_;
  record_ = EmptyRecord(*layout_);
  // Present is not called, so the handler does not run for the blank record.
  for (CalcField& calc : calcFields_) calc.value.clear();
  state_ = TableState::Insert;
  // A move with no field set drops the blank record instead of posting it.
  modified_ = false;
}

void Table::Insert() {
  Append();
}

void Table::Edit() {
  CheckActive();
  // An Edit or Insert already under way is kept as it is.
  if (state_ != TableState::Browse) return;
  if (!hasRecord_) return Append();
  std::string key;
  std::string fresh;
  const RmStatus status =
      file_.GetDirect(file_.CurrentRecord(), keyNumber_, key, fresh, RecordLock::Single);
  if (status != RmStatus::Success) throw TableError::FromStatus(status);
  saved_ = fresh;
  state_ = TableState::Edit;
  modified_ = false;
  Present(std::move(fresh));
}

void Table::Post() {
  CheckEditing();
  // The write works on a copy, so a failed Post leaves record_ and the edit state as they were.
  // The copy passed to the write is then presented.
  std::string record = record_;
  const RmStatus status = state_ == TableState::Edit ? file_.Update(record) : file_.Insert(record);
  if (status != RmStatus::Success) throw TableError::FromStatus(status);
  state_ = TableState::Browse;
  modified_ = false;
  saved_.clear();
  Present(std::move(record));
  bof_ = eof_ = false;
}

void Table::BeginTransaction() {
  CheckActive();
  if (const RmStatus status = file_.BeginTransaction(); status != RmStatus::Success)
    throw TableError::FromStatus(status);
}

void Table::Commit() {
  CheckActive();
  if (const RmStatus status = file_.EndTransaction(); status != RmStatus::Success)
    throw TableError::FromStatus(status);
}

void Table::Rollback() {
  if (!file_.InTransaction()) return;
  // Cancelled first, so the table is back in Browse and shows its saved record before the changes
  // are dropped.
  if (state_ == TableState::Edit || state_ == TableState::Insert) Cancel();
  // Fails only without a transaction, which was checked above.
  static_cast<void>(file_.AbortTransaction());
}

void Table::Cancel() {
  CheckActive();
  if (state_ == TableState::Edit) {
    static_cast<void>(file_.Unlock());  // fails only on a closed file; CheckActive saw it open
    state_ = TableState::Browse;
    // In Edit, saved_ holds the record as read with the lock.
    Present(std::move(saved_));
  } else if (state_ == TableState::Insert) {
    state_ = TableState::Browse;
    if (savedHasRecord_)
      Present(std::move(saved_));
    else
      PresentNone();
  }
  modified_ = false;
  saved_.clear();
}

void Table::Delete() {
  CheckActive();
  // The record being inserted is not in the file yet, so Cancel is the deletion.
  if (state_ == TableState::Insert) return Cancel();
  if (!hasRecord_) Fail("Cannot delete from an empty table");
  if (const RmStatus status = file_.Delete(); status != RmStatus::Success)
    throw TableError::FromStatus(status);
  state_ = TableState::Browse;
  modified_ = false;
  saved_.clear();
  std::string key;
  if (Move(GetOp::Next, key)) {
    bof_ = eof_ = false;
  } else if (Move(GetOp::Previous, key)) {
    bof_ = false;
    eof_ = true;  // nothing follows: a loop "until Eof" ends here
  } else {
    PresentNone();
    bof_ = eof_ = true;
  }
}

std::uint64_t Table::RecordCount() const {
  CheckActive();
  std::uint64_t count = 0;
  if (const RmStatus status = file_.RecordCount(count); status != RmStatus::Success)
    throw TableError::FromStatus(status);
  return count;
}

bool Table::GotoPlace(std::uint64_t place, bool fromLast) {
  CheckActive();
  // A pending edit is finished even when the place turns out not to exist.
  CheckBrowseMode();
  std::string key;
  std::string record;
  const RmStatus status = file_.GetByPlace(keyNumber_, place, fromLast, key, record);
  if (status == RmStatus::EndOfFile) return false;
  if (status != RmStatus::Success) throw TableError::FromStatus(status);
  Present(std::move(record));
  bof_ = eof_ = false;
  return true;
}

std::uint64_t Table::Place() {
  CheckActive();
  if (!hasRecord_) Fail("Cannot take the place of a record in an empty table");
  std::uint64_t place = 0;
  if (const RmStatus status = file_.PlaceOfCurrent(keyNumber_, place); status != RmStatus::Success)
    throw TableError::FromStatus(status);
  return place;
}

RecordId Table::Bookmark() const {
  // A record still being inserted has no stored identity, so it gives 0.
  return hasRecord_ && state_ != TableState::Insert ? file_.CurrentRecord() : 0;
}

void Table::GotoBookmark(RecordId bookmark) {
  CheckActive();
  CheckBrowseMode();
  std::string key;
  std::string record;
  // Reads with the current key number, as Edit and Lookup do. An unknown bookmark raises
  // TableError and leaves the table as it was.
  if (const RmStatus status = file_.GetDirect(bookmark, keyNumber_, key, record);
      status != RmStatus::Success)
    throw TableError::FromStatus(status);
  Present(std::move(record));
  bof_ = eof_ = false;
}

}  // namespace upfold

/*
 * Turns an open table's records into grid rows only as they are asked for, a block of kBlockRows
 * at a time, keeping at most kBlocksKept blocks. At maps a place to its block. A missing block
 * goes through Load, which holds reads on the table and its also_ tables and lets ReadBlock
 * position and read. Load keeps any TableError in lastError_ and passes a block read without
 * throwing to Keep for caching and eviction. Cached rows are indexed by place, so Reset must
 * follow any change of order or record count.
 */
#include "viewers/BatchRows.h"

#include <algorithm>
#include <cstdio>

#include "data/FixedText.h"
#include "data/Layout.h"

namespace upfold {

namespace {

enum Kind { kText, kNumber, kDate, kCalculated };

// Ends the held reads of a block however its reading ends.
class HeldReads {
 public:
  explicit HeldReads(std::vector<Table*> tables) : tables_(std::move(tables)) {
    for (Table* t : tables_)
      if (t->Active()) t->HoldReads(true);
  }
  ~HeldReads() {
    for (Table* t : tables_)
      if (t->Active()) t->HoldReads(false);
  }

 private:
  std::vector<Table*> tables_;
};

}  // namespace

BatchRows::BatchRows(Table& table, std::vector<Table*> also, std::vector<std::string> fields)
    : table_(table), also_(std::move(also)), fields_(std::move(fields)) {
  const Layout* layout = table_.GetLayout();
  for (const std::string& name : fields_) {
    const FieldDef* def = layout ? layout->Field(name) : nullptr;
    // A name the layout lacks, or no layout at all, makes a calculated column; every field type
    // other than Text and Date counts as a number.
    kinds_.push_back(!def                           ? kCalculated
                     : def->type == FieldType::Text ? kText
                     : def->type == FieldType::Date ? kDate
                                                    : kNumber);
  }
  Reset();
}

bool BatchRows::NumberColumn(std::size_t column) const {
  return column < kinds_.size() && kinds_[column] == kNumber;
}

void BatchRows::Reset() {
  blocks_.clear();
  used_.clear();
  lastError_.clear();
  count_ = 0;
  // When counting throws, count_ stays 0, so At returns null for every row and LastError holds the
  // reason.
  try {
    count_ = table_.RecordCount();
  } catch (const TableError& e) {
    lastError_ = e.what();
  }
}

const BatchRow* BatchRows::At(std::uint64_t row) {
  if (row >= count_) return nullptr;
  const std::uint64_t block = row / kBlockRows;
  auto it = blocks_.find(block);
  if (it == blocks_.end()) {
    Load(block);
    it = blocks_.find(block);
    // Load failed and cached nothing, so the same block is read again on the next call.
    if (it == blocks_.end()) return nullptr;
  } else if (used_.front() != block) {
    used_.remove(block);
    used_.push_front(block);
  }
  const std::uint64_t inBlock = row % kBlockRows;
  // A block can hold fewer rows than kBlockRows when the file ended early, so places past its end
  // read as null.
  return inBlock < it->second.size() ? &it->second[inBlock] : nullptr;
}

bool BatchRows::RowOf(RecordId id, std::uint64_t& row) {
  for (const auto& [block, rows] : blocks_)
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].id == id) {
        row = block * kBlockRows + i;
        return true;
      }
  try {
    HeldReads held({&table_});
    table_.GotoBookmark(id);
    row = table_.Place();
    return row < count_;
  } catch (const TableError&) {
    return false;  // deleted meanwhile
  }
}

void BatchRows::Load(std::uint64_t block) {
  Block rows;
  try {
    std::vector<Table*> held = also_;
    held.push_back(&table_);
    HeldReads hold(held);
    ReadBlock(block, rows);
  } catch (const TableError& e) {
    lastError_ = e.what();
    return;
  }
  Keep(block, std::move(rows));
}

void BatchRows::ReadBlock(std::uint64_t block, Block& rows) {
  const std::uint64_t first = block * kBlockRows;
  // At only asks for rows below count_, so first < count_; e.g. 130 records, block 2: first 128,
  // size min(64, 2) = 2.
  const std::uint64_t size = std::min(kBlockRows, count_ - first);
  rows.reserve(size);
  const auto before = blocks_.find(block - 1);
  const auto after = blocks_.find(block + 1);
  bool forward = true;
  bool placed = false;
  // Stepping on from a neighbour's edge costs one read a row; a jump walks the key's index.
  try {
    // block > 0 keeps the wrapped block - 1 of block 0 from being used; the previous neighbour is
    // preferred, and the next one is read backwards.
    if (block > 0 && before != blocks_.end() && !before->second.empty()) {
      table_.GotoBookmark(before->second.back().id);
      table_.Next();
      placed = !table_.Eof();
    } else if (after != blocks_.end() && !after->second.empty()) {
      table_.GotoBookmark(after->second.front().id);
      table_.Prior();
      placed = !table_.Bof();
      forward = false;
    }
  } catch (const TableError&) {
    placed = false;  // the neighbour's record is gone: jump instead
  }
  if (!placed) {
    const std::uint64_t last = first + size - 1;
    // Reads from the nearer end: with 1000 records, block 15 gives first 960 and last 999, so 960
    // <= 0 fails and reading starts at the last record going back.
    forward = first <= count_ - 1 - last;
    placed = forward ? table_.GotoPlace(first) : table_.GotoPlace(count_ - 1 - last, true);
    // Load still caches this empty block, so its rows read as null until Reset or eviction.
    if (!placed) return;  // the file is shorter than it was
  }
  for (std::uint64_t i = 0; i < size; ++i) {
    if (i > 0) {
      forward ? table_.Next() : table_.Prior();
      if (forward ? table_.Eof() : table_.Bof()) break;
    }
    rows.push_back(Current());
  }
  if (!forward) std::reverse(rows.begin(), rows.end());
}

BatchRow BatchRows::Current() {
  ++recordsRead_;
  BatchRow row;
  row.id = table_.Bookmark();
  row.unassigned2 = table_.AsString("Unassigned2");
  row.cells.reserve(fields_.size());
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const std::string& field = fields_[i];
    std::string cell;
    try {
      switch (kinds_[i]) {
        case kText:
          cell = TrimRight(table_.AsString(field));
          break;
        case kNumber: {
          char text[48];
          // e.g. decimals 2 and the value 12.5 give "12.50"; snprintf cuts longer text at 47
          // characters.
          const int decimals = table_.GetLayout()->Field(field)->decimals;
          std::snprintf(text, sizeof text, "%.*f", decimals, table_.AsFloat(field));
          cell = text;
          break;
        }
        default:
          cell = table_.AsString(field);
          break;
      }
    } catch (const TableError&) {
      cell = kUnreadableField;
    }
    row.cells.push_back(std::move(cell));
  }
  return row;
}

void BatchRows::Keep(std::uint64_t block, Block rows) {
  blocks_[block] = std::move(rows);
  used_.remove(block);
  used_.push_front(block);
  // The back of used_ is the least recently used block; keeping a 33rd block erases the oldest.
  while (used_.size() > kBlocksKept) {
    blocks_.erase(used_.back());
    used_.pop_back();
  }
}

}  // namespace upfold

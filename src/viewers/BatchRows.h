#pragma once
// The rows of a batch viewer's grid, read lazily from an open table: a row is the record at
// that place in the table's current key order, and only the rows asked for are read, a block
// of them at a time. A small cache of blocks is kept; a block next to a cached one is reached
// by stepping from it, any other by a jump to its place (Table::GotoPlace), from whichever
// end of the file is nearer. So a million records open, scroll, jump to the end and sort at
// the cost of the rows shown.

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "data/Table.h"

namespace upfold {

struct BatchRow {
  RecordId id = 0;
  std::vector<std::string> cells;  // the columns' texts, 8-bit, as the grid shows them
  std::string unassigned2;         // the marker and, in a reject file, the reasons
};

// Shown for a number or date field whose bytes hold no value of its type.
inline constexpr const char* kUnreadableField = "(invalid)";

class BatchRows {
 public:
  static constexpr std::uint64_t kBlockRows = 64;
  static constexpr std::size_t kBlocksKept = 32;

  // table: open, on the key to show; also: tables its calculated fields read (their reads are
  // held with the table's while a block is read). fields: the columns, in order.
  BatchRows(Table& table, std::vector<Table*> also, std::vector<std::string> fields);

  // Counts the records anew and forgets every row read: after a change of key or a deletion.
  void Reset();
  std::uint64_t Count() const { return count_; }
  // The row at a place; null beyond the end or when its block could not be read (the error
  // is kept in LastError and the block is tried again next time).
  const BatchRow* At(std::uint64_t row);
  // The place of a record in the current order; false when it is gone.
  bool RowOf(RecordId id, std::uint64_t& row);
  const std::string& LastError() const { return lastError_; }
  // A column of numbers, which the grid aligns on the right.
  bool NumberColumn(std::size_t column) const;
  // Records read since the rows were made, for those who check that the file is not read whole.
  std::uint64_t RecordsRead() const { return recordsRead_; }

 private:
  using Block = std::vector<BatchRow>;
  void Load(std::uint64_t block);
  void ReadBlock(std::uint64_t block, Block& rows);
  BatchRow Current();
  void Keep(std::uint64_t block, Block rows);

  Table& table_;
  std::vector<Table*> also_;
  std::vector<std::string> fields_;
  std::vector<int> kinds_;  // per field: 0 text, 1 number, 2 date, 3 calculated
  std::uint64_t count_ = 0;
  std::map<std::uint64_t, Block> blocks_;
  std::list<std::uint64_t> used_;  // most recently used first
  std::string lastError_;
  std::uint64_t recordsRead_ = 0;
};

}  // namespace upfold

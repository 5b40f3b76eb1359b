#pragma once
// What a handle keeps of its reads (DataFile::CacheReads), so that a file read again and again
// (the master files of an import) is read from the store about once. Used only within
// stretches of held reads, during which nobody else can commit a write to the file: at the
// start of each stretch the file's change stamp tells whether what was kept still stands.
//
// A key path of a file small enough is read whole at its first seek and then answers every
// seek on that key; a larger file, or one that has changed under the kept reads once, keeps
// the answers of single seeks instead. Internal to the record manager.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "recman/Storage.h"

namespace upfold {

class KeptReads {
 public:
  // At most this much is kept (records, keys and their bookkeeping); beyond it, it starts
  // afresh.
  static constexpr std::size_t kMostBytes = 32u << 20;

  // At the start of a stretch: what was kept stands when the file's change stamp is as
  // before, and is forgotten otherwise (or when the stamp cannot be read: the stretch then
  // reads the store).
  void StretchBegun(Storage& store);
  // Forgets everything: the handle writes the file itself, or begins a transaction.
  void Forget();
  // True within a stretch that StretchBegun found a stamp for.
  bool Usable() const { return stamp_.has_value(); }
  // The store's Find, answered from what is kept where it can be.
  RmStatus Find(Storage& store, int key, Seek seek, std::string_view encodedKey, std::int64_t id,
                FoundRecord& out);

 private:
  // A key path read whole, in (key, id) order.
  struct WholeKey {
    std::vector<FoundRecord> rows;
    std::unordered_map<std::int64_t, std::size_t> byId;
  };
  struct Answer {
    RmStatus status;
    FoundRecord found;
  };

  // Reads key's path whole when the file is small enough; false when it is not, or when a
  // read failed (the caller's own read then meets the failure).
  bool ReadWhole(Storage& store, int key);
  static RmStatus FindWhole(const WholeKey& whole, Seek seek, std::string_view encodedKey,
                            std::int64_t id, FoundRecord& out);

  std::optional<std::uint64_t> stamp_;
  std::unordered_map<std::string, Answer> answers_;  // by seek, key, id and encoded key
  std::vector<std::optional<WholeKey>> whole_;       // per key
  std::vector<bool> notWhole_;                       // per key: not to be read whole
  std::size_t bytes_ = 0;                            // of the key paths read whole
  std::size_t answerBytes_ = 0;                      // of the single answers
  // Once the file has changed under the kept reads it is kept seek by seek, so that a file
  // written all the time is not read whole again and again.
  bool readWhole_ = true;
};

}  // namespace upfold

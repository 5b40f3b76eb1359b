/*
 * Serves a handle's seeks from memory. StretchBegun compares the store's change stamp and forgets
 * everything kept when it differs. Find answers from a key path read whole by ReadWhole and
 * searched by FindWhole, or else from a map of single seek answers. Both share the kMostBytes
 * budget, counted in bytes_ and answerBytes_.
 */
#include "recman/KeptReads.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "recman/KeyCodec.h"

namespace upfold {

namespace {

constexpr bool Ok(RmStatus s) {
  return s == RmStatus::Success;
}

// What a kept record costs beyond its bytes: the string and map bookkeeping.
constexpr std::size_t kOverhead = 96;
// Records read per call while a key path is read whole.
constexpr std::size_t kChunk = 2048;

}  // namespace

void KeptReads::StretchBegun(Storage& store) {
  std::uint64_t stamp = 0;
  const bool known = Ok(store.ChangeStamp(stamp));
  // An unreadable stamp forgets too and leaves stamp_ empty, so Usable is false for the stretch.
  // With a stamp already kept, an unreadable or different stamp turns whole reads off.
  if (!known || stamp_ != stamp) {
    if (stamp_) readWhole_ = false;  // changed since it was read
    Forget();
  }
  if (known) stamp_ = stamp;
}

void KeptReads::Forget() {
  stamp_.reset();
  answers_.clear();
  whole_.clear();
  bytes_ = 0;
  answerBytes_ = 0;
}

bool KeptReads::ReadWhole(Storage& store, int key) {
  const FileSpec& fileSpec = store.Definition();
  const auto k = static_cast<std::size_t>(key);
  // key must be below the definition's key count, since it indexes these vectors unchecked.
  whole_.resize(fileSpec.keys.size());
  notWhole_.resize(fileSpec.keys.size());
  if (whole_[k]) return true;
  if (!readWhole_ || notWhole_[k]) return false;
  const KeySpec& keySpec = fileSpec.keys[k];
  std::uint64_t count = 0;
  // The estimate per record: record 200 and key length 10 cost 316 bytes, so with nothing kept at
  // most 33554432 / 316 = 106184 records are read whole.
  const std::size_t perRecord = fileSpec.recordLength + 2 * keySpec.Length() + kOverhead;
  const std::size_t used = bytes_ + answerBytes_;
  // std::min keeps the subtraction from wrapping when the budget is already spent. A failed count
  // also marks the key not to be read whole.
  if (!Ok(store.Count(count)) || count > (kMostBytes - std::min(used, kMostBytes)) / perRecord) {
    notWhole_[k] = true;
    return false;
  }
  WholeKey loaded;
  loaded.rows.reserve(count);
  std::vector<std::string> records;
  std::vector<std::int64_t> ids;
  FoundRecord last;
  std::size_t got = 0;
  bool first = true;
  // Each scan resumes after the last record of the previous chunk. Only a chunk shorter than
  // kChunk ends the loop, so a path whose length is a multiple of kChunk takes one more scan.
  do {
    const FoundRecord after = last;
    if (!Ok(store.Scan(key, first ? nullptr : &after, kChunk, records, got, last, &ids))) {
      notWhole_[k] = true;
      return false;
    }
    first = false;
    for (std::size_t i = 0; i < got; ++i) {
      loaded.byId.emplace(ids[i], loaded.rows.size());
      // Rows keep the scan's order, which FindWhole's binary searches take as (key, id) order.
      loaded.rows.push_back(
          {ids[i], records[i], keycodec::Encode(keySpec, keycodec::Extract(keySpec, records[i]))});
    }
  } while (got == kChunk);
  bytes_ += loaded.rows.size() * perRecord;
  whole_[k] = std::move(loaded);
  return true;
}

// With keys A, B, B, C: GreaterOrEqual B finds the first B, Greater B finds C, LessOrEqual B finds
// the last B, and Less B finds A.
RmStatus KeptReads::FindWhole(const WholeKey& whole, Seek seek, std::string_view encodedKey,
                              std::int64_t id, FoundRecord& out) {
  const std::vector<FoundRecord>& rows = whole.rows;
  const auto keyBelow = [](const FoundRecord& r, std::string_view k) { return r.key < k; };
  const auto keyAbove = [](std::string_view k, const FoundRecord& r) { return k < r.key; };
  // (key, id) in the file's order.
  const auto pairBelow = [&](const FoundRecord& r, std::int64_t) {
    return r.key < encodedKey || (r.key == encodedKey && r.id < id);
  };
  const auto pairAbove = [&](std::int64_t, const FoundRecord& r) {
    return encodedKey < r.key || (r.key == encodedKey && id < r.id);
  };
  using It = std::vector<FoundRecord>::const_iterator;
  const auto at = [&](It it) {
    if (it == rows.end()) return RmStatus::EndOfFile;
    out = *it;
    return RmStatus::Success;
  };
  const auto before = [&](It it) {
    if (it == rows.begin()) return RmStatus::EndOfFile;
    out = *std::prev(it);
    return RmStatus::Success;
  };
  const auto sameKey = [&](It it) { return it != rows.end() && it->key == encodedKey; };
  switch (seek) {
    case Seek::Equal: {
      const It it = std::lower_bound(rows.begin(), rows.end(), encodedKey, keyBelow);
      return sameKey(it) ? at(it) : RmStatus::EndOfFile;
    }
    case Seek::GreaterOrEqual:
      return at(std::lower_bound(rows.begin(), rows.end(), encodedKey, keyBelow));
    case Seek::Greater:
      return at(std::upper_bound(rows.begin(), rows.end(), encodedKey, keyAbove));
    case Seek::LessOrEqual:
      return before(std::upper_bound(rows.begin(), rows.end(), encodedKey, keyAbove));
    case Seek::Less:
      return before(std::lower_bound(rows.begin(), rows.end(), encodedKey, keyBelow));
    case Seek::First:
      return at(rows.begin());
    case Seek::Last:
      return before(rows.end());
    case Seek::NextDuplicate: {
      // Duplicates sort by id, so the next duplicate is the first row above (encodedKey, id),
      // taken only while its key still matches.
      const It it = std::upper_bound(rows.begin(), rows.end(), id, pairAbove);
      return sameKey(it) ? at(it) : RmStatus::EndOfFile;
    }
    case Seek::PreviousDuplicate: {
      const It it = std::lower_bound(rows.begin(), rows.end(), id, pairBelow);
      // The previous duplicate is the row just before the first one not below (encodedKey, id).
      return it != rows.begin() && sameKey(std::prev(it)) ? before(it) : RmStatus::EndOfFile;
    }
    case Seek::ById: {
      const auto found = whole.byId.find(id);
      if (found == whole.byId.end()) return RmStatus::EndOfFile;
      out = rows[found->second];
      return RmStatus::Success;
    }
    default:
      return RmStatus::InvalidOperation;  // the bulk seeks are Scan's
  }
}

RmStatus KeptReads::Find(Storage& store, int key, Seek seek, std::string_view encodedKey,
                         std::int64_t id, FoundRecord& out) {
  // Outside a usable stretch every seek goes straight to the store.
  if (!Usable()) return store.Find(key, seek, encodedKey, id, out);
  if (ReadWhole(store, key))
    return FindWhole(*whole_[static_cast<std::size_t>(key)], seek, encodedKey, id, out);

  // The seek, the key number and the id's raw bytes precede the encoded key, so seeks that differ
  // in any of them are kept apart.
  std::string wanted(2 + sizeof id, '\0');
  wanted[0] = static_cast<char>(seek);
  wanted[1] = static_cast<char>(key);
  std::memcpy(wanted.data() + 2, &id, sizeof id);
  wanted.append(encodedKey);
  if (const auto it = answers_.find(wanted); it != answers_.end()) {
    if (Ok(it->second.status)) out = it->second.found;
    return it->second.status;
  }
  const RmStatus st = store.Find(key, seek, encodedKey, id, out);
  // EndOfFile answers are kept as well, so a seek that found nothing is not repeated.
  if (!Ok(st) && st != RmStatus::EndOfFile) return st;  // a failure is not kept
  const std::size_t bytes =
      wanted.size() + (Ok(st) ? out.data.size() + out.key.size() : 0) + kOverhead;
  // When a new answer would pass the budget, all single answers are dropped, while the key paths
  // read whole stay.
  if (bytes_ + answerBytes_ + bytes > kMostBytes) {
    answers_.clear();
    answerBytes_ = 0;
  }
  answerBytes_ += bytes;
  answers_.emplace(std::move(wanted), Answer{st, Ok(st) ? out : FoundRecord{}});
  return st;
}

}  // namespace upfold

#pragma once
// Checked records waiting to be written, kept in an anonymous temporary file rather than in
// memory, so that a load of any size takes the same memory. Each record carries the number of
// its input line.

#include <cstdint>
#include <cstdio>
#include <string>

namespace upfold::mfrec {

class RecordSpool {
 public:
  explicit RecordSpool(std::size_t recordLength);
  ~RecordSpool();
  RecordSpool(const RecordSpool&) = delete;
  RecordSpool& operator=(const RecordSpool&) = delete;

  // False when the temporary file could not be made; Error() tells why.
  bool Ready() const { return file_ != nullptr; }
  // record: exactly the record length. False (and Error()) when it could not be written.
  bool Add(std::int64_t line, const std::string& record);
  std::uint64_t Count() const { return count_; }

  // Reading back in order: Rewind once, then Next until it returns false; Error() is empty
  // when that was the end rather than a failure.
  bool Rewind();
  bool Next(std::int64_t& line, std::string& record);
  const std::string& Error() const { return error_; }

 private:
  bool Failed(const char* what);

  std::size_t recordLength_;
  std::FILE* file_ = nullptr;
  std::uint64_t count_ = 0;
  std::uint64_t read_ = 0;
  std::string error_;
};

}  // namespace upfold::mfrec

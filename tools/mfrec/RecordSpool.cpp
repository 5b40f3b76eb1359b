/*
 * Spools fixed-length records to an anonymous temporary file and reads them back in the order they
 * were added. Each entry is the line number as a raw int64, followed by recordLength_ bytes of the
 * record. Next stops once read_ reaches count_, which is the number of successful Adds. Rewind
 * flushes before seeking, so it belongs after the last Add. Failed keeps the reason, with
 * strerror(errno), and returns false so callers can return it directly.
 */
#include "RecordSpool.h"

#include <cerrno>
#include <cstring>

namespace upfold::mfrec {

RecordSpool::RecordSpool(std::size_t recordLength) : recordLength_(recordLength) {
  file_ = std::tmpfile();
  if (file_ == nullptr) Failed("cannot make a temporary file");
}

RecordSpool::~RecordSpool() {
  if (file_ != nullptr) std::fclose(file_);
}

bool RecordSpool::Failed(const char* what) {
  error_ = std::string(what) + ": " + std::strerror(errno);
  return false;
}

bool RecordSpool::Add(std::int64_t line, const std::string& record) {
  if (std::fwrite(&line, sizeof line, 1, file_) != 1 ||
      std::fwrite(record.data(), 1, recordLength_, file_) != recordLength_)
    return Failed("cannot write the temporary file");
  ++count_;
  return true;
}

bool RecordSpool::Rewind() {
  read_ = 0;
  if (std::fflush(file_) != 0) return Failed("cannot write the temporary file");
  if (std::fseek(file_, 0, SEEK_SET) != 0) return Failed("cannot read the temporary file");
  return true;
}

bool RecordSpool::Next(std::int64_t& line, std::string& record) {
  if (read_ == count_) return false;
  record.resize(recordLength_);
  if (std::fread(&line, sizeof line, 1, file_) != 1 ||
      std::fread(record.data(), 1, recordLength_, file_) != recordLength_) {
    // A short read at end of file leaves errno unrelated; EIO gives Failed a reason when the file
    // holds fewer entries than were added.
    if (!std::ferror(file_)) errno = EIO;  // shorter than written
    return Failed("cannot read the temporary file");
  }
  ++read_;
  return true;
}

}  // namespace upfold::mfrec

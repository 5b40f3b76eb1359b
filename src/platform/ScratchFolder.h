#pragma once
// A private folder of this process outside every office folder (under TMPDIR, else /tmp),
// removed with everything in it when the object goes. A killed process leaves it behind in
// the temporary folder, never in the office.

#include <string>

namespace upfold {

class ScratchFolder {
 public:
  // Makes the folder "<tmp>/<prefix>XXXXXX"; raises std::system_error when it cannot.
  explicit ScratchFolder(const std::string& prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& HostPath() const { return path_; }

 private:
  std::string path_;
};

}  // namespace upfold

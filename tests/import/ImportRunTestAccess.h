#pragma once
// Single steps of an import run, for tests that check them one by one instead of through a
// whole run. The run itself keeps them private.

#include <string>

#include "import/ImportRun.h"

namespace upfold {

class ImportRunTestAccess {
 public:
  explicit ImportRunTestAccess(ImportRun& run) : run_(run) {}

  WorkingValues& Working() { return run_.Working(); }
  void PrepareBatch(const std::string& remotePath) { run_.PrepareBatch(remotePath); }
  bool OpenMasterFiles() { return run_.OpenMasterFiles(); }
  void SetGroupSwitches(std::string f, std::string c, std::string t, std::string p) {
    run_.SetGroupSwitches(std::move(f), std::move(c), std::move(t), std::move(p));
  }
  bool ReadRecord() { return run_.ReadRecord(); }
  bool CheckRecord() { return run_.CheckRecord(); }
  bool CalcAmounts() { return run_.CalcAmounts(); }
  std::string GetNewFileName(const std::string& kind, const std::string& source) {
    return run_.GetNewFileName(kind, source);
  }

 private:
  ImportRun& run_;
};

}  // namespace upfold

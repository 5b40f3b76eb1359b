#pragma once
// A main window that does nothing and shows nothing: no import box, no lines, no current row.
// Test views derive from it and override only what they record.

#include <string>
#include <vector>

#include "app/MainView.h"

namespace upfold::test {

class NullMainView : public MainView {
 public:
  void SetConflictsEnabled(bool) override {}
  void SetDeleteBackupsEnabled(bool) override {}
  void SetKvxInterruptChecked(bool) override {}
  void SetImportEnabled(bool) override {}
  bool ProcessBoxVisible() const override { return false; }
  void SetProcessBoxVisible(bool) override {}
  std::vector<std::string> ProcessListLines() const override { return {}; }
  void SetProcessListLines(const std::vector<std::string>&) override {}
  int ProcessListCurrentRow() const override { return -1; }
  void ShowProgressLine(const std::string&) override {}
  void HideProgressLine() override {}
};

}  // namespace upfold::test

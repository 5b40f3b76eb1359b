#pragma once
// The results view of upfold-import on a terminal: passes everything on to the results view
// and shows each batch's progress on standard error, "<batch>: <done> of <total> records" on
// one line rewritten a few times a second, then left as its final line.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "import/RunView.h"

namespace upfold {

class ProgressRunView final : public RunView {
 public:
  // view must outlive this object; out is the terminal.
  ProgressRunView(RunView& view, std::FILE* out) : view_(view), out_(out) {}

  void SetFileRowCount(int rows) override { view_.SetFileRowCount(rows); }
  void SetFileCell(int col, int row, const std::string& text) override;
  void Repaint() override { view_.Repaint(); }
  void ShowProgress(int row, std::uint64_t done, std::uint64_t total) override;
  void ShowOK() override;
  void AddPhaseWarning(const std::array<std::string, 5>& row) override {
    view_.AddPhaseWarning(row);
  }
  void AddCaseWarning(const std::array<std::string, 4>& row) override { view_.AddCaseWarning(row); }

 private:
  void EndLine();

  RunView& view_;
  std::FILE* out_;
  std::vector<std::string> batches_;  // column 0 by row
  int row_ = 0;                       // the row whose line is open; 0: none
  std::chrono::steady_clock::time_point shown_{};
};

}  // namespace upfold

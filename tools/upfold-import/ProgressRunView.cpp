/*
 * Wraps another RunView and passes every call on to it, while drawing a single progress line on
 * out_. The line is rewritten in place with "\r" and its rest cleared with ESC[K. File cells of
 * column 0 below the heading row are remembered as batch names for that line.
 */
#include "ProgressRunView.h"

#include "platform/TextEncoding.h"

namespace upfold {

namespace {

// The same row is redrawn at most four times a second.
constexpr auto kRefresh = std::chrono::milliseconds(250);

}  // namespace

void ProgressRunView::SetFileCell(int col, int row, const std::string& text) {
  if (col == 0 && row > 0) {
    if (static_cast<std::size_t>(row) >= batches_.size()) batches_.resize(row + 1);
    batches_[row] = text;
  }
  view_.SetFileCell(col, row, text);
}

void ProgressRunView::ShowProgress(int row, std::uint64_t done, std::uint64_t total) {
  const auto now = std::chrono::steady_clock::now();
  const bool last = done >= total;
  // Redraws of the same row are throttled, but the final count is always shown.
  if (row == row_ && !last && now - shown_ < kRefresh) return;
  // Moving to another row first ends the open line, so each batch keeps its last count on its own
  // line.
  if (row != row_) EndLine();
  shown_ = now;
  row_ = row;
  const std::string batch =
      static_cast<std::size_t>(row) < batches_.size() ? batches_[row] : std::string();
  std::fprintf(out_, "\r%s: %llu of %llu records\033[K", Cp1252ToUtf8(batch).c_str(),
               static_cast<unsigned long long>(done), static_cast<unsigned long long>(total));
  std::fflush(out_);
}

void ProgressRunView::EndLine() {
  // A row_ of 0 stands for no open line, since batch rows start at 1.
  if (row_ == 0) return;
  std::fputc('\n', out_);
  std::fflush(out_);
  row_ = 0;
}

void ProgressRunView::ShowOK() {
  EndLine();
  view_.ShowOK();
}

}  // namespace upfold

/*
 * Records each drawn text with its page, position and font instead of printing it, and can plant
 * failures for tests. Every drawing call goes through CheckOpen, so any call after End or Abort
 * throws. Abort itself does no check, so it may follow End.
 */
#include "platform/printers/RecordingCanvas.h"

namespace upfold {

RecordingCanvas::RecordingCanvas(int pageWidth, int pageHeight, int resolution)
    : pageWidth_(pageWidth), pageHeight_(pageHeight), resolution_(resolution) {}

bool RecordingCanvas::SetFont(const CanvasFont& font) {
  CheckOpen();
  if (refuseFonts) return false;
  font_ = font;
  ++fontChanges_;
  return true;
}

void RecordingCanvas::TextOut(int x, int y, const std::string& text) {
  CheckOpen();
  // failAt_ counts TextOut calls from one. With 3, two texts are recorded and the third call
  // throws without recording. Each later call throws too, because the count no longer grows.
  if (failAt_ > 0 && static_cast<int>(texts_.size()) + 1 == failAt_) {
    throw PrinterError(failMessage_);
  }
  texts_.push_back({page_, x, y, text, font_});
}

void RecordingCanvas::NewPage() {
  CheckOpen();
  ++page_;
}

void RecordingCanvas::End() {
  CheckOpen();
  ended_ = true;
}

void RecordingCanvas::Abort() {
  aborted_ = true;
}

std::vector<std::string> RecordingCanvas::PageTexts(int page) const {
  std::vector<std::string> result;
  for (const Text& t : texts_) {
    if (t.page == page) result.push_back(t.text);
  }
  return result;
}

void RecordingCanvas::FailOnText(int n, std::string message) {
  failAt_ = n;
  failMessage_ = std::move(message);
}

// A report that draws after ending or aborting its job has a bug; say so loudly.
void RecordingCanvas::CheckOpen() const {
  if (ended_ || aborted_) throw PrinterError("The print job has already ended.");
}

}  // namespace upfold

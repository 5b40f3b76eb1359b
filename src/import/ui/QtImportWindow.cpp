/*
 * Each Run builds a new VantroF and returns false without showing it if creation failed. It
 * records the window in window_ while exec runs modally. It tells onWindow before and after, and
 * calls onProgramEnd only after the window is gone.
 */
#include "import/ui/QtImportWindow.h"

#include <memory>

namespace upfold {

QtImportWindow::QtImportWindow(AppContext& ctx, VantroDM& dm, ReportDevices devices,
                               QWidget* parent)
    : ctx_(ctx), dm_(dm), parent_(parent), devices_(devices) {}

bool QtImportWindow::ImportRunning() const {
  return window_ != nullptr && window_->Running();
}

bool QtImportWindow::Run(const ImportRequest& request) {
  auto window = std::make_unique<VantroF>(ctx_, dm_, devices_, parent_.data());
  if (!window->WindowCreated()) return false;
  window_ = window.get();
  window->SetRequest(request);
  if (onWindow) onWindow(window.get());
  window->exec();
  // The result is read before window_ and onWindow let go of the window, which is freed when Run
  // returns.
  const bool endsProgram = window->EndsProgram();
  window_ = nullptr;
  if (onWindow) onWindow(nullptr);
  if (endsProgram && onProgramEnd) onProgramEnd();
  return true;
}

}  // namespace upfold

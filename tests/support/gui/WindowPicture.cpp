#include "support/gui/WindowPicture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

namespace upfold::test {

namespace {

constexpr int kFrameWaitMs = 3000;
constexpr int kSettleTries = 40;
constexpr int kSettleStepMs = 50;

// A window manager frames a window some time after it is mapped, and paints the frame after
// that: wait for the frame, then for two grabs in a row to agree.
QPixmap GrabFramed(QWidget& window) {
  // The window's own frame, as the X server reports it (the widget's may lag behind).
  const QWindow* handle = window.windowHandle();
  const auto frame = [&] { return handle->frameGeometry(); };
  const auto framed = [&] {
    return frame().width() >= window.width() && frame().height() > window.height();
  };
  QTest::qWaitFor(framed, kFrameWaitMs);
  if (!framed()) return {};
  QScreen* screen = window.screen();
  if (screen == nullptr) return {};
  const auto grab = [&] {
    const QRect r = frame();
    return screen->grabWindow(0, r.x(), r.y(), r.width(), r.height());
  };
  QImage last = grab().toImage();
  for (int i = 0; i < kSettleTries; ++i) {
    QTest::qWait(kSettleStepMs);
    QPixmap now = grab();
    if (!now.isNull() && now.size() == frame().size() && now.toImage() == last) return now;
    last = now.toImage();
  }
  return {};
}

}  // namespace

std::filesystem::path PicturePath(const std::string& name) {
  const char* asked = std::getenv("UPFOLD_SCREENSHOT");
  if (asked != nullptr && *asked != '\0') return asked;
  return std::filesystem::path(std::getenv("UPFOLD_BINARY_DIR")) / "artifacts" / (name + ".png");
}

bool SaveWindowPicture(QWidget& window, const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  QPixmap picture;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    // The window is mapped, and drawn, some time after it is shown.
    QTest::qWaitFor(
        [&] {
          return !window.isMinimized() && window.windowHandle() != nullptr &&
                 window.windowHandle()->isExposed();
        },
        kFrameWaitMs);
    picture = GrabFramed(window);
  }
  if (picture.isNull()) picture = window.grab();
  return picture.save(QString::fromStdString(path.string()));
}

}  // namespace upfold::test

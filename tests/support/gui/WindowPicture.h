#pragma once
// Pictures of windows kept for a person to look at (build artifacts), never compared.

#include <filesystem>
#include <string>

class QWidget;

namespace upfold::test {

// Where a test keeps its picture: the path in UPFOLD_SCREENSHOT when set, else
// <build>/artifacts/NAME.png.
std::filesystem::path PicturePath(const std::string& name);

// Saves a picture of the shown window at path, making its folder. On an X server under a window
// manager the picture is taken from the screen, with the frame and title bar the manager drew;
// elsewhere it is the window's own drawing. False when nothing could be written.
bool SaveWindowPicture(QWidget& window, const std::filesystem::path& path);

}  // namespace upfold::test

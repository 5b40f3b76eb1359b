#pragma once
// A Ui for the fuzz targets: messages are counted, questions answered No, file dialogs
// cancelled.

#include <string>
#include <vector>

#include "data/Ui.h"

namespace upfold::fuzz {

class QuietUi : public Ui {
 public:
  void Show(MessageKind, const std::string&) override { ++messages; }
  Answer Ask(MessageKind, const std::string&, Buttons) override {
    ++messages;
    return Answer::No;
  }
  void HourglassCursor() override {}
  void ArrowCursor() override {}
  std::vector<std::string> OpenFiles(const OpenFilesRequest&) override { return {}; }
  void ProcessMessages() override {}

  int messages = 0;
};

}  // namespace upfold::fuzz

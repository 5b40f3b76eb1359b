#include "HeadlessUi.h"

#include "platform/TextEncoding.h"

namespace upfold {

std::string HeadlessUi::Entry(MessageKind kind, const std::string& text) {
  std::string entry = std::string("[") + MessageKindName(kind) + "] ";
  const std::string utf8 = Cp1252ToUtf8(text);
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // "\r\n" is one line break, as a lone "\r" or "\n" is.
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    entry += utf8[i] == '\r' ? '\n' : utf8[i];
  }
  return entry + "\n";
}

void HeadlessUi::Show(MessageKind kind, const std::string& text) {
  std::fputs(Entry(kind, text).c_str(), out_);
  std::fflush(out_);
}

Answer HeadlessUi::Ask(MessageKind kind, const std::string& text, Buttons buttons) {
  // A question whose No is the default is answered like any other Yes/No question: the
  // command line has chosen.
  Answer answer = buttons == Buttons::YesNoCancel ? threeWay_ : yesNo_;
  for (const auto& [fragment, told] : told_)
    if (text.find(fragment) != std::string::npos) answer = told;
  std::fputs(Entry(kind, text).c_str(), out_);
  std::fprintf(out_, "[answer] %s\n", AnswerName(answer));
  std::fflush(out_);
  return answer;
}

std::vector<std::string> HeadlessUi::OpenFiles(const OpenFilesRequest& request) {
  (void)request;
  if (dialogShown_) return {};
  dialogShown_ = true;
  return chosen_;
}

}  // namespace upfold

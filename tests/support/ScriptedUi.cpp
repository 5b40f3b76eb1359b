/*
 * Plays back a script of expected UI steps, kept in steps_ in the order the Expect calls add them.
 * Show, Ask and OpenFiles each consume the front step only when it matches by type and, for
 * messages and questions, by kind and exact text. A mismatch records a gtest failure and leaves
 * the script as it was, so the later steps still wait in order. The destructor reports every step
 * left over.
 */
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

namespace upfold::test {

namespace {
// Carriage returns shown as \r so that failure output stays on one line per message.
std::string Visible(const std::string& text) {
  std::string out;
  // Each carriage return becomes the two characters backslash and r; every other character is
  // copied as it is.
  for (char c : text) out += c == '\r' ? std::string("\\r") : std::string(1, c);
  return out;
}
}  // namespace

ScriptedUi::~ScriptedUi() {
  for (const Step& s : steps_)
    ADD_FAILURE() << "expected but never shown: [" << MessageKindName(s.kind) << "] "
                  << Visible(s.text);
}

void ScriptedUi::ExpectShow(MessageKind kind, std::string text) {
  // Show reads only the type, kind and text of this step.
  steps_.push_back({StepType::Show, kind, std::move(text), Answer::No, {}, std::nullopt});
}

void ScriptedUi::ExpectAsk(MessageKind kind, std::string text, Answer answer,
                           std::optional<Buttons> buttons) {
  steps_.push_back({StepType::Ask, kind, std::move(text), answer, {}, buttons});
}

void ScriptedUi::ExpectOpenFiles(std::vector<std::string> dosPaths) {
  steps_.push_back(
      {StepType::OpenFiles, MessageKind::Plain, {}, Answer::No, std::move(dosPaths), std::nullopt});
}

void ScriptedUi::Show(MessageKind kind, const std::string& text) {
  if (steps_.empty() || steps_.front().type != StepType::Show || steps_.front().kind != kind ||
      steps_.front().text != text) {
    ADD_FAILURE() << "unexpected message: [" << MessageKindName(kind) << "] " << Visible(text)
                  << (steps_.empty()
                          ? std::string("\n  (nothing more expected)")
                          : "\n  expected: [" + std::string(MessageKindName(steps_.front().kind)) +
                                "] " + Visible(steps_.front().text));
    return;
  }
  steps_.pop_front();
}

Answer ScriptedUi::Ask(MessageKind kind, const std::string& text, Buttons buttons) {
  if (steps_.empty() || steps_.front().type != StepType::Ask || steps_.front().kind != kind ||
      steps_.front().text != text) {
    ADD_FAILURE() << "unexpected question: [" << MessageKindName(kind) << "] " << Visible(text)
                  << (steps_.empty()
                          ? std::string("\n  (nothing more expected)")
                          : "\n  expected: [" + std::string(MessageKindName(steps_.front().kind)) +
                                "] " + Visible(steps_.front().text));
    // A mismatched question is answered No, the same as the Step default.
    return Answer::No;
  }
  const Step& step = steps_.front();
  // Buttons are compared only after the kind and text match; a button mismatch fails the test but
  // still consumes the step and returns its answer.
  if (step.buttons && *step.buttons != buttons)
    ADD_FAILURE() << "question asked with other buttons (" << static_cast<int>(buttons)
                  << " instead of " << static_cast<int>(*step.buttons) << "): " << Visible(text);
  Answer a = step.answer;
  steps_.pop_front();
  return a;
}

std::vector<std::string> ScriptedUi::OpenFiles(const OpenFilesRequest& request) {
  // Recorded before matching, so fileRequests also lists unexpected dialogs.
  fileRequests.push_back(request);
  // For dialogs only the step type is compared; the request's title and other contents are not
  // checked against the script.
  if (steps_.empty() || steps_.front().type != StepType::OpenFiles) {
    ADD_FAILURE() << "unexpected file dialog: " << request.title;
    return {};
  }
  // Moving out is safe because the step is popped next; an empty list is how a cancelled dialog is
  // scripted.
  auto files = std::move(steps_.front().files);
  steps_.pop_front();
  return files;
}

}  // namespace upfold::test

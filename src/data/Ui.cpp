/*
 * Turns the message kinds and answers into the texts a transcript writes.
 */
#include "data/Ui.h"

namespace upfold {

const char* MessageKindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::Plain:
      return "plain";
    case MessageKind::Information:
      return "information";
    case MessageKind::Warning:
      return "warning";
    case MessageKind::Error:
      return "error";
    case MessageKind::Question:
      return "question";
  }
  // Reached only for a value outside the listed enumerators, which then reads as a plain message.
  return "plain";
}

const char* AnswerName(Answer answer) {
  switch (answer) {
    case Answer::Yes:
      return "Yes";
    case Answer::No:
      return "No";
    case Answer::Cancel:
      return "Cancel";
  }
  // An answer outside the listed enumerators reads as No.
  return "No";
}

}  // namespace upfold

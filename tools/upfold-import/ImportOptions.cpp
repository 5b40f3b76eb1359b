/*
 * Turns upfold-import's arguments into ImportOptions, or into the reason they were refused, for
 * the usage message. A single pass sorts the arguments into batches and options, taking each value
 * after "=" or from the next argument. The combinations are then checked in a fixed order: --help
 * returns first, then --history, the --yes/--no conflict, --undo, and last the import itself,
 * which needs batches. LooksLikeDosPath decides which paths are kept as DOS paths and which are
 * treated as host paths.
 */
#include "ImportOptions.h"

#include <cctype>
#include <map>

#include "import/UnMergedDialog.h"

namespace upfold {

const char* const kImportUsage =
    "Usage: upfold-import [options] BATCH...\n"
    "       upfold-import --history [N] [--wsid WS] [--pgmdir DOSDIR]\n"
    "       upfold-import --undo RUN [--yes] [--wsid WS] [--pgmdir DOSDIR]\n"
    "Imports the remote batches (TRIN<ws>.RME or .CM; host or DOS paths) as the import command\n"
    "of upfold does when they are chosen in its file dialog. Messages go to standard error as\n"
    "\"[kind] text\"; the results and the budget warnings to standard output as tab-separated\n"
    "rows with their headings.\n"
    "\n"
    "Options:\n"
    "  --date YYMMDD        working date, YY counted from 1980 (default: today)\n"
    "  --wsid WS            host workstation (default: the registry's)\n"
    "  --pgmdir DOSDIR      program folder (default: the folder of this program)\n"
    "  --yes, --no          the answer to every Yes/No question (default: --no)\n"
    "  --interrupted yes|no|cancel\n"
    "                       the answer when the last import was interrupted: continue it, start\n"
    "                       afresh, or stop (default: cancel)\n"
    "  --unmerged merge|append|erase|exit\n"
    "                       what to do with a host batch that has not been merged (default: exit)\n"
    "  --report-file PATH   write the reject report to this file (DOS or host path; a short name\n"
    "                       such as REJECTS.TXT, as the printing choices take it); an existing\n"
    "                       file is appended to\n"
    "  --printer NAME       print the reject report on this printer\n"
    "                       (without either: the saved print settings of report 44)\n"
    "  --check              the whole import, with its results and reject report (each page\n"
    "                       headed \"CHECK ONLY - NOTHING WAS IMPORTED\"), but nothing of the\n"
    "                       office is written except the entry in the import history\n"
    "  --duplicates skip|import\n"
    "                       the answer when a batch holds transactions the register of imported\n"
    "                       transactions already knows: skip the batch or import it again\n"
    "                       (default: skip)\n"
    "  --undo RUN           take back import run RUN (as --history numbers it) while its host\n"
    "                       batch is not merged; --yes confirms it\n"
    "  --history [N]        print the last N entries of the import history (default 20) as\n"
    "                       tab-separated rows, one per batch, and import nothing\n"
    "  --help               this text\n"
    "\n"
    "On a terminal each batch's progress is shown on standard error.\n"
    "\n"
    "Exit status: 0 when the import ran without errors, 1 when errors occurred or the import\n"
    "stopped, 2 for a usage error.\n";

namespace {

// True only for a non-empty run of decimal digits, so an empty count or run number is refused as
// well.
bool AllDigits(const std::string& text) {
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return !text.empty();
}

}  // namespace

// "C:" followed by anything counts as DOS, and so does a "\\" prefix or any backslash in a path
// that does not start with '/'. So "DIR\FILE" is a DOS path, while "/tmp/a\b" stays a host path.
bool LooksLikeDosPath(const std::string& path) {
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
    return true;
  return path.rfind("\\\\", 0) == 0 || (path.find('\\') != std::string::npos && path[0] != '/');
}

ParsedOptions ParseImportOptions(const std::vector<std::string>& args) {
  // These lookups are case-sensitive, so "Yes" or "MERGE" is refused.
  static const std::map<std::string, Answer> kInterrupted = {
      {"yes", Answer::Yes}, {"no", Answer::No}, {"cancel", Answer::Cancel}};
  static const std::map<std::string, int> kUnmerged = {
      {"merge", kPrintAndMerge}, {"append", kAppend}, {"erase", kErase}, {"exit", kExitUnchanged}};
  // A refusal carries no options, only the reason.
  const auto refuse = [](std::string why) { return ParsedOptions{std::nullopt, std::move(why)}; };

  ImportOptions o;
  bool yesGiven = false, noGiven = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" or any argument not starting with '-' is a batch, and after "--" every argument
    // is one.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      o.batches.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> inlineValue;
    // The split is at the first '=', so "--date=850101" gives the name "--date" and the value
    // "850101". An unknown name with "=" is still refused below as unknown.
    if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    if (name == "--history") {
      // The count is optional: a number right after the option is taken as it.
      std::string count;
      if (inlineValue) {
        count = *inlineValue;
      } else if (i + 1 < args.size() && AllDigits(args[i + 1])) {
        count = args[++i];
      }
      // Nine digits at most keep stoul in range, and zero is refused. "--history=" gives an empty
      // count and so the default.
      if (!count.empty() && (!AllDigits(count) || count.size() > 9 || std::stoul(count) == 0))
        return refuse("--history takes a number of entries above 0: " + count);
      o.history = count.empty() ? kDefaultHistoryEntries : std::stoul(count);
      continue;
    }
    if (name == "--help" || name == "--yes" || name == "--no" || name == "--check") {
      if (inlineValue) return refuse(name + " takes no value");
      if (name == "--check") o.check = true;
      if (name == "--help") o.help = true;
      if (name == "--yes") yesGiven = true;
      if (name == "--no") noGiven = true;
      continue;
    }
    // The next argument is taken even when it begins with '-', so "--date --yes" makes "--yes" the
    // date and the date check refuses it.
    std::string value;
    if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return refuse(name + " needs a value");
    }
    if (name == "--date") {
      // Only six digits are checked here; whether the month and day exist is not.
      if (value.size() != 6 || !AllDigits(value)) return refuse("--date takes YYMMDD: " + value);
      o.date = value;
    } else if (name == "--wsid") {
      if (value.empty() || value.size() > 2) return refuse("--wsid takes one or two characters");
      o.wsid = value;
    } else if (name == "--pgmdir") {
      if (value.empty()) return refuse("--pgmdir needs a folder");
      o.pgmDir = value;
    } else if (name == "--interrupted") {
      const auto found = kInterrupted.find(value);
      if (found == kInterrupted.end()) return refuse("--interrupted takes yes, no or cancel");
      o.interrupted = found->second;
    } else if (name == "--unmerged") {
      const auto found = kUnmerged.find(value);
      if (found == kUnmerged.end()) return refuse("--unmerged takes merge, append, erase or exit");
      o.unmerged = found->second;
    } else if (name == "--duplicates") {
      if (value != "skip" && value != "import") return refuse("--duplicates takes skip or import");
      // "import" becomes Yes and "skip" becomes No, the answers given to the duplicates question.
      o.duplicates = value == "import" ? Answer::Yes : Answer::No;
    } else if (name == "--undo") {
      if (!AllDigits(value) || value.size() > 9 || std::stoul(value) == 0)
        return refuse("--undo takes a run number above 0: " + value);
      o.undo = std::stoul(value);
    } else if (name == "--report-file") {
      if (value.empty()) return refuse("--report-file needs a path");
      o.reportFile = value;
    } else if (name == "--printer") {
      if (value.empty()) return refuse("--printer needs a name");
      o.printer = value;
    } else {
      // A value option given twice keeps its last value.
      return refuse("unknown option " + name);
    }
  }
  // --help skips every check of combinations that follows.
  if (o.help) return {o, {}};
  // --history is checked before --undo, so when both are given the history is what is returned.
  // yesNo keeps its default No here.
  if (o.history) {
    if (o.check || !o.batches.empty()) return refuse("--history takes no batches and no --check");
    return {o, {}};
  }
  if (yesGiven && noGiven) return refuse("--yes and --no exclude each other");
  if (o.undo) {
    if (o.check || !o.batches.empty()) return refuse("--undo takes no batches and no --check");
    // --yes confirms the undo; with neither option the answer is No.
    o.yesNo = yesGiven ? Answer::Yes : Answer::No;
    return {o, {}};
  }
  // The exclusion is checked only for an import; --undo ignores both options.
  if (!o.reportFile.empty() && !o.printer.empty())
    return refuse("--report-file and --printer exclude each other");
  if (o.batches.empty()) return refuse("no remote batch given");
  o.yesNo = yesGiven ? Answer::Yes : Answer::No;
  return {o, {}};
}

}  // namespace upfold

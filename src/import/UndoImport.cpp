/*
 * Undoes one import run in two phases. Undo checks the import history, the register of imported
 * transactions and the host batch, and refuses before anything changes; it then asks for
 * confirmation and records all the work as a Plan in a single plan file. Undoer::Complete carries
 * the plan out in a fixed order and deletes the plan last. A plan found on disk is resumed by Undo
 * or FinishPendingUndo with first set to false, so a failure then keeps the plan for the next
 * attempt.
 */
#include "import/UndoImport.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <vector>

#include "app/AppContext.h"
#include "data/BatchFileNames.h"
#include "data/FixedText.h"
#include "data/Table.h"
#include "data/Ui.h"
#include "import/AppendedRecords.h"
#include "import/ImportHistory.h"
#include "import/ImportLock.h"
#include "import/ImportRegister.h"
#include "import/ImportText.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/DosPath.h"
#include "platform/SystemIdentity.h"
#include "platform/TextEncoding.h"

namespace upfold {

namespace {

using Json = nlohmann::json;

// An inclusive range of host sequence numbers that one batch of the run posted.
struct SeqRange {
  std::uint64_t first = 0, last = 0;
};

struct Rename {
  std::string from, to;  // the renamed file, its original name
};

// What an undo does, as written to the plan file before anything changes.
struct Plan {
  std::uint64_t run = 0;
  // hostId is HostFileId of the host batch when the plan was made, and is empty when the run
  // posted nothing; later steps touch the host batch only while its id still matches.
  std::string hostBatch, hostDesc, hostId;
  // One range per batch that posted anything; when it is empty, RemoveRows does nothing.
  std::vector<SeqRange> seqs;
  std::vector<std::string> rejectFiles;
  std::vector<Rename> renames;
  std::string entry;  // the history line of the "undo" entry
};

// A single fixed path under DataPath, so at most one stopped undo can be waiting at a time.
std::string PlanDosPath(const AppContext& ctx) {
  return ctx.values.DataPath + "\\Upfold\\Undo.pln";
}

// Written as one compact line; seqs and renames become two-element arrays, which DecodePlan reads
// back by position.
std::string EncodePlan(const Plan& p) {
  Json seqs = Json::array(), rejects = Json::array(), renames = Json::array();
  for (const SeqRange& r : p.seqs) seqs.push_back({r.first, r.last});
  for (const std::string& f : p.rejectFiles) rejects.push_back(f);
  for (const Rename& r : p.renames) renames.push_back({r.from, r.to});
  // Paths are kept as bytes: JSON's strings would refuse 8-bit text, so they go as Latin-1.
  Json j{{"run", p.run}, {"hostBatch", p.hostBatch}, {"hostDesc", p.hostDesc}, {"hostId", p.hostId},
         {"seqs", seqs}, {"rejectFiles", rejects},   {"renames", renames},     {"entry", p.entry}};
  return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

// A parse error, a missing key or a value of the wrong type throws; each gives nullopt, which
// ReadPendingPlan reports as a damaged plan.
std::optional<Plan> DecodePlan(const std::string& text) {
  try {
    const Json j = Json::parse(text);
    Plan p;
    p.run = j.at("run").get<std::uint64_t>();
    p.hostBatch = j.at("hostBatch").get<std::string>();
    p.hostDesc = j.at("hostDesc").get<std::string>();
    p.hostId = j.at("hostId").get<std::string>();
    for (const Json& r : j.at("seqs")) p.seqs.push_back({r.at(0), r.at(1)});
    for (const Json& f : j.at("rejectFiles")) p.rejectFiles.push_back(f.get<std::string>());
    for (const Json& r : j.at("renames")) p.renames.push_back({r.at(0), r.at(1)});
    p.entry = j.at("entry").get<std::string>();
    return p;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The field is trimmed and must be all digits: "  12" with a range of 10 to 14 is true, while an
// empty field or "12a" is false and the row is kept.
bool InRanges(const std::vector<SeqRange>& ranges, const std::string& seq) {
  const std::string digits = Trim(seq);
  if (digits.empty()) return false;
  char* end = nullptr;
  const std::uint64_t n = std::strtoull(digits.c_str(), &end, 10);
  if (end == nullptr || *end != '\0') return false;
  for (const SeqRange& r : ranges)
    if (n >= r.first && n <= r.last) return true;
  return false;
}

bool SamePath(const std::string& a, const std::string& b) {
  return UpperAscii(a) == UpperAscii(b);
}

// The description file that goes with a remote batch or its renamed name.
std::string DescPathOf(const std::string& batchPath, bool renamed) {
  const FolderAndName split = SplitDosPath(batchPath);
  return split.folder + "\\" +
         (renamed ? RenamedBatchDescName(split.name) : BatchDescName(split.name));
}

class Undoer {
 public:
  explicit Undoer(AppContext& ctx) : ctx_(ctx) {}

  // Carries out the plan; first: no step has been done yet (a rename failure then puts
  // everything back). False after a message.
  bool Complete(const Plan& plan, bool first);
  bool WritePlan(const Plan& plan);

 private:
  bool RenameBack(const Plan& plan, bool first);
  bool RemoveRows(const std::string& dosPath, const char* layout, const char* seqField,
                  const Plan& plan);
  bool AddEntry(const Plan& plan);
  bool RemoveEmptyHostBatch(const Plan& plan);
  bool Failed(const Plan& plan, const std::string& why);

  AppContext& ctx_;
};

bool Undoer::Failed(const Plan& plan, const std::string& why) {
  ctx_.ui.Error("The undo of run " + std::to_string(plan.run) + " could not be finished.\r\r" +
                why + "\r\rIt is finished by the next undo or import." + kContactLine);
  return false;
}

// A DOS path with no host mapping but on the database drive is replaced through ctx_.fs; otherwise
// the host file is replaced atomically. Undo calls this before Complete, so a failure here can
// report that nothing changed.
bool Undoer::WritePlan(const Plan& plan) {
  const std::optional<std::string> host = ctx_.fs.ToHost(PlanDosPath(ctx_));
  try {
    if (!host && ctx_.fs.OnDatabaseDrive(PlanDosPath(ctx_))) {
      const FsResult written = ctx_.fs.ReplaceFile(PlanDosPath(ctx_), EncodePlan(plan));
      if (!written) throw std::runtime_error(written.message);
      return true;
    }
    if (!host) throw std::runtime_error("No drive reaches " + PlanDosPath(ctx_) + ".");
    ReplaceFileAtomically(*host, EncodePlan(plan));
    return true;
  } catch (const std::exception& e) {
    ctx_.ui.Error("Unable to write the undo plan " + PlanDosPath(ctx_) + ".\r\r" + e.what() +
                  "\r\rNothing was changed." + kContactLine);
    return false;
  }
}

bool Undoer::RenameBack(const Plan& plan, bool first) {
  std::vector<const Rename*> done;
  for (const Rename& r : plan.renames) {
    // Both names decide the case: from alone means the rename is still to do, to alone means it
    // was done earlier, and both or neither is a failure.
    const bool from = ctx_.fs.Exists(r.from), to = ctx_.fs.Exists(r.to);
    if (!from && to) continue;  // renamed back by an earlier attempt
    FsResult moved = from && !to
                         ? ctx_.fs.MoveFile(r.from, r.to)
                         : FsResult::Fail(from ? fsmsg::kFileExists : "The file is missing.");
    if (moved) {
      done.push_back(&r);
      continue;
    }
    const std::string why =
        "Unable to rename the file " + r.from + " to " + r.to + ".\r\r" + moved.message;
    // On a resumed plan later steps may already have run, so nothing is reversed and the plan
    // stays.
    if (!first) return Failed(plan, why);
    // Nothing else has changed yet: what was renamed goes back, and the plan with it.
    for (auto it = done.rbegin(); it != done.rend(); ++it) ctx_.fs.MoveFile((*it)->to, (*it)->from);
    // Removing the plan keeps the next import or undo from resuming an undo that never started.
    ctx_.fs.DeleteFile(PlanDosPath(ctx_));
    ctx_.ui.Error("Run " + std::to_string(plan.run) + " cannot be undone: " + why +
                  "\r\rNothing was changed.");
    return false;
  }
  return true;
}

// Deletes every row of dosPath whose seqField falls in plan.seqs; a missing file or no matching
// row counts as success, so repeating this after it succeeded changes nothing.
bool Undoer::RemoveRows(const std::string& dosPath, const char* layout, const char* seqField,
                        const Plan& plan) {
  if (plan.seqs.empty() || !ctx_.fs.FileExists(dosPath)) return true;
  // A host batch made anew since the plan (merged meanwhile) holds nothing of the run.
  if (!plan.hostId.empty() && HostFileId(ctx_.fs, plan.hostBatch) != plan.hostId) return true;
  Table table(ctx_.fs, "UndoTB");
  try {
    table.SetTableName(dosPath + ";RES:" + layout);
    table.Open();
    std::vector<RecordId> marked;
    // Rows are marked by bookmark during the scan and deleted afterwards inside one transaction,
    // so a failure rolls back every deletion in this file.
    for (table.First(); !table.Eof() && !table.IsEmpty(); table.Next())
      if (InRanges(plan.seqs, table.AsString(seqField))) marked.push_back(table.Bookmark());
    if (marked.empty()) return true;
    table.BeginTransaction();
    for (RecordId id : marked) {
      table.GotoBookmark(id);
      table.Delete();
    }
    table.Commit();
    table.Close();
    return true;
  } catch (const TableError& e) {
    table.Rollback();
    return Failed(plan, "Unable to remove the run's records from " + dosPath + ".\r\r" + e.what());
  }
}

// Looks for an undo entry for this run first; an earlier attempt may have added it before failing,
// and it must not be added twice.
bool Undoer::AddEntry(const Plan& plan) {
  ImportHistory history(ctx_.fs, ctx_.values.DataPath);
  std::vector<HistoryEntry> entries;
  std::string error;
  if (!history.ReadLast(0, entries, &error))
    return Failed(plan, "Unable to read the import history.\r\r" + error);
  for (const HistoryEntry& e : entries)
    if (e.kind == "undo" && e.undoneRun == plan.run) return true;  // an earlier attempt's
  // An entry line that no longer parses means the plan file itself is damaged.
  std::optional<HistoryEntry> entry = ParseHistoryLine(plan.entry);
  if (!entry) return Failed(plan, "The undo plan " + PlanDosPath(ctx_) + " is damaged.");
  if (!history.Append(*entry, &error))
    return Failed(plan, "Unable to add the undo to the import history.\r\r" + error);
  return true;
}

bool Undoer::RemoveEmptyHostBatch(const Plan& plan) {
  // A host batch left without a transaction is what the next import would delete and make
  // anew; it goes now, so the office is as it was before the run.
  if (plan.hostId.empty() || !ctx_.fs.FileExists(plan.hostBatch) ||
      HostFileId(ctx_.fs, plan.hostBatch) != plan.hostId)
    return true;
  try {
    Table trin(ctx_.fs, "UndoTB");
    trin.SetTableName(plan.hostBatch + ";RES:Batch");
    trin.Open();
    if (trin.RecordCount() != 0) return true;
  } catch (const TableError& e) {
    return Failed(plan, "Unable to read the host batch " + plan.hostBatch + ".\r\r" + e.what());
  }
  // The description file goes first. If the batch were deleted first and the description deletion
  // then failed, the next attempt would find no host batch and leave the description behind.
  for (const std::string& file : {plan.hostDesc, plan.hostBatch}) {
    if (!ctx_.fs.Exists(file)) continue;
    if (FsResult removed = ctx_.fs.DeleteFile(file); !removed)
      return Failed(
          plan, "Unable to delete the empty host batch file " + file + ".\r\r" + removed.message);
  }
  return true;
}

// Renaming comes first because it is the only step that can be wholly reversed when first is true.
// The plan is deleted last, so a failure at any step leaves it for the next attempt.
bool Undoer::Complete(const Plan& plan, bool first) {
  if (!RenameBack(plan, first)) return false;
  if (!RemoveRows(plan.hostBatch, "Batch", "SeqNumber", plan)) return false;
  if (!RemoveRows(plan.hostDesc, "TrDesc", "SequenceNumber", plan)) return false;
  ImportRegister reg(ctx_.fs, ctx_.values.DataPath);
  std::string error;
  if (!reg.Open(false, &error) || !reg.ForgetRun(plan.run, &error))
    return Failed(plan, "Unable to remove the run from the register of imported transactions " +
                            reg.DosPath() + ".\r\r" + error);
  // Reject files already gone are skipped, so a repeat after a partial deletion continues where it
  // stopped.
  for (const std::string& file : plan.rejectFiles) {
    if (!ctx_.fs.Exists(file)) continue;
    if (FsResult removed = ctx_.fs.DeleteFile(file); !removed)
      return Failed(plan, "Unable to delete the reject file " + file + ".\r\r" + removed.message);
  }
  if (!RemoveEmptyHostBatch(plan)) return false;
  if (!AddEntry(plan)) return false;
  if (FsResult removed = ctx_.fs.DeleteFile(PlanDosPath(ctx_)); !removed)
    return Failed(
        plan, "Unable to delete the undo plan " + PlanDosPath(ctx_) + ".\r\r" + removed.message);
  return true;
}

// Returns the stored plan, or nullopt with *damaged false when there is none and true when a plan
// exists but cannot be read or decoded.
std::optional<Plan> ReadPendingPlan(AppContext& ctx, bool* damaged) {
  *damaged = false;
  const std::optional<std::string> host = ctx.fs.ToHost(PlanDosPath(ctx));
  std::optional<std::string> text;
  // A DOS path with no host mapping is read through ctx.fs when it lies on the database drive;
  // file not found or path not found means no plan, and any other read error means damaged.
  if (!host && ctx.fs.OnDatabaseDrive(PlanDosPath(ctx))) {
    std::string bytes;
    const FsResult read = ctx.fs.ReadFile(PlanDosPath(ctx), bytes);
    if (read)
      text = std::move(bytes);
    else if (read.message != fsmsg::kFileNotFound && read.message != fsmsg::kPathNotFound)
      *damaged = true;
    if (!text) return std::nullopt;
  } else if (!host) {
    return std::nullopt;
  }
  try {
    if (host) text = ReadWholeFile(*host);
  } catch (const std::exception&) {
    *damaged = true;
    return std::nullopt;
  }
  if (!text) return std::nullopt;
  std::optional<Plan> plan = DecodePlan(*text);
  *damaged = !plan;
  return plan;
}

}  // namespace

std::string UndoImport::PlanPath() const {
  return PlanDosPath(ctx_);
}

bool FinishPendingUndo(AppContext& ctx) {
  bool damaged = false;
  const std::optional<Plan> plan = ReadPendingPlan(ctx, &damaged);
  if (damaged) {
    ctx.ui.Error("The undo plan " + PlanDosPath(ctx) +
                 " cannot be read, so an undo that was stopped cannot be finished." + kContactLine);
    return false;
  }
  // first is false because steps before the stop may already be done, so a failure keeps the plan
  // rather than reversing anything.
  return !plan || Undoer(ctx).Complete(*plan, false);
}

bool UndoImport::Undo(std::uint64_t run) {
  const std::string runText = "Run " + std::to_string(run);
  const auto refuse = [&](const std::string& why) {
    ctx_.ui.Error(runText + " cannot be undone: " + why + "\r\rNothing was changed.");
    return false;
  };
  // An undo takes back what an import wrote: none may run meanwhile.
  ImportLock lock(ctx_);
  if (!lock.Take()) return false;
  // A stopped undo first; when it was this run's, it is now done.
  bool damaged = false;
  // A pending plan for another run is completed first, and the requested run then goes through
  // every check below.
  if (const std::optional<Plan> pending = ReadPendingPlan(ctx_, &damaged)) {
    if (!Undoer(ctx_).Complete(*pending, false)) return false;
    if (pending->run == run) {
      ctx_.ui.Information(runText + " has been undone.");
      return true;
    }
  } else if (damaged) {
    // FinishPendingUndo reads the plan again, finds it damaged and shows its error, so this
    // returns false.
    return FinishPendingUndo(ctx_);
  }

  ImportHistory history(ctx_.fs, ctx_.values.DataPath);
  std::vector<HistoryEntry> entries;
  std::string error;
  if (!history.ReadLast(0, entries, &error)) {
    ctx_.ui.Error("Unable to read the import history " + history.DosPath() + ".\r\r" + error);
    return false;
  }
  const HistoryEntry* target = nullptr;
  for (const HistoryEntry& e : entries)
    if (e.run == run) target = &e;
  if (target == nullptr) return refuse("the import history has no such run.");
  if (target->kind != "import") return refuse("it is " + target->kind + ", not an import.");
  // Asked again after it was done (a script run twice): the run stays undone.
  for (const HistoryEntry& e : entries) {
    if (e.kind == "undo" && e.undoneRun == run) {
      ctx_.ui.Information(runText + " has already been undone.");
      return true;
    }
  }
  // Any batch that skipped records counts as continued, as does an outcome of interrupted or
  // continued.
  bool continued = target->outcome == "interrupted" || target->outcome == "continued";
  for (const HistoryBatch& b : target->batches) continued = continued || b.outcome.skipped > 0;
  if (continued)
    return refuse(
        "it was interrupted or went on with an interrupted run, so its transactions "
        "are not all its own.");

  std::uint64_t posted = 0;
  for (const HistoryBatch& b : target->batches) posted += b.outcome.posted;
  // A later run into the same host batch numbered its transactions after this run's.
  std::set<std::string> laterRejects;
  std::set<std::uint64_t> undone;
  for (const HistoryEntry& e : entries)
    if (e.kind == "undo") undone.insert(e.undoneRun);
  for (const HistoryEntry& e : entries) {
    // Only later imports still in effect count; their reject files are kept even when this run
    // named the same ones.
    if (e.run <= run || e.kind != "import" || undone.count(e.run)) continue;
    std::uint64_t laterPosted = 0;
    for (const HistoryBatch& b : e.batches) {
      laterPosted += b.outcome.posted;
      if (!b.outcome.rejectFile.empty()) laterRejects.insert(UpperAscii(b.outcome.rejectFile));
    }
    // For example, undoing run 5 while run 7, not undone, posted 3 rows into the same host batch
    // is refused with "Undo run 7 first"; a later run that posted nothing and ended normally does
    // not block it.
    if (SamePath(e.hostBatch, target->hostBatch) &&
        (laterPosted > 0 || e.outcome == "interrupted" || e.outcome == "continued"))
      return refuse("run " + std::to_string(e.run) + " imported into the host batch " +
                    e.hostBatch + " after it. Undo run " + std::to_string(e.run) + " first.");
  }

  // The host batch must still hold every transaction the run posted.
  Plan plan;
  plan.run = run;
  plan.hostBatch = target->hostBatch;
  plan.hostDesc = target->hostDescFile;
  ImportRegister reg(ctx_.fs, ctx_.values.DataPath);
  std::vector<RegisterEntry> registered;
  if (!reg.Open(false, &error) || (registered = reg.OfRun(run, &error), !error.empty())) {
    ctx_.ui.Error(reg.ReadFailure(error));
    return false;
  }
  // A batch that posted nothing, or whose lastSeq is below firstSeq, adds no range.
  for (const HistoryBatch& b : target->batches)
    if (b.outcome.lastSeq >= b.outcome.firstSeq && b.outcome.posted > 0)
      plan.seqs.push_back({b.outcome.firstSeq, b.outcome.lastSeq});
  if (posted > 0) {
    // When the register has no entries for the run, a highest Auto of 0 in the host batch is
    // reported as gone, and anything else as unknown to the register.
    const std::string gone = "the host batch " + plan.hostBatch +
                             " no longer holds its transactions (it has been merged or erased).";
    // A run from before the register was kept cannot be told apart from later rows. An
    // erased host batch took its entries with it; a new one holds nothing of the run.
    if (registered.empty())
      return refuse(HighestAutoInc(ctx_.fs, plan.hostBatch) == 0
                        ? gone
                        : "the register of imported transactions does not know its transactions.");
    if (!ctx_.fs.FileExists(plan.hostBatch) || registered.size() < posted) return refuse(gone);
    plan.hostId = HostFileId(ctx_.fs, plan.hostBatch);
    // Each transaction's row, as the register noted it: same place, number, client and case.
    std::map<std::uint64_t, const RegisterEntry*> rows;
    // Keyed by the host row's Auto value; entries that share one value collapse into one.
    for (const RegisterEntry& e : registered) rows[e.hostAuto] = &e;
    Table trin(ctx_.fs, "UndoTB");
    try {
      trin.SetTableName(plan.hostBatch + ";RES:Batch");
      trin.Open();
      std::uint64_t found = 0;
      for (trin.First(); !trin.Eof() && !trin.IsEmpty(); trin.Next()) {
        const auto it = rows.find(static_cast<std::uint64_t>(trin.AsFloat("Auto")));
        if (it == rows.end()) continue;
        const RegisterEntry& e = *it->second;
        if (Trim(trin.AsString("SeqNumber")) == Trim(e.hostSeq) &&
            Trim(trin.AsString("Client")) == Trim(e.client) &&
            Trim(trin.AsString("Case")) == Trim(e.caseSuffix))
          ++found;
      }
      // Each entry must be matched by a row with the same Auto, SeqNumber, Client and Case after
      // trimming; with 3 entries and only 2 matching rows, the undo is refused.
      if (found < rows.size()) return refuse(gone);
    } catch (const TableError& e) {
      ctx_.ui.Error("Unable to read the host batch " + plan.hostBatch + ".\r\r" + e.what() +
                    kContactLine);
      return false;
    }
  }

  // Every renamed batch goes back to a free name.
  for (const HistoryBatch& b : target->batches) {
    const BatchOutcome& o = b.outcome;
    if (o.renamedFile.empty()) continue;
    // Each renamed batch brings two renames, the batch and its description file. The original
    // names come from the recorded disk paths when present, otherwise from the remote file name
    // and DescPathOf.
    const Rename pairs[] = {
        {o.renamedFile, b.diskPath.empty() ? o.remoteFile : b.diskPath},
        {o.renamedDescFile.empty() ? DescPathOf(o.renamedFile, true) : o.renamedDescFile,
         b.diskDescPath.empty() ? DescPathOf(o.remoteFile, false) : b.diskDescPath}};
    for (const Rename& r : pairs) {
      if (!ctx_.fs.Exists(r.from))
        return refuse("its renamed batch file " + r.from + " is missing.");
      if (ctx_.fs.Exists(r.to)) return refuse("the name " + r.to + " is taken.");
      plan.renames.push_back(r);
    }
  }
  for (const HistoryBatch& b : target->batches) {
    const BatchOutcome& o = b.outcome;
    // Reject names are compared upper-cased against those of later runs; each kept reject file
    // adds its description file as a second entry.
    if (o.rejectFile.empty() || laterRejects.count(UpperAscii(o.rejectFile))) continue;
    plan.rejectFiles.push_back(o.rejectFile);
    plan.rejectFiles.push_back(o.rejectDescFile.empty() ? DescPathOf(o.rejectFile, false)
                                                        : o.rejectDescFile);
  }

  std::string question = "Undo run " + std::to_string(run) + " of " + target->started + "?\r\r";
  for (const HistoryBatch& b : target->batches)
    question += b.outcome.remoteFile + ": " + std::to_string(b.outcome.posted) + " posted, " +
                std::to_string(b.outcome.rejected) + " rejected\r";
  question += "\rIts transactions are taken out of the host batch " + plan.hostBatch +
              ", its reject files are deleted and its batches get their original names back.";
  if (ctx_.ui.Ask(MessageKind::Question, question, Buttons::YesNoDefaultNo) != Answer::Yes)
    return false;

  HistoryEntry e;
  e.kind = "undo";
  const auto now =
      static_cast<std::int64_t>(std::chrono::system_clock::to_time_t(ctx_.clock.Now()));
  e.started = e.ended = HistoryTime(now);
  e.login = LoginName();
  e.machine = MachineName();
  e.workstation = ctx_.values.WSID;
  e.workingDate = ctx_.values.SystemFileDate;
  e.version = ProgramVersion();
  e.hostBatch = target->hostBatch;
  e.hostDescFile = target->hostDescFile;
  e.outcome = "undone";
  e.undoneRun = run;
  e.batches = target->batches;
  e.run = 1;  // numbered when it is added
  // Serialized into the plan so that every attempt, first or resumed, appends the same entry.
  plan.entry = HistoryLine(e);

  Undoer undoer(ctx_);
  // The plan is on disk before the first change; Complete with first set to true may still reverse
  // the renames and remove the plan.
  if (!undoer.WritePlan(plan) || !undoer.Complete(plan, true)) return false;
  ctx_.ui.Information(runText + " has been undone.");
  return true;
}

}  // namespace upfold

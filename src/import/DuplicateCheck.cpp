/*
 * Checks a remote batch against the register of imported transactions in two passes. The first is
 * a cheap bulk read of sequence numbers, looked up in the register in one call. Only when some are
 * known does a table walk compute the identity of each known transaction and ask the register for
 * matching entries. The finding keeps the latest run among the matches. DuplicatesQuestion turns
 * it into the person's question, and ImportDespiteDuplicates turns the answer into import or skip.
 */
#include "import/DuplicateCheck.h"

#include <optional>
#include <set>
#include <vector>

#include "app/AppContext.h"
#include "app/DateConversions.h"
#include "data/BatchFileNames.h"
#include "data/FixedText.h"
#include "data/Layout.h"
#include "data/Table.h"
#include "data/Ui.h"
#include "import/ImportRegister.h"
#include "import/ImportText.h"
#include "platform/DosFs.h"
#include "platform/DosPath.h"
#include "recman/DataFile.h"

namespace upfold {

bool FindDuplicates(AppContext& ctx, const std::string& dosPath, DuplicateFinding& finding) {
  // Reset so that a finding from an earlier batch never carries over, including on the early
  // returns below.
  finding = DuplicateFinding{};
  ImportRegister reg(ctx.fs, ctx.values.DataPath);
  std::string error;
  if (!reg.Open(false, &error)) {
    ctx.ui.Error(reg.ReadFailure(error));
    return false;
  }
  // With no register file nothing was ever imported, so the untouched finding reports no
  // duplicates.
  if (!reg.Exists()) return true;
  const std::string remoteWs = RemoteWsOf(FileNameOf(dosPath));
  // Shows the register's read failure with whatever error text the last register call left; both
  // lookups below use it.
  const auto failed = [&] {
    ctx.ui.Error(reg.ReadFailure(error));
    return false;
  };
  // First the sequence numbers alone, read in bulk and looked up in one pass: a new batch's
  // are all unknown, and no identity needs computing.
  const Layout* layout = FindLayout("RemBatch");
  const FieldDef* seqField = layout ? layout->Field("SequenceNumber") : nullptr;
  const std::optional<std::string> host = ctx.fs.ToDataFile(dosPath);
  DataFile raw;
  if (seqField == nullptr || !host || raw.Open(*host, OpenMode::ReadOnly) != RmStatus::Success)
    return true;  // the run reports a batch it cannot read
  std::vector<std::string> sequences, records;
  for (RmStatus st = raw.GetMany(GetOp::First, 0, 500, records); st == RmStatus::Success;
       st = raw.GetMany(GetOp::Next, 0, 500, records)) {
    for (const std::string& record : records) {
      ++finding.total;
      // A record too short to hold the whole field still counts in total but gives no sequence
      // number.
      if (record.size() >= static_cast<std::size_t>(seqField->offset + seqField->length))
        sequences.push_back(record.substr(seqField->offset, seqField->length));
    }
  }
  static_cast<void>(raw.Close());  // read only: its reads are done
  std::set<std::string> known;
  if (!reg.KnownSequences(remoteWs, sequences, &known, &error)) return failed();
  // When no number is known the table is never opened and found stays 0, so
  // ImportDespiteDuplicates imports without asking.
  if (known.empty()) return true;

  // Then the identities of the transactions whose numbers the register knows.
  Table remote(ctx.fs, "RemoteTB");
  TransactionReader reader;
  try {
    remote.SetTableName(dosPath + ";RES:RemBatch");
    remote.Open();
    for (remote.First(); !remote.Eof() && !remote.IsEmpty(); remote.Next()) {
      const std::string sequence = remote.AsString("SequenceNumber");
      // The known set is matched against the trimmed number, while Find below is given the number
      // untrimmed.
      if (!known.count(Trim(sequence))) continue;
      const std::vector<RegisterEntry> found =
          reg.Find(remoteWs, sequence, reader.Entry(remote, remoteWs).identity, &error);
      if (!error.empty()) return failed();
      if (found.empty()) continue;
      ++finding.found;
      const RegisterEntry& latest = found.back();
      // Uses >= so that a later match of the same run replaces the date and host batch; since run
      // starts at 0, the first match always sets them. Matches of runs 3, 5, 5 leave the third
      // match's values.
      if (latest.run >= finding.run) {
        finding.run = latest.run;
        finding.workingDate = latest.workingDate;
        finding.hostBatch = HostBatchPath(ctx.values.DataPath, latest.hostWs);
      }
    }
  } catch (const TableError&) {
    // Partial counts are dropped, so found is 0 and the batch is imported without the question.
    finding = DuplicateFinding{};  // the run reports a batch it cannot read
  }
  return true;
}

std::string DuplicatesQuestion(AppContext& ctx, const std::string& dosPath,
                               const DuplicateFinding& f) {
  const std::string date = FileDateToDisplayDate(f.workingDate, true, ctx.formats, ctx.ui);
  return std::to_string(f.found) + " of " + std::to_string(f.total) + " transactions in " +
         dosPath + " were already imported on " + date + " (run " + std::to_string(f.run) + ", " +
         f.hostBatch + "). Import them again?";
}

bool ImportDespiteDuplicates(AppContext& ctx, const std::string& dosPath) {
  DuplicateFinding finding;
  if (!FindDuplicates(ctx, dosPath, finding)) return false;
  if (finding.found == 0) return true;
  // With No as the default, a question closed without a Yes skips the batch.
  return ctx.ui.Ask(MessageKind::Question, DuplicatesQuestion(ctx, dosPath, finding),
                    Buttons::YesNoDefaultNo) == Answer::Yes;
}

}  // namespace upfold

// Posting an accepted transaction to the host batch: the transaction record, its description
// lines and, on a dummy case, one receptor transaction per fee-split record (SplitFee).

#include <cmath>
#include <cstdio>

#include "app/AppContext.h"
#include "data/FixedText.h"
#include "data/Layout.h"
#include "data/PackedDecimal.h"
#include "data/Table.h"
#include "data/Ui.h"
#include "import/ImportRun.h"
#include "import/RunData.h"

namespace upfold {

namespace {

// RoundToUnscaled gives the value as a whole count of 10^-decimals units, and dividing by
// 10^decimals scales it back, so an unscaled 23 at one decimal becomes 2.3. When no unscaled value
// comes back, the input is returned unrounded.
double RoundTo(double value, int decimals) {
  const std::optional<std::int64_t> unscaled = RoundToUnscaled(value, decimals);
  return unscaled ? static_cast<double>(*unscaled) / std::pow(10.0, decimals) : value;
}

}  // namespace

// Appends one row in the order JoinGroup, Append, fill, Post. A failing table step cancels any
// pending insert, reports the table name with the error and fails the batch, so a false return
// needs no further message from the caller. When high is given, it keeps the largest first-field
// value posted so far.
bool ImportRun::AppendRecord(Table& table, const std::string& name,
                             const std::function<void(Table&)>& fill, std::uint64_t* high) {
  const auto fail = [&](const char* what, const TableError& e) {
    // Append can fail before the table enters insert mode, so only a pending insert is cancelled.
    if (table.State() == TableState::Insert) table.Cancel();
    ctx_.ui.Information(what + name + "\r\r" + e.what() + TransactionNote(&e) + kContactLine);
    Fail(Scope::Batch);
    return false;
  };
  if (!JoinGroup(table, name)) return false;
  try {
    table.Append();
  } catch (const TableError& e) {
    return fail("Unable to put file in append mode ", e);
  }
  try {
    fill(table);
  } catch (const TableError& e) {
    return fail("Unable to set values to ", e);
  }
  try {
    table.Post();
  } catch (const TableError& e) {
    return fail("Unable to post to ", e);
  }
  // A null high skips reading back the posted row.
  if (high) {
    // The record's auto-increment value, for the journal's marks.
    const double written = table.AsFloat(table.GetLayout()->fields.front().name);
    *high = std::max(*high, static_cast<std::uint64_t>(written));
  }
  return true;
}

// Writes wv_.description back out in 78-character slices, one row per slice, all under the same
// sequence number. This mirrors how ReadRecord joins the remote lines at 78 characters each.
// Suffixes come from the line number when rejectSuffixes is set, otherwise from kSuffixes, whose
// length caps the line count.
bool ImportRun::WriteDescriptionLines(Table& table, const std::string& name, const std::string& seq,
                                      bool rejectSuffixes, std::uint64_t* high) {
  std::string text = wv_.description;
  const std::size_t maxLines = std::string_view(kSuffixes).size();
  // The test is on all of the remaining text, so trailing blank slices are never written, while a
  // blank slice followed by more text is.
  for (std::size_t n = 1; !Trim(text).empty(); ++n) {
    std::string suffix;
    if (rejectSuffixes) {
      char digits[24];
      std::snprintf(digits, sizeof digits, "%02zu", n);
      suffix = digits[0];
    } else {
      if (n > maxLines) {
        // The host batch has no suffix for more lines; the whole text stays in the renamed
        // remote batch.
        ctx_.ui.Information("The description of transaction " + Trim(seq) + " (" +
                            Trim(wv_.client) + "-" + Trim(wv_.caseSuffix) + ") of " +
                            remoteFileName_ + " has more than " + std::to_string(maxLines) +
                            " lines. Only the first " + std::to_string(maxLines) +
                            " lines were imported.");
        break;
      }
      suffix = kSuffixes[n - 1];
    }
    const std::string line = LeftFit(text.substr(0, std::min<std::size_t>(78, text.size())), 78);
    const bool ok = AppendRecord(
        table, name,
        [&](Table& t) {
          t.SetAsString("SequenceNumber", seq);
          t.SetAsString("SequenceSuffix", suffix);
          t.SetAsString("Description", line);
        },
        high);
    // AppendRecord has already reported the error and failed the batch.
    if (!ok) return false;
    // The slice is removed only after its row posts, so n and the remaining text stay in step; a
    // last slice shorter than 78 is fitted to 78 columns above.
    text.erase(0, std::min<std::size_t>(78, text.size()));
  }
  return true;
}

// Posts the accepted record as one host row, then its description rows, then, for a dummy case,
// the receptor rows. Each step runs only if the one before it succeeded, and all of them share the
// sequence number taken here.
void ImportRun::WriteTrin() {
  WorkingValues& w = wv_;
  // The counter advances before any write, so a failed post still uses up its number.
  ++nextSeq_;
  const std::string seq = RightJust(std::to_string(nextSeq_), 8);

  HostAmounts own;
  own.client = w.client;
  own.caseSuffix = w.caseSuffix;
  own.hndr = w.hndr;
  own.otherCode = w.fixedBilling;
  own.billableEmployee = w.billableEmployee;
  own.actualHours = w.actualHours;
  own.billableHours = w.billableHours;
  // A payment keeps the amount it was recorded with (nothing is computed for it) and its
  // breakdown by kind, so that it reaches the host batch like every accepted transaction.
  own.actualAmount = w.type == "P" ? w.storedActualAmount : w.actualAmount;
  own.billableAmount = w.type == "P" ? 0 : w.billableAmount;
  if (!AppendRecord(T().TrinScratchTB, remoteFileName_, FillHost(own, seq), &hostHigh_)) return;
  postedAuto_ = hostHigh_;  // the row just posted: the highest so far
  // Only fees are noted, with the group cut to two characters.
  if (w.type == "F") budgets_->NoteFee(w.client, w.caseSuffix, LeftFit(w.group, 2));
  if (!WriteDescriptionLines(T().DescScratchTB, remoteDescName_, seq, false, &hostDescHigh_))
    return;
  // CalcAmounts sets hndr to "D" for a case whose Case Status 2 is D; SplitFee then rewrites it to
  // "R".
  if (w.hndr == "D") SplitFee(seq);
}

// The returned filler copies the amounts and the sequence number, but reads type, date, group,
// employee and payment breakdown from wv_ when it runs. It therefore has to be called while wv_
// still holds the record, as AppendRecord does at once. Text fields are fitted to fixed host
// widths.
std::function<void(Table&)> ImportRun::FillHost(const HostAmounts& a, const std::string& seq) {
  return [this, a, seq](Table& t) {
    const WorkingValues& w = wv_;
    t.SetAsString("Client", LeftFit(a.client, 7));
    t.SetAsString("Case", LeftFit(a.caseSuffix, 7));
    t.SetAsString("Trtype", LeftFit(w.type, 1));
    t.SetAsString("TrDate", LeftFit(w.transDate, 6));
    t.SetAsString("SubType", LeftFit(w.subType, 1));
    t.SetAsString("Aemp", LeftFit(w.employee, 4));
    t.SetAsString("LastTouchDate", LeftFit(ctx_.values.SystemFileDate, 6));
    t.SetAsString("Hndr", LeftFit(a.hndr, 1));
    t.SetAsString("Group", LeftFit(w.group, 2));
    t.SetAsString("OtherCode", LeftFit(a.otherCode, 1));
    t.SetAsFloat("AUnits", a.actualHours);
    t.SetAsFloat("ADollars", a.actualAmount);
    t.SetAsString("Bemp", LeftFit(a.billableEmployee, 4));
    t.SetAsFloat("BUnits", a.billableHours);
    t.SetAsFloat("BDollars", a.billableAmount);
    static constexpr const char* kBreakdown[] = {"FeeDollars", "DCDollars", "ICDollars",
                                                 "FCDollars",  "STDollars", "RetDollars"};
    // The six columns follow the order in which ReadRecord fills paymentBreakdown, and they are
    // zero for every type but P.
    for (std::size_t i = 0; i < 6; ++i)
      t.SetAsFloat(kBreakdown[i], w.type == "P" ? w.paymentBreakdown[i] : 0);
    t.SetAsString("InvoiceNumber", std::string(8, ' '));
    t.SetAsString("SeqNumber", seq);
    t.SetAsString("Unassigned", std::string(11, ' '));
  };
}

// Writes one receptor row per fee-split entry of the dummy client and case, sharing the dummy's
// sequence number. Each receptor gets the dummy's billable hours as its actual hours, and a
// percentage of them as billable hours: FeePerCent for a fee, CostPerCent otherwise.
void ImportRun::SplitFee(const std::string& seq) {
  WorkingValues& w = wv_;
  // w.hndr stays "R" after this method returns.
  w.hndr = "R";
  Table& splits = T().FeeSplitTB;
  const std::string client = Trim(w.client);
  const std::string caseSuffix = Trim(w.caseSuffix);
  const auto sameClient = [&] { return Trim(splits.AsString("DummyClient")) == client; };
  const auto sameCase = [&] { return Trim(splits.AsString("DummyCase")) == caseSuffix; };
  // FindNearest lands at or after the concatenated key. Entries of the same dummy client with
  // another case are stepped over until the case matches or the client changes.
  splits.FindNearest({w.client + w.caseSuffix, "", ""});
  while (!splits.Eof() && !splits.IsEmpty() && sameClient() && !sameCase()) splits.Next();
  const bool fee = w.type == "F";
  const double hours = w.billableHours;
  while (!splits.Eof() && !splits.IsEmpty() && sameClient() && sameCase()) {
    const double share = splits.AsFloat(fee ? "FeePerCent" : "CostPerCent") / 100;
    HostAmounts r;
    r.client = splits.AsString("ReceptorClient");
    r.caseSuffix = splits.AsString("ReceptorCase");
    r.hndr = "R";
    r.billableEmployee = w.employee;
    r.actualHours = hours;
    // A stored amount, or any cost, keeps the dummy's actual amount, and the rate is derived from
    // it: 300 over 4 hours gives 75.
    if (w.actualAmount != 0 || w.type == "C") {
      r.actualAmount = w.actualAmount;
      w.rate = w.actualAmount != 0 && hours != 0 ? w.actualAmount / hours : 0;
      w.fixedBilling.clear();
    } else {
      // -1 is the stored value that CalcAmounts also turns into a zero actual amount, so the rate
      // and the amount are both 0.
      if (w.storedActualAmount == -1) {
        w.rate = 0;
      } else if (!CalcTheRate(w.employee, w.group, w.empDept, w.empClass, r.client, r.caseSuffix)) {
        // No receptor is written with a rate that could not be read; the failure drops
        // everything the record wrote.
        return;
      }
      r.actualAmount = w.rate * hours;
    }
    // With a tenth-rounded format the amount uses the unrounded hours. For example, 2 hours at a
    // 0.33 share is 0.66 billable hours; at rate 150 the amount is 99, while the hours field gets
    // the one-decimal result of RoundTo.
    double billableHours = hours * share;
    if (fee) {
      if (RoundToTenth()) {
        r.billableAmount = w.rate * billableHours;
        billableHours = RoundTo(billableHours, 1);
      } else {
        r.billableAmount = r.actualAmount * share;
        billableHours = RoundTo(billableHours, 2);
      }
    } else {
      // Cost receptors keep their billable hours unrounded.
      r.billableAmount = r.actualAmount * share;
    }
    r.billableHours = billableHours;
    r.otherCode = w.fixedBilling;
    // Unless createZeroReceptors_ is "Y", receptors whose billable amount is zero or negative are
    // not written, but the split entry is still stepped past.
    if (createZeroReceptors_ == "Y" || r.billableAmount > 0) {
      // A failed receptor ends the loop; AppendRecord has already failed the batch.
      if (!AppendRecord(T().TrinScratchTB, remoteFileName_, FillHost(r, seq), &hostHigh_)) return;
    }
    splits.Next();
  }
}

}  // namespace upfold

// Rates from the group-rate and employee-rate tables, the amounts of an accepted record and
// the case's billing status, and whether receptor hours are rounded to tenths.

#include "app/AppContext.h"
#include "data/FixedText.h"
#include "data/Table.h"
#include "data/Ui.h"
#include "import/ImportRun.h"
#include "import/RunData.h"

namespace upfold {

// Searches for a rate in a fixed order and records its source in rateLevel. With a group it tries
// group-rate rows by employee (1), department (2) and class (3). Otherwise, through the case's
// rate code, it tries the employee rate (4), then department (5) and class (6) rows. With nothing
// found the rate stays 0. False comes only from an unreadable receptor case, after the batch has
// failed.
bool ImportRun::CalcTheRate(const std::string& employee, const std::string& group,
                            const std::string& dept, const std::string& empClass,
                            const std::string& receptorClient, const std::string& receptorCase) {
  WorkingValues& w = wv_;
  w.rate = 0;
  w.rateKind.clear();
  w.rateLevel = 0;
  const std::string emp4 = LeftFit(employee, 4);
  const std::string group4 = LeftFit(Trim(group), 4);
  const std::string dept4 = LeftFit(dept, 4);
  const std::string class4 = LeftFit(empClass, 4);
  Table& rates = T().GroupRateTB;
  // A group-rate record of that kind and code; a blank department or class has no rate.
  const auto groupRate = [&](const char* kind, const std::string& code, const char* flag,
                             const std::string& rateOrGroup, int level) {
    if (Trim(code).empty() || !rates.FindKey({kind, code, flag, rateOrGroup})) return false;
    w.rateKind = rates.AsString("FixedFeeSwitch");
    w.rate = rates.AsFloat("RateOrAmount");
    w.rateLevel = level;
    return true;
  };

  bool found = false;
  if (!Trim(group).empty()) {
    found = groupRate("E", emp4, "G", group4, 1) || groupRate("D", dept4, "G", group4, 2) ||
            groupRate("M", class4, "G", group4, 3);
  }
  if (!found) {
    std::string rateCode;
    // A receptor client or case takes precedence over the record's own case, whose rate code
    // GetCaseInfo stored.
    if (!Trim(receptorClient).empty() || !Trim(receptorCase).empty()) {
      // A receptor of a fee split is billed at its own case's rate code.
      Table& cases = T().CaseTB;
      try {
        // The key is built as GetCaseInfo builds it: client left-fitted, trimmed case right-fitted
        // to seven.
        if (cases.FindKey({LeftFit(receptorClient, 7), RightFit(Trim(receptorCase), 7)}))
          rateCode = cases.AsString("Billing Rate Code");
      } catch (const TableError& e) {
        ctx_.ui.Information("Unable to read YCase.lf file " + remoteFileName_ + "\r\r" + e.what() +
                            kContactLine);
        Fail(Scope::Batch);
        return false;
      }
    } else if (w.caseFound) {
      rateCode = w.caseBillingRateCode;
    }
    if (!Trim(rateCode).empty()) {
      const std::string code2 = LeftFit(rateCode, 2);
      Table& empRates = T().EmpRateTB;
      // An employee rate sets no rateKind, so fixedBilling ends blank at level 4.
      if (!Trim(emp4).empty() && empRates.FindKey({emp4, code2})) {
        w.rate = empRates.AsFloat("Rate");
        w.rateLevel = 4;
      } else if (!groupRate("D", dept4, "R", code2, 5) && !groupRate("M", class4, "R", code2, 6)) {
        w.rate = 0;
      }
    }
  }
  // A rate kind of "F" makes CalcAmounts take the rate as the whole amount, and FillHost writes
  // "F" as OtherCode.
  w.fixedBilling = w.rateKind == "F" ? "F" : "";
  return true;
}

// Looks at the case in wv_, which during SplitFee is the dummy case, not the receptor. A missing
// case or Tsc2 row means no tenth rounding.
bool ImportRun::RoundToTenth() {
  Table& cases = T().CaseTB;
  if (!cases.FindKey({wv_.client, wv_.caseSuffix})) return false;
  const std::string format = LeftFit(cases.AsString("Alt Billing Format"), 3);
  Table& tsc = T().Tsc2TB;
  return tsc.FindKey({format, "2"}) && tsc.AsString("RoundRecepToTenth") == "Y";
}

// Only fees and costs are computed; a transfer takes its stored amount negated, and a payment is
// left as read. For each stored amount, 0 means compute it, -1 means force zero, and any other
// value is kept.
bool ImportRun::CalcAmounts() {
  WorkingValues& w = wv_;
  if (w.type == "F" || w.type == "C") {
    const bool fee = w.type == "F";
    const double storedActual = w.storedActualAmount;
    if (storedActual == 0) {
      if (fee && w.rate == 0 && !Trim(w.employee).empty()) {
        if (!CalcTheRate(w.employee, w.group, w.empDept, w.empClass, "", "")) return false;
        // With a flat kind the rate is the amount itself, whatever the hours.
        w.actualAmount = w.rateKind == "F" ? w.rate : w.actualHours * w.rate;
      } else {
        // A cost group with switch "U" supplies its group rate, loaded by FindGrpInTB, as the
        // hourly rate.
        if (!fee && w.rate == 0 && w.groupRateSwitch == "U") w.rate = w.groupRate;
        w.actualAmount = w.actualHours * w.rate;
      }
    } else if (storedActual == -1) {
      w.actualAmount = 0;
    } else {
      w.actualAmount = storedActual;
    }

    const double storedBillable = w.storedBillableAmount;
    if (storedBillable == 0) {
      if (fee) {
        if (w.rate == 0 && !Trim(w.storedBillableEmployee).empty())
          CalcTheRate(w.storedBillableEmployee, w.group, w.empDept, w.empClass, "", "");
        w.billableAmount = w.rateKind == "F" ? w.rate : w.billableHours * w.rate;
      } else {
        if (w.rate == 0) w.rate = w.groupRate;
        // Switch "M" makes the group rate a multiplier of the actual amount: 0.1 on 200 gives 20.
        w.billableAmount =
            w.groupRateSwitch == "M" ? w.actualAmount * w.rate : w.billableHours * w.rate;
      }
    } else if (storedBillable == -1) {
      w.billableAmount = 0;
    } else {
      w.billableAmount = storedBillable;
    }

    // Case Status 2 D marks the dummy case that WriteTrin later splits; N bills nothing and zeroes
    // the billable hours.
    if (w.caseStatus2 == "D") {
      w.billableAmount = 0;
      w.billableEmployee = std::string(4, ' ');
      w.hndr = "D";
    } else if (w.caseStatus2 == "N") {
      w.billableAmount = 0;
      w.hndr = "N";
      w.billableHours = 0;
    }
  } else if (w.type == "T") {
    // A stored 125 becomes -125.
    w.actualAmount = -1 * w.storedActualAmount;
  }
  return true;
}

}  // namespace upfold

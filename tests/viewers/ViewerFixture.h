#pragma once
// A host installation with the table set, for the batch viewers: remote batches and reject
// files with their description files in C:\MFW\DATA, made straight through the record manager.

#include <memory>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "data/FixedText.h"
#include "data/TableFixture.h"
#include "import/VantroDM.h"
#include "platform/Clock.h"

namespace upfold::test {

// One transaction of a batch: its fields and the first line of its description ("" none).
struct Txn {
  std::string client = "ACME";
  std::string emp = "DBE";
  CivilDate date{2026, 12, 1};
  std::string type = "F";
  double hours = 1;
  std::string marker = "+++";
  std::string desc;

  Txn& Client(std::string v) {
    client = std::move(v);
    return *this;
  }
  Txn& Emp(std::string v) {
    emp = std::move(v);
    return *this;
  }
  Txn& On(CivilDate v) {
    date = v;
    return *this;
  }
  Txn& Type(std::string v) {
    type = std::move(v);
    return *this;
  }
  Txn& Hours(double v) {
    hours = v;
    return *this;
  }
  Txn& Marker(std::string v) {
    marker = std::move(v);
    return *this;
  }
  Txn& Desc(std::string v) {
    desc = std::move(v);
    return *this;
  }
};

class ViewerFixture : public TableFixture {
 protected:
  ViewerFixture() { values.DataPath = "C:\\MFW\\DATA"; }

  static std::string Record(const Txn& t, int seq) {
    return Rec("RemBatch")
        .Text("ClientCode", t.client)
        .Text("CaseSuffix", "      1")
        .Text("Type", t.type)
        .Text("EmployeeCode", t.emp)
        .Date("TransactionDate", t.date)
        .Number("ActualHours", t.hours)
        .Text("SequenceNumber", RightJust(std::to_string(seq), 8))
        .Text("Unassigned2", t.marker);
  }
  // The batch file `name` and its description file (every "TRIN" of the name as "DESC");
  // DOS path of the batch.
  std::string MakeBatch(const std::string& name, const std::vector<Txn>& txns,
                        bool withDesc = true) {
    std::vector<std::string> records;
    std::vector<std::string> descs;
    for (std::size_t i = 0; i < txns.size(); ++i) {
      records.push_back(Record(txns[i], static_cast<int>(i + 1)));
      if (!txns[i].desc.empty())
        descs.push_back(Rec("RemBatchD")
                            .Text("SequenceNumber", RightJust(std::to_string(i + 1), 8))
                            .Text("SequenceSuffix", "0")
                            .Text("Description", txns[i].desc));
    }
    if (withDesc) {
      std::string descName = name;
      descName.replace(0, 4, "DESC");
      MakeFile(descName, "RemBatchD", descs);
    }
    return MakeFile(name, "RemBatch", records);
  }

  RunValues values;
  FakeClock clock;
  AppContext ctx{registry, *fs, clock, ui, values, {}};
  VantroDM dm{ctx};
};

}  // namespace upfold::test

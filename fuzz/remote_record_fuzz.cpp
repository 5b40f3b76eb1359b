// One remote transaction through the import's checks and pricing, against a small fixed office
// (the import tests' fixture). The input overlays a good fee record: its first two bytes give
// the offset, the rest the bytes written there, so every field can hold anything, garbage in
// packed fields included. A record the checks pass is priced.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "QuietUi.h"
#include "data/AbortError.h"
#include "data/KeyCatalogue.h"
#include "data/TableError.h"
#include "import/ImportFixture.h"
#include "recman/DataFile.h"

namespace upfold::test {
namespace {

class Office : public ImportFixture {
 public:
  Office() {
    AddCase("ACME", "1", {{"Billing Rate Code", "01"}});
    AddCase("ACME", "2", {{"Case Status 1", "X"}});
    AddCase("PAID", "1", {{"Case Status 1", "P"}});
    AddCase("DUMMY", "1", {{"Case Status 2", "D"}});
    AddCase("NOCH", "1", {{"Case Status 2", "N"}, {"Billing Rate Code", "01"}});
    AddEmployee("DBE", "LI", "AS");
    AddEmployee("EMA", "RE", "PL");
    AddEmployee("OFE", "CO", "CL", "N");
    for (const char* g : {"CT", "DR", "CF", "WL"}) AddGroup("F", g);
    AddGroup("D", "CR");
    AddGroup("I", "PC");
    AddGroup("T", "DP");
    AddGroup("X", "GN");
    AddGroupRate("E", "DBE", "G", "DR", 120);
    AddGroupRate("E", "EMA", "G", "WL", 500, "F");
    AddGroupRate("D", "LI", "G", "CT", 300);
    AddGroupRate("R", "X", "G", "CR", 1.15, "M");
    AddGroupRate("I", "X", "G", "PC", 0.25, "U");
    AddEmpRate("DBE", "01", 245);
    AddRemote("TRIN01.RME", {}, {"Drafting"});
    good_ = RawRemote();
    // Messages go nowhere: the scripted Ui of the tests expects none.
    ctx = std::make_unique<AppContext>(AppContext{registry, *fs, clock, quiet_, values, {}});
    data = std::make_unique<TestRunData>(*fs, quiet_);
  }
  void TestBody() override {}

  void Run(const std::uint8_t* bytes, std::size_t size) {
    std::string record = good_;
    if (size >= 2 && !record.empty()) {
      std::size_t at = (bytes[0] | bytes[1] << 8) % record.size();
      for (std::size_t i = 2; i < size && at < record.size(); ++i) record[at++] = char(bytes[i]);
    }
    WriteRemote(record);
    auto run = RunOnFirstRecord("TRIN01.RME");
    ImportRunTestAccess access(*run);
    try {
      if (!access.ReadRecord() || !access.CheckRecord()) return;
      if (access.Working().rejectMask == 0) (void)access.CalcAmounts();
    } catch (const AbortError&) {
    } catch (const TableError&) {  // both are shown by the run, which stops the batch
    }
  }

 private:
  std::string RawRemote() {
    DataFile file;
    std::string key, record;
    if (file.Open(HostPath(RemotePath("TRIN01.RME"))) != RmStatus::Success ||
        file.GetFirst(0, key, record) != RmStatus::Success)
      std::abort();  // the fixture's own record: the office is broken
    return record;
  }
  void WriteRemote(std::string record) {
    const std::string host = HostPath(RemotePath("TRIN01.RME"));
    std::filesystem::remove(host);
    DataFile file;
    if (DataFile::Create(host, *FileSpecFor("RemBatch")) != RmStatus::Success ||
        file.Open(host) != RmStatus::Success)
      std::abort();
    (void)file.Insert(record);  // a record the keys refuse leaves an empty batch
  }

  fuzz::QuietUi quiet_;
  std::string good_;
};

}  // namespace
}  // namespace upfold::test

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto* office = new upfold::test::Office;
  office->Run(data, size);
  return 0;
}

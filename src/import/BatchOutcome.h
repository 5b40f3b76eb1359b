#pragma once
// What an import run did with one remote batch, kept for the import history: enough to tell
// later which files the run touched (the reject pair made or reused, the new names) and what
// it posted.

#include <cstdint>
#include <string>

namespace upfold {

struct BatchOutcome {
  std::string remoteFile;      // DOS path as chosen
  std::uint64_t inFile = 0;    // records in the batch
  std::uint64_t skipped = 0;   // records an interrupted run had done before this one
  std::uint64_t posted = 0;    // remote transactions posted by this run
  std::uint64_t rejected = 0;  // remote transactions rejected by this run
  // The host batch's sequence numbers this run gave the batch's transactions (receptors
  // included): above firstSeq - 1, up to lastSeq; lastSeq < firstSeq when it posted none.
  std::uint64_t firstSeq = 0;
  std::uint64_t lastSeq = 0;
  double hours = 0;        // billable hours of the fees posted
  double fees = 0;         // billable amount of the fees posted
  double costs = 0;        // billable amount of the costs posted
  std::string rejectFile;  // DOS path of the reject pair's first file; empty: none
  std::string rejectDescFile;
  // How the reject pair came about: "new", "reused" (the oldest pair was deleted for its
  // number) or "continued" (an interrupted run's pair went on); empty when there is none.
  std::string rejectFileKind;
  std::string renamedFile;  // empty when the batch was not renamed
  std::string renamedDescFile;
  bool failed = false;
  // Not imported: it held transactions already imported, and the person chose to skip it.
  bool duplicatesSkipped = false;
};

}  // namespace upfold

#pragma once
// The register of imported transactions: every remote transaction posted to a host batch,
// under an identity that survives renaming and re-export (the remote workstation, sequence
// number, dates, codes, hours and amounts, hashed), with the run that posted it and the host
// batch row it became. The import asks it before posting a batch again, and an undo removes
// a run's entries. Rejects are not registered; a transaction posted again is registered again.
//
// The file is a data file of the record manager, <DataPath>\Upfold\Register.dat, shared by
// every workstation of the office. Record (128 bytes): AutoInc (4, key 0); Identity (32 hex
// digits); Run (8, right-justified, key 2, duplicates); remote WSID (2, upper case) and
// SequenceNumber (8, right-justified), together key 1 (duplicates); StringTransDate (6),
// ClientCode (7), CaseSuffix (7), EmployeeCode (4), Type (1) as stored; the run's working
// date (6); the host WSID (2); the host batch file's
// identity (16 hex digits); the host row's auto-increment value (10 digits) and SeqNumber (8);
// blanks. Three keys only: each costs the import an index write per transaction.
//
// Writing. The run notes each posted transaction within the write group of its host batch
// rows: Note keeps the entry in memory, and Commit, right after the host batch and
// description files, writes the group's entries in look-up key order, in transactions of
// kEntriesPerTransaction entries at most: the register is shared, and another workstation's
// import waits for each of them. While a batch's records go on, CommitBehind writes them on a
// thread of its own instead, and the run's next commit waits for them (Written) before the
// group's mark. A failure or a kill before the run journal's next mark
// leaves host rows above its last mark, which the run's undoing of a failed batch, or
// continuing or starting afresh, removes again, and with them the entries that were written:
// ForgetRunAbove, or Reconcile for the entries whose host rows went that way.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/HostIo.h"
#include "recman/Status.h"

namespace upfold {

class DataFile;
class DosFs;
class Table;
struct FieldDef;
struct Layout;

// One entry, as read back.
struct RegisterEntry {
  std::string identity;
  std::uint64_t run = 0;
  std::string remoteWs, sequence, transDate, client, caseSuffix, employee, type;
  std::string workingDate;  // "YYMMDD" of the run
  std::string hostWs;
  std::string hostId;  // identity of the host batch file, see HostFileId
  std::uint64_t hostAuto = 0;
  std::string hostSeq;
};

// Reads the remote transactions of RemBatch tables for the register, record after record: the
// fields are found in the table's layout once, not by name for each record.
class TransactionReader {
 public:
  // An entry of the register filled with the transaction remote is on (run, dates and host
  // row left to the caller); remoteWs: the workstation of its batch (the characters after
  // "TRIN" in the batch's name). A field the reader cannot take from the record bytes (not in
  // the layout, a date, a number that does not read) is read as the table reads it, with its
  // errors.
  RegisterEntry Entry(const Table& remote, std::string_view remoteWs);

 private:
  static constexpr std::size_t kFieldCount = 10;
  const Layout* layout_ = nullptr;  // the layout fields_ were found in
  const FieldDef* fields_[kFieldCount] = {};
  std::string canonical_;  // kept: its capacity serves the next record
};

// The identity of the remote transaction a RemBatch table is on (see TransactionReader).
std::string TransactionIdentity(const Table& remote, const std::string& remoteWs);
// The remote workstation of a batch file name: "TRIN12.RME" gives "12".
std::string RemoteWsOf(const std::string& batchName);
// A short, stable identity of a data file (its number and birth time, hashed); empty when the
// file cannot be examined.
std::string HostFileId(const DosFs& fs, const std::string& dosPath, HostIo& io = SystemHostIo());

// A row of a host batch as the register notes it.
struct HostRow {
  std::uint64_t hostAuto = 0;
  std::string hostSeq, client, caseSuffix;
};

class ImportRegister;

// Reconciles reg (open) with the workstation's host batch as it stands now (see Reconcile):
// wsid's host batch in dataPath, rowsTakenBack from the recovery before the run. Its identity
// is set in *hostId. False with *error.
bool ReconcileWithHostBatch(ImportRegister& reg, const DosFs& fs, const std::string& dataPath,
                            const std::string& wsid, bool rowsTakenBack, std::string* hostId,
                            std::string* error);

class ImportRegister {
 public:
  // The register of the office whose data folder is dataPath. fs must outlive this object.
  ImportRegister(const DosFs& fs, std::string dataPath);
  ~ImportRegister();
  ImportRegister(const ImportRegister&) = delete;
  ImportRegister& operator=(const ImportRegister&) = delete;

  std::string DosPath() const;  // <DataPath>\Upfold\Register.dat
  // The messages of a register that cannot be opened or read, with the record manager's text
  // and the contact line.
  std::string OpenFailure(const std::string& error) const;
  std::string ReadFailure(const std::string& error) const;
  // Opens the register, making it (and its folder) when create is set; false with *error
  // (the record manager's text) otherwise. Without create a missing register is not an error:
  // Exists() tells.
  bool Open(bool create, std::string* error);
  bool Exists() const;

  // Which of a batch's sequence numbers (as the batch holds them) have an entry of the remote
  // workstation remoteWs, trimmed, in *known: most transactions of a new batch are told apart
  // without computing their identity. One pass along the look-up key, over the numbers in
  // order, which skips ahead where the register holds none of them. False with *error.
  bool KnownSequences(const std::string& remoteWs, const std::vector<std::string>& sequences,
                      std::set<std::string>* known, std::string* error);
  // Entries with this identity, oldest first; remoteWs and sequence are the transaction's, by
  // which the register looks it up.
  std::vector<RegisterEntry> Find(const std::string& remoteWs, const std::string& sequence,
                                  const std::string& identity, std::string* error);
  // Every entry of a run.
  std::vector<RegisterEntry> OfRun(std::uint64_t run, std::string* error);

  // The most entries one transaction of Commit writes: a few milliseconds of the register.
  static constexpr std::size_t kEntriesPerTransaction = 250;

  // Within a write group: adds an entry; Commit makes the group's entries durable, Rollback
  // drops them. False with *error on a failure: the group's entries not yet written are
  // dropped, and those written stay for the caller to remove (see Writing above).
  void Note(const RegisterEntry& entry);
  bool Commit(std::string* error);
  void Rollback();
  // Commit on a thread of its own: the group's entries are handed over and written while the
  // caller goes on with the next group (on another core: the register's inserts cost about
  // as much as a fifth of the import's own work). Written waits for them and answers as
  // Commit would; every other call but Note waits for them first, and Rollback forgets their
  // answer. The register's handle is used by one thread at a time, never by two.
  // False, handing nothing over, when the group has no entries.
  bool CommitBehind();
  bool Written(std::string* error);

  // Removes every entry of a run, in one transaction; false with *error.
  bool ForgetRun(std::uint64_t run, std::string* error);
  // Removes a run's entries of the host batch hostId whose rows lie above hostHigh: those of a
  // batch whose rows were taken back, before the next batch reuses the row numbers.
  bool ForgetRunAbove(std::uint64_t run, const std::string& hostId, std::uint64_t hostHigh,
                      std::string* error);
  // Removes the entries of an erased host batch's rows: the batch was erased before it was
  // merged, so its transactions were never imported. A row (its auto-increment value, SeqNumber,
  // Client and Case, as the host batch holds them) takes the newest of hostWs's entries that
  // noted it: a batch merged earlier had its rows numbered from 1 as well, but before. One
  // pass over the register, then one transaction.
  bool ForgetHostRows(const std::string& hostWs, const std::vector<HostRow>& rows,
                      std::string* error);
  // Gives a run's entries another number (the history numbered the run otherwise).
  bool Renumber(std::uint64_t from, std::uint64_t to, std::string* error);
  // Removes the workstation's newest entries of the host batch hostId whose rows lie above
  // its highest row hostHigh (rolled back after an interrupted run). A host batch with no
  // rows is left alone (merged, its entries stay) unless rowsTakenBack says that recovery
  // emptied it.
  bool Reconcile(const std::string& hostWs, const std::string& hostId, std::uint64_t hostHigh,
                 bool rowsTakenBack, std::string* error);

 private:
  bool Remove(int key, const std::string& keyValue, std::string* error);
  // Writes entries as Commit does; the first status that is not Success.
  RmStatus WriteEntries(std::vector<std::string>& entries);
  void Settle();  // waits for CommitBehind's writing

  const DosFs& fs_;
  std::string dataPath_;
  std::unique_ptr<DataFile> file_;
  bool widened_ = false;
  std::vector<std::string> pending_;  // the group's entries, encoded, in the order noted
  std::vector<std::string> behind_;   // those CommitBehind handed over
  RmStatus behindStatus_ = {};        // their answer, once the writer has ended
  std::jthread writer_;               // last: joined before anything it uses goes
};

}  // namespace upfold

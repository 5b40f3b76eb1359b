/*
 * Gives the import run its view of the table set. It keeps the VantroDM and fourteen of its
 * tables, every one except Remote2TB, the remote viewer's. It forwards OpenTable and sets
 * ProcessName and ErrorsOccurred directly on the table set. It turns the full remote file path
 * into the ProgressFiles that VantroDM::WriteToRegistry takes.
 */
#include "import/VantroRunData.h"

#include "import/VantroDM.h"
#include "platform/DosPath.h"

namespace upfold {

// The list holds fourteen tables, leaving out Remote2TB.
VantroRunData::VantroRunData(VantroDM& dm)
    : dm_(dm), tables_{dm.RemoteTB,     dm.RemoteDescTB,    dm.TrinScratchTB, dm.DescScratchTB,
                       dm.SysopTB,      dm.EmpTB,           dm.EmpRateTB,     dm.SimpleTB,
                       dm.Tsc2TB,       dm.CaseTB,          dm.GroupRateTB,   dm.FeeSplitTB,
                       dm.RejectFileTB, dm.RejectDescFileTB} {}

bool VantroRunData::OpenTable(Table& table, const std::string& dir, const std::string& indexName,
                              const std::string& fileName) {
  return dm_.OpenTable(table, dir, indexName, fileName);
}

void VantroRunData::SetProcessName(const std::string& name) {
  dm_.ProcessName = name;
}

void VantroRunData::SetErrorsOccurred(bool occurred) {
  dm_.ErrorsOccurred = occurred;
}

bool VantroRunData::WriteToRegistry(const std::string& remoteFile, const std::string& rejectFile,
                                    const std::string& numInFile, const std::string& numProcessed,
                                    const std::string& numReject) {
  // VantroDM joins folder and name again with a backslash, so the path must split into the two
  // fields ProgressFiles keeps.
  const FolderAndName split = SplitDosPath(remoteFile);
  ProgressFiles files;
  files.remoteDir = split.folder;
  files.remoteFileName = split.name;
  files.rejectFileName = rejectFile;
  return dm_.WriteToRegistry(numInFile, numProcessed, numReject, files);
}

}  // namespace upfold

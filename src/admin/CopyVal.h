#pragma once
// The "Copy validation files" dialog's logic: packs the master files of the data folder into
// Remmast.zip in a folder the person picks, through the archiver pkzip25 of the program
// folder, and checks that this run made the archive. The Qt dialog shows the drive box, the
// directory list and the file list from this state and calls the handlers.
//
// An archive that was there before the run counts only when the run replaced it, and an
// archiver that ends with a nonzero exit code has failed, whatever it left behind.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace upfold {

struct AppContext;
class ProcessLauncher;

// The master files packed, in this order, each after the data folder.
inline constexpr std::array<const char*, 8> kValidationFiles = {
    "\\YEmpl.lf",  "\\YEmrt.lf", "\\YGrate.lf",  "\\YTable.lf",
    "\\FSplit.lf", "\\Sysop.lc", "\\YClient.lf", "\\YCase.lf"};
inline constexpr const char* kValidationArchive = "\\Remmast.zip";
inline constexpr const char* kMasterFileBackupPath = "MasterFileBackupPath";

// PgmDir + "\pkzip25  -add  -span  " + target + "\Remmast.zip  @" + the list file.
std::string ArchiverCommandLine(const std::string& pgmDir, const std::string& target,
                                const std::string& listFile);

class CopyVal {
 public:
  static constexpr const char* kCaption = "Copy  validation files ";

  // An entry of the directory list: the folders down to the current one, then its
  // subfolders one level deeper.
  struct DirItem {
    std::string name;     // "C:\" for the root, else the folder's name
    std::string dosPath;  // the folder
    int level = 0;        // indentation
    bool current = false;
  };

  // Creation. Everything must outlive this object; terminating tells that the application is
  // closing (the wait for the archiver then ends).
  CopyVal(AppContext& ctx, ProcessLauncher& launcher, std::function<bool()> terminating = {});

  // Showing: the start folder from MasterFileBackupPath (else the data folder's drive), or the
  // program folder's drive when that drive is not ready or is a database drive (which cannot
  // take the archive: named in an error box when it was the stored folder). The drive box lists
  // folder drives only. clientHeight only feeds the
  // diagnostic message.
  void FormShow(int clientHeight = 0);
  // A drive chosen in the drive box: false (after the message) when it is not ready or is a
  // database drive; the box then goes back to the drive before.
  bool DriveComboBox1Click(char drive);
  // A folder chosen in the directory list.
  void DirectoryListBox1Change(const std::string& dosDir);
  // "Copy". Ignored while the archiver of an earlier press still runs (the windows stay alive
  // during the wait, this dialog's buttons too).
  void OkBBClick();
  // False, and nothing changes, while the archiver runs: the dialog stays until it has ended.
  bool CancelBBClick();
  bool Busy() const { return busy_; }

  // A mapped drive whose folder exists.
  bool IsDriveReady(char drive) const;

  std::vector<char> Drives() const;  // for the drive box
  std::vector<DirItem> DirectoryItems() const;
  std::vector<std::string> Files() const;  // names in the current folder

  char Drive() const { return drive_; }
  const std::string& Directory() const { return directory_; }
  const std::string& TargetPath() const { return directory_; }  // TargetPathL
  std::string Panel5() const;
  const std::string& Panel6() const { return panel6_; }
  const std::string& RememberedTarget() const { return target_; }
  bool CloseRequested() const { return closeRequested_; }
  std::string ListFilePath() const;  // DataPath + "\remlist." + WSID

 private:
  void SetDrive(char drive);
  void SetDirectory(const std::string& dosDir);
  // Starts the archiver and waits; false (after the message) when no new archive came of it.
  // Closing follows unless keepOpen was set.
  void RunArchiver(const std::string& commandLine, const std::string& archive, bool& keepOpen);

  AppContext& ctx_;
  ProcessLauncher& launcher_;
  std::function<bool()> terminating_;
  char drive_ = 'C';
  std::string directory_;
  std::string panel6_;
  std::string target_;
  bool guard_ = false;
  bool closeRequested_ = false;
  bool busy_ = false;
};

}  // namespace upfold

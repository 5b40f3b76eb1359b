#pragma once
// What tells the two batch viewers apart: the remote batch viewer and the reject file viewer
// show the same kind of file (layout RemBatch with its RemBatchD descriptions) under their own
// captions, file dialog, name rule, messages and grid columns.

#include <string>
#include <vector>

namespace upfold {

struct ViewerColumn {
  const char* field;  // a field of the table, or its calculated TypeName or Desc
  int width;          // display width in characters
  const char* title;
};

struct ViewerKind {
  bool reject = false;
  const char* emptyCaption;  // until a file is shown
  const char* shownCaption;  // followed by the path
  const char* dialogFilter;
  const char* nameRefused;      // the chosen name breaks the rule
  const char* descMissingTail;  // "The description file (" + path + this (") for ...")
  const char* fileMissingTail;  // "The file (" + path + this
  const char* descTableName;    // named in "Unable to open ... " of the description table
  const char* notValid;         // no "+++" on the first record, or no record at all
  std::vector<ViewerColumn> columns;
  // The rule for the chosen file name, upper-cased.
  bool (*NameAccepted)(const std::string& upperName);
};

const ViewerKind& RemoteViewerKind();
const ViewerKind& RejectViewerKind();

// The key a column title sorts by: 1 client, 2 employee, 3 date, 4 type; 0 for the others.
int SortKeyOfField(const std::string& field);

// The description file of a batch or reject file given by its upper-case path: the same
// folder, and the file name with every "TRIN" as "DESC" (as the import pairs remote batches).
std::string ViewerDescPath(const std::string& upperPath);

}  // namespace upfold

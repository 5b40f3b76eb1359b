#pragma once
// The window for deleting backups of imported remote batches, without Qt: as DelOldB, over
// the remote folder handed over by the main window, the backups TRINws.000 to .999 with
// their description files, and its own closing message; it closes after every deletion.

#include "admin/DelOldB.h"

namespace upfold {

class DelImpB final : public DelOldB {
 public:
  static constexpr const char* kCaption = "Delete Backups of Imported Remote Batches";
  static constexpr std::array<const char*, 3> kHeadings = {"File", "Date Range", "# Items"};

  explicit DelImpB(AppContext& ctx);

  const char* Caption() const override { return kCaption; }
  std::array<const char*, 3> Headings() const override { return kHeadings; }

 protected:
  bool Finish(int deleted, bool failed) override;
};

}  // namespace upfold

// The platform's file system, counting how often a run opens its workbook: through this seam, to
// hold it, and by any other means from then on (the reader opening the same file by its path,
// or a host opening it again), seen through an OpenCounter. Everything else is passed on as it is.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "conversion/file_system.h"
#include "open_counter.h"

namespace quenbrax::testing {

class OpenCountingFileSystem : public FileSystem {
 public:
  std::unique_ptr<HeldFile> openForReading(const std::filesystem::path& path) override {
    ++heldOpens;
    std::unique_ptr<HeldFile> held = platformFileSystem().openForReading(path);
    // Watched only once it is held: an open that followed this one at once would otherwise be
    // folded into it (see OpenCounter).
    if (!otherOpens_.watching()) otherOpens_.watch(path);
    return held;
  }
  std::unique_ptr<WritableFile> createForWriting(const std::filesystem::path& path) override {
    return platformFileSystem().createForWriting(path);
  }
  RenameResult renameNoReplace(const std::filesystem::path& from,
                               const std::string& newName) override {
    return platformFileSystem().renameNoReplace(from, newName);
  }

  // Opens through openForReading().
  int heldOpens = 0;
  // Opens of the held file by other means since it was first held; -1 when they cannot be
  // counted here.
  int otherOpens() { return otherOpens_.opens(); }

 private:
  OpenCounter otherOpens_;
};

}  // namespace quenbrax::testing

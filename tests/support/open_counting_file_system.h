// The platform's file system, counting how often a run opens its workbook: through this seam, to
// hold it and to read it, and by any other means from then on (the reader opening the same file by
// its path, or a host opening it again), seen through an OpenCounter. Everything else is passed on
// as it is.
#pragma once

#include <filesystem>
#include <memory>

#include "forwarding_file_system.h"
#include "open_counter.h"

namespace quenbrax::testing {

class OpenCountingFileSystem : public ForwardingFileSystem {
 public:
  std::unique_ptr<HeldFile> openForReading(const std::filesystem::path& path) override {
    ++heldOpens;
    std::unique_ptr<HeldFile> held = platformFileSystem().openForReading(path);
    // Watched only once it is held: an open that followed this one at once would otherwise be
    // folded into it (see OpenCounter).
    if (!opensSinceHeld_.watching()) opensSinceHeld_.watch(path);
    return held;
  }
  std::unique_ptr<ByteSource> openWorkbookBytes(const std::filesystem::path& path) override {
    ++bytesOpens;
    return platformFileSystem().openWorkbookBytes(path);
  }

  // Opens through openForReading() and openWorkbookBytes().
  int heldOpens = 0;
  int bytesOpens = 0;
  // Opens of the held file by any means since it was first held (openWorkbookBytes() among
  // them); -1 when they cannot be counted here.
  int opensSinceHeld() { return opensSinceHeld_.opens(); }

 private:
  OpenCounter opensSinceHeld_;
};

}  // namespace quenbrax::testing

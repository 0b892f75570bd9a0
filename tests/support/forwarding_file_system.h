// The platform's file system with every call passed on as it is: the base of the tests' file
// systems that watch or change a few calls only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "files/file_system.h"

namespace quenbrax::testing {

class ForwardingFileSystem : public FileSystem {
 public:
  std::unique_ptr<HeldFile> openForReading(const std::filesystem::path& path) override {
    return platformFileSystem().openForReading(path);
  }
  std::unique_ptr<ByteSource> openWorkbookBytes(const std::filesystem::path& path) override {
    return platformFileSystem().openWorkbookBytes(path);
  }
  std::unique_ptr<WritableFile> createForWriting(const std::filesystem::path& path) override {
    return platformFileSystem().createForWriting(path);
  }
  RenameResult renameNoReplace(const std::filesystem::path& from,
                               const std::string& newName) override {
    return platformFileSystem().renameNoReplace(from, newName);
  }
  std::unique_ptr<ByteSource> openOutputBytes(const std::filesystem::path& path) override {
    return platformFileSystem().openOutputBytes(path);
  }
  std::unique_ptr<WritableFile> createNew(const std::filesystem::path& path) override {
    return platformFileSystem().createNew(path);
  }
  void replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    platformFileSystem().replace(from, to);
  }
  void removeQuietly(const std::filesystem::path& path) noexcept override {
    platformFileSystem().removeQuietly(path);
  }
};

}  // namespace quenbrax::testing

// The file system on Windows: CreateFileW, WriteFile and CloseHandle, and MoveFileExW without
// MOVEFILE_REPLACE_EXISTING, which never replaces an existing file (with it, for the rewritten
// output taking the place of the old). A file is the same as another
// when the volume serial number and the file index agree; the output is never created through a
// symbolic link (FILE_FLAG_OPEN_REPARSE_POINT).
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <optional>
#include <string>

#include "files/file_system.h"
#include "files/file_system_failures.h"

namespace quenbrax {

namespace {

std::string errorText(DWORD error) {
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return "the disk is full";
  char* message = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&message), 0, nullptr);
  std::string text = length > 0 ? std::string(message, length) : "error " + std::to_string(error);
  if (message != nullptr) LocalFree(message);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

// The file's identity as GetFileInformationByHandle gives it, or nothing when it cannot.
struct FileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle, &information)) return std::nullopt;
  return FileIdentity{information.dwVolumeSerialNumber, information.nFileIndexHigh,
                      information.nFileIndexLow};
}

class WindowsHeldFile : public HeldFile {
 public:
  WindowsHeldFile(HANDLE handle, std::filesystem::path path)
      : handle_(handle), path_(std::move(path)) {}
  WindowsHeldFile(const WindowsHeldFile&) = delete;
  WindowsHeldFile& operator=(const WindowsHeldFile&) = delete;
  ~WindowsHeldFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  void close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) {
      failWorkbookClose(path_, errorText(GetLastError()));
    }
  }

  bool isSameFileAs(const std::filesystem::path& path) const override {
    // Opened for no access at all, only to ask its identity; a symbolic link is followed to the
    // file it names, which is the file a write would hit. FILE_FLAG_BACKUP_SEMANTICS lets a
    // folder be opened too, which is then simply another file.
    const HANDLE other =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (other == INVALID_HANDLE_VALUE) return false;
    const std::optional<FileIdentity> otherIdentity = identityOf(other);
    CloseHandle(other);
    const std::optional<FileIdentity> heldIdentity = identityOf(handle_);
    return otherIdentity && heldIdentity && *otherIdentity == *heldIdentity;
  }

 private:
  HANDLE handle_;
  std::filesystem::path path_;
};

// Unbuffered: every write goes to the file at once, so an unclosed file holds every line
// written so far.
class WindowsWritableFile : public WritableFile {
 public:
  WindowsWritableFile(HANDLE handle, std::filesystem::path path)
      : handle_(handle), path_(std::move(path)) {}
  WindowsWritableFile(const WindowsWritableFile&) = delete;
  WindowsWritableFile& operator=(const WindowsWritableFile&) = delete;
  ~WindowsWritableFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  void write(std::string_view bytes) override {
    if (handle_ == INVALID_HANDLE_VALUE) fail("Writing", ERROR_INVALID_HANDLE);
    while (!bytes.empty()) {
      const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
      DWORD written = 0;
      if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr)) {
        fail("Writing", GetLastError());
      }
      if (written == 0) fail("Writing", ERROR_WRITE_FAULT);
      bytes.remove_prefix(written);
    }
  }

  void close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) fail("Closing", GetLastError());
  }

 private:
  [[noreturn]] void fail(const char* action, DWORD error) {
    failOutputWrite(action, path_, errorText(error));
  }

  HANDLE handle_;
  std::filesystem::path path_;
};

// Separators and the characters Windows never accepts in a file name.
bool isPlainName(const std::wstring& name) {
  return name.find_first_of(L"/\\<>:\"|?*", 0, 9) == std::wstring::npos &&
         name.find(L'\0') == std::wstring::npos;
}

class WindowsFileSystem : public FileSystem {
 public:
  std::unique_ptr<HeldFile> openForReading(const std::filesystem::path& path) override {
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) failWorkbookNotReadable(path, errorText(GetLastError()));
    if (const DWORD type = GetFileType(handle); type != FILE_TYPE_DISK) {
      CloseHandle(handle);
      failWorkbookNotReadable(path, type == FILE_TYPE_PIPE
                                        ? "it is a named pipe, not a regular file"
                                    : type == FILE_TYPE_CHAR ? "it is a device, not a regular file"
                                                             : "it is not a regular file");
    }
    return std::make_unique<WindowsHeldFile>(handle, path);
  }

  std::unique_ptr<WritableFile> createForWriting(const std::filesystem::path& path) override {
    // A symbolic link or junction at the name fails. Should one appear after this check,
    // FILE_FLAG_OPEN_REPARSE_POINT makes CREATE_ALWAYS act on the link itself, never on the file
    // it points to.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      failOutputIsLink(path);
    }
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      failOutputNotCreated(path, errorText(GetLastError()));
    }
    return std::make_unique<WindowsWritableFile>(handle, path);
  }

  std::unique_ptr<WritableFile> createNew(const std::filesystem::path& path) override {
    // CREATE_NEW fails on any name that exists; FILE_FLAG_OPEN_REPARSE_POINT keeps a link that
    // appears at the name from being followed.
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) failOutputExists(path);
      failOutputNotCreated(path, errorText(error));
    }
    return std::make_unique<WindowsWritableFile>(handle, path);
  }

  void replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    // Within one folder, a move that replaces is done in one step by the file system.
    if (!MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      failOutputReplace(from, to, errorText(GetLastError()));
    }
  }

  RenameResult renameNoReplace(const std::filesystem::path& from,
                               const std::string& newName) override {
    if (newName.find('\0') != std::string::npos) return RenameResult::kRefused;
    std::wstring wideName;
    try {
      wideName = std::filesystem::path(std::u8string(newName.begin(), newName.end())).native();
    } catch (const std::exception&) {
      return RenameResult::kRefused;  // not UTF-8: no name the file system could take
    }
    if (!isPlainName(wideName)) return RenameResult::kRefused;
    const std::filesystem::path to = from.parent_path() / wideName;
    if (MoveFileExW(from.c_str(), to.c_str(), 0)) return RenameResult::kRenamed;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
      return RenameResult::kTargetExists;
    }
    return RenameResult::kRefused;
  }
};

}  // namespace

FileSystem& platformFileSystem() {
  static WindowsFileSystem fileSystem;
  return fileSystem;
}

}  // namespace quenbrax

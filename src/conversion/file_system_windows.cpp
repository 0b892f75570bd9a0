// The file system on Windows: CreateFileW, WriteFile and CloseHandle, and MoveFileExW without
// MOVEFILE_REPLACE_EXISTING, which never replaces an existing file.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>

#include "conversion/file_system.h"
#include "conversion/file_system_failures.h"

namespace quenbrax {

namespace {

std::string errorText(DWORD error) {
  // Both codes get one fixed English wording; the texts fetched below come in the system's
  // language.
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return "the disk is full";
  char* message = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in `message`, hence
  // the cast of a pointer to a pointer. IGNORE_INSERTS is needed because no arguments are passed
  // for placeholders.
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&message), 0, nullptr);
  // A code without a system text still gives a reason, for example "error 1234".
  std::string text = length > 0 ? std::string(message, length) : "error " + std::to_string(error);
  if (message != nullptr) LocalFree(message);
  // System texts end in a full stop and a line break, and the failure messages add their own stop:
  // "Access is denied.\r\n" becomes "Access is denied".
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

class WindowsHeldFile : public HeldFile {
 public:
  WindowsHeldFile(HANDLE handle, std::filesystem::path path)
      : handle_(handle), path_(std::move(path)) {}
  WindowsHeldFile(const WindowsHeldFile&) = delete;
  WindowsHeldFile& operator=(const WindowsHeldFile&) = delete;
  // Gives the handle back when close() was not called or the run failed; a failure to close goes
  // unreported here, as a destructor must not throw.
  ~WindowsHeldFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  void close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    const HANDLE handle = handle_;
    // Cleared before the handle is closed, so that after a throw neither the destructor nor a
    // second close() closes it again.
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) {
      failWorkbookClose(path_, errorText(GetLastError()));
    }
  }

 private:
  // INVALID_HANDLE_VALUE once closed. Copying is deleted because two owners would close the same
  // handle twice.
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
    // Writing after close() is reported as kOutputWriteFailed instead of reaching the system.
    if (handle_ == INVALID_HANDLE_VALUE) fail("Writing", ERROR_INVALID_HANDLE);
    while (!bytes.empty()) {
      // WriteFile takes a 32-bit length, so larger data goes in pieces of at most 1 GiB: 2.5 GiB
      // takes writes of 1, 1 and 0.5 GiB.
      const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
      DWORD written = 0;
      if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr)) {
        fail("Writing", GetLastError());
      }
      // A write that succeeds with no bytes would leave `bytes` unchanged and repeat this loop
      // forever.
      if (written == 0) fail("Writing", ERROR_WRITE_FAULT);
      // Advances by what was really written, which may be less than `chunk`; the next pass sends
      // the rest.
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
  // Can be [[noreturn]] only because failOutputWrite always throws; write() relies on it to leave
  // the loop.
  [[noreturn]] void fail(const char* action, DWORD error) {
    failOutputWrite(action, path_, errorText(error));
  }

  HANDLE handle_;
  std::filesystem::path path_;
};

// Separators and the characters Windows never accepts in a file name.
bool isPlainName(const std::wstring& name) {
  // The 9 is the number of characters in the list and must change with it. NUL would end a
  // character list given as a plain string, so it is searched for on its own.
  return name.find_first_of(L"/\\<>:\"|?*", 0, 9) == std::wstring::npos &&
         name.find(L'\0') == std::wstring::npos;
}

class WindowsFileSystem : public FileSystem {
 public:
  std::unique_ptr<HeldFile> openForReading(const std::filesystem::path& path) override {
    // Sharing for writing lets the open succeed while another program has the workbook open for
    // writing. Deletion is not shared, so the workbook cannot be renamed or deleted while held.
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) failWorkbookNotReadable(path, errorText(GetLastError()));
    // CreateFileW also opens pipes and devices; only a disk file may be held.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
      // No object owns the handle yet and the next call throws, so it is closed here.
      CloseHandle(handle);
      failWorkbookNotReadable(path, "it is not a file");
    }
    return std::make_unique<WindowsHeldFile>(handle, path);
  }

  std::unique_ptr<WritableFile> createForWriting(const std::filesystem::path& path) override {
    // CREATE_ALWAYS empties a file that already exists. Others may read the output while it is
    // open, but deletion is not shared, so it must be closed before renameNoReplace can succeed.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      failOutputNotCreated(path, errorText(GetLastError()));
    }
    return std::make_unique<WindowsWritableFile>(handle, path);
  }

  RenameResult renameNoReplace(const std::filesystem::path& from,
                               const std::string& newName) override {
    if (newName.find('\0') != std::string::npos) return RenameResult::kRefused;
    std::wstring wideName;
    try {
      // Going through u8string makes the path read the bytes as UTF-8, not in the active code
      // page: the bytes C4 8D become the single character U+010D.
      wideName = std::filesystem::path(std::u8string(newName.begin(), newName.end())).native();
    } catch (const std::exception&) {
      return RenameResult::kRefused;  // not UTF-8: no name the file system could take
    }
    // A separator or colon in the name could lead out of the folder of `from`, so such names are
    // refused before the path is built.
    if (!isPlainName(wideName)) return RenameResult::kRefused;
    const std::filesystem::path to = from.parent_path() / wideName;
    if (MoveFileExW(from.c_str(), to.c_str(), 0)) return RenameResult::kRenamed;
    const DWORD error = GetLastError();
    // Only these two errors mean that the name is taken; any other, such as a sharing violation,
    // counts as refused.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
      return RenameResult::kTargetExists;
    }
    return RenameResult::kRefused;
  }
};

}  // namespace

FileSystem& platformFileSystem() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static WindowsFileSystem fileSystem;
  return fileSystem;
}

}  // namespace quenbrax

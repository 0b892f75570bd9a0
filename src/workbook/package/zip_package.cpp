/*
 * Opens a zip archive whose bytes come from a ByteSource, indexes its members by normalised name
 * and hands out readers for single members. open() builds the callback state, the zip source and
 * the archive in that order, then the constructor fills the index that later lookups go by.
 * openPart reads through libzip, while openInflated takes a member's raw bytes and stacks separate
 * inflating and checking stages on them, going back to openPart when it cannot. The readers share
 * the archive handle and its mutex, so a path that locks again has to release the mutex first.
 */
#include "workbook/package/zip_package.h"

#include <zip.h>

#include <mutex>
#include <utility>

#include "failure.h"
#include "workbook/cell_text.h"
#include "workbook/package/checksummed_part.h"
#include "workbook/package/part_inflater.h"
#include "workbook/package/zip_member.h"
#include "workbook/reader_failures.h"

namespace quenbrax {

namespace {

// The text libzip gives an error number alone, as zip_open reports them.
std::string zipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // The text belongs to the error object, so it is copied before zip_error_fini releases it.
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// The workbook's bytes as a libzip source: libzip reads the archive through this callback, at the
// offsets it seeks to. The state lives as long as the zip source and goes with it.
struct SourceState {
  std::unique_ptr<ByteSource> bytes;
  std::uint64_t offset = 0;
  // Filled by a command that fails; libzip then fetches it with ZIP_SOURCE_ERROR.
  zip_error_t status{};

  explicit SourceState(std::unique_ptr<ByteSource> source) : bytes(std::move(source)) {
    zip_error_init(&status);
  }
  ~SourceState() { zip_error_fini(&status); }

  static zip_int64_t call(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<SourceState*>(self)->handle(data, length, command);
  }

  // Answers one libzip command; -1 means failure, with the cause in `status`. Members being read
  // at the same time share this one `offset`, one more reason for reads to hold the archive lock.
  zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_OPEN:
        offset = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        // libzip takes a short read for the end of the file, so the source is read until the
        // length asked for or its end.
        std::error_code why;
        const std::size_t got = readFully(*bytes, offset, static_cast<char*>(data),
                                          static_cast<std::size_t>(length), why);
        if (why) {
          // open() tells a file that cannot be read from one that is no zip by this code. `offset`
          // stays put, as it moves on only after a read without error.
          zip_error_set(&status, ZIP_ER_READ, why.value());
          return -1;
        }
        offset += got;
        return static_cast<zip_int64_t>(got);
      }
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        // Only the size is known, so only its bit is set in `valid`; the result is the number of
        // bytes filled in at `data`.
        stat->size = bytes->size();
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&status, data, length);
      case ZIP_SOURCE_FREE:
        // The state was made with new in open(), and no member may be touched after this.
        delete this;
        return 0;
      case ZIP_SOURCE_SEEK: {
        // `data` holds a distance and what it counts from. With 1000 bytes, -22 from the end gives
        // 978; a target outside the file sets `status` and leaves `offset` as it was.
        const zip_int64_t to =
            zip_source_seek_compute_offset(offset, bytes->size(), data, length, &status);
        if (to < 0) return -1;
        offset = static_cast<std::uint64_t>(to);
        return 0;
      }
      case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(offset);
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_SEEKABLE;
      default:
        zip_error_set(&status, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

}  // namespace

std::string partKey(std::string_view partName) {
  std::string key;
  key.reserve(partName.size());
  for (char c : partName) {
    // Slashes are unified before the leading ones are cut, so a leading backslash goes too:
    // "\xl\A.xml" becomes "/xl/a.xml", then "xl/a.xml". A name of slashes alone gives an empty
    // key.
    key += c == '\\' ? '/' : asciiLower(c);
  }
  const std::size_t start = key.find_first_not_of('/');
  return start == std::string::npos ? std::string() : key.substr(start);
}

// Takes over `archive`. No lock is needed yet, since no reader exists that could use the handle.
ZipPackage::ZipPackage(zip* archive, std::string fileName)
    : archive_(archive),
      archiveLock_(std::make_unique<std::mutex>()),
      fileName_(std::move(fileName)) {
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    // A member whose name libzip cannot give gets no key, so no lookup finds it.
    if (name == nullptr) continue;
    // On a clash emplace keeps the earlier entry: with "xl/A.xml" at 3 and "XL/a.xml" at 7, `at`
    // leads to 3 and `added` is false.
    const auto [at, added] = index_.emplace(partKey(name), static_cast<unsigned long long>(i));
    if (!added) {
      // Two members of one part name: which of them is the part cannot be told.
      const char* first = zip_get_name(archive_, at->second, ZIP_FL_ENC_RAW);
      const std::string firstName = first != nullptr ? first : name;
      const std::string secondName = name;
      // Both names were copied above because libzip's strings go with the archive. It is discarded
      // here since the destructor does not run for a constructor that throws.
      zip_discard(archive_);
      archive_ = nullptr;
      failPartUnreadable(secondName, fileName_,
                         firstName == secondName
                             ? std::string("the package holds two members of that name")
                             : "the package holds two members of that name, " + firstName +
                                   " and " + secondName + ", which part names do not tell apart");
    }
  }
}

ZipPackage ZipPackage::open(std::unique_ptr<ByteSource> source) {
  const std::string fileName = source->path().string();
  zip_error_t error;
  zip_error_init(&error);
  // Once the zip source exists it owns the state and frees it through ZIP_SOURCE_FREE; if creating
  // it fails, the state is still ours to delete.
  auto* state = new SourceState(std::move(source));
  zip_source_t* zipSource = zip_source_function_create(&SourceState::call, state, &error);
  if (zipSource == nullptr) {
    delete state;
    zip_error_fini(&error);
    throw Failure(FailureCode::kUnexpected, "Out of memory while opening " + fileName);
  }
  zip* archive = zip_open_from_source(zipSource, ZIP_RDONLY, &error);
  // Taken before zip_error_fini clears the error. `why` can also carry the system's reason, which
  // helps when reading failed; zipErrorText(code) gives libzip's wording alone.
  const int code = zip_error_code_zip(&error);
  const std::string why = zip_error_strerror(&error);
  zip_error_fini(&error);
  if (archive == nullptr) {
    zip_source_free(zipSource);  // which frees the state too
    if (code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_SEEK || code == ZIP_ER_NOENT) {
      throw Failure(FailureCode::kWorkbookNotReadable,
                    fileName + " cannot be opened for reading (" + why +
                        "); check that the file exists and that you may read it");
    }
    throw Failure(FailureCode::kNotAWorkbook,
                  fileName + " is not an .xlsx or .xlsm workbook, or a damaged one (" +
                      zipErrorText(code) +
                      "); choose a workbook saved by a spreadsheet program as .xlsx");
  }
  return ZipPackage(archive, fileName);
}

// Leaves `other` without handle or mutex. The mutex itself stays at its address, so the reference
// an open ZipMember holds remains valid.
ZipPackage::ZipPackage(ZipPackage&& other) noexcept
    : archive_(std::exchange(other.archive_, nullptr)),
      archiveLock_(std::move(other.archiveLock_)),
      fileName_(std::move(other.fileName_)),
      index_(std::move(other.index_)) {}

ZipPackage& ZipPackage::operator=(ZipPackage&& other) noexcept {
  if (this != &other) {
    // Must come first: it locks this package's own mutex, which is destroyed when the other's
    // replaces it. Readers opened from the old archive must be gone by now.
    close();
    archive_ = std::exchange(other.archive_, nullptr);
    archiveLock_ = std::move(other.archiveLock_);
    fileName_ = std::move(other.fileName_);
    index_ = std::move(other.index_);
  }
  return *this;
}

ZipPackage::~ZipPackage() { close(); }

void ZipPackage::close() {
  // Read-only: discarding writes nothing, so there is no status to lose.
  if (archive_ == nullptr) return;
  // Reached only with a handle, because a moved-from package has no mutex to lock. Clearing the
  // handle makes a second close() do nothing.
  const std::lock_guard lock(*archiveLock_);
  zip_discard(archive_);
  archive_ = nullptr;
}

bool ZipPackage::hasPart(std::string_view partName) const {
  return index_.count(partKey(partName)) != 0;
}

PartReader ZipPackage::openPart(std::string_view partName) const {
  const std::string name(partName);
  if (archive_ == nullptr) {
    throw Failure(FailureCode::kUnexpected,
                  "Part " + name + " of " + fileName_ + " was read after the workbook was closed");
  }
  const auto found = index_.find(partKey(partName));
  if (found == index_.end()) failPartUnreadable(name, fileName_, "the part is missing");
  // Covers the error text as well, which belongs to the archive and is copied before unlocking.
  std::unique_lock lock(*archiveLock_);
  zip_file* file = zip_fopen_index(archive_, found->second, 0);
  if (file == nullptr) {
    const std::string why = zip_strerror(archive_);
    lock.unlock();
    failPartUnreadable(name, fileName_, why);
  }
  // std::mutex is not recursive and ~ZipMember locks it, so an exception after the member is made
  // would deadlock if the lock were still held.
  lock.unlock();
  return PartReader(std::make_unique<ZipMember>(file, *archiveLock_, name, fileName_), name,
                    fileName_);
}

PartReader ZipPackage::openLargePart(std::string_view partName,
                                     RawInflater::Library library) const {
  return openInflated(partName, library, nullptr);
}

PartReader ZipPackage::openLargePartReadAhead(std::string_view partName,
                                              const ReadAheadOptions& options,
                                              RawInflater::Library library) const {
  return openInflated(partName, library, &options);
}

PartReader ZipPackage::openInflated(std::string_view partName, RawInflater::Library library,
                                    const ReadAheadOptions* readAhead) const {
  // A closed package counts as not found, which leads to openPart below and its failure for that
  // case.
  const auto found = archive_ == nullptr ? index_.end() : index_.find(partKey(partName));
  zip_stat_t stat;
  zip_stat_init(&stat);
  // A field of `stat` means something only when its bit is in `valid`, so all four are demanded
  // before any is relied on.
  constexpr zip_uint64_t kNeeded =
      ZIP_STAT_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
  std::unique_lock<std::mutex> lock;
  if (found != index_.end()) lock = std::unique_lock(*archiveLock_);
  if (found == index_.end() || zip_stat_index(archive_, found->second, 0, &stat) != 0 ||
      (stat.valid & kNeeded) != kNeeded || stat.encryption_method != ZIP_EM_NONE ||
      (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE)) {
    // openPart locks the same mutex.
    if (lock.owns_lock()) lock.unlock();
    // The failures, and the methods only libzip knows (which checks the checksum itself).
    PartReader part = openPart(partName);
    if (readAhead == nullptr) return part;
    return PartReader(std::make_unique<ReadAhead>(std::move(part), *readAhead),
                      std::string(partName), fileName_);
  }
  const std::string name(partName);
  // The bytes come as they lie in the archive: libzip neither inflates them nor checks their
  // checksum, so size and checksum from `stat` go to the stages built below.
  zip_file* file = zip_fopen_index(archive_, found->second, ZIP_FL_COMPRESSED);
  if (file == nullptr) {
    const std::string why = zip_strerror(archive_);
    lock.unlock();
    failPartUnreadable(name, fileName_, why);
  }
  lock.unlock();
  const auto method = stat.comp_method == ZIP_CM_STORE ? PartInflater::Method::kStored
                                                       : PartInflater::Method::kDeflated;
  const auto crc = static_cast<std::uint32_t>(stat.crc);
  if (readAhead == nullptr) {
    return PartReader(std::make_unique<PartInflater>(file, *archiveLock_, method, stat.size, crc,
                                                     name, fileName_, library),
                      name, fileName_);
  }
  // The inflater gets no checksum here, because the outermost stage checks it: bytes pass from
  // PartInflater through ReadAhead to ChecksummedPart.
  PartReader inflated(std::make_unique<PartInflater>(file, *archiveLock_, method, stat.size,
                                                     std::nullopt, name, fileName_, library),
                      name, fileName_);
  PartReader ahead(std::make_unique<ReadAhead>(std::move(inflated), *readAhead), name, fileName_);
  return PartReader(std::make_unique<ChecksummedPart>(std::move(ahead), crc, library), name,
                    fileName_);
}

std::optional<std::string> ZipPackage::readSmallPart(std::string_view partName,
                                                     std::size_t limit) const {
  // Absence is an ordinary answer; a part that is present but damaged still fails, and an empty
  // one gives an empty string.
  if (!hasPart(partName)) return std::nullopt;
  PartReader reader = openPart(partName);
  std::string content;
  char buffer[4096];
  for (;;) {
    const std::size_t got = reader.read(buffer, sizeof buffer);
    if (got == 0) break;
    // Checked before appending, so `content` never outgrows the limit, and exactly `limit` bytes
    // pass. With a limit of 5000, reads of 4096 and then 1904 bytes fail at the second, which
    // would make 6000.
    if (content.size() + got > limit) {
      failPartUnreadable(std::string(partName), fileName_,
                         "the part is longer than " + std::to_string(limit) + " bytes");
    }
    content.append(buffer, got);
  }
  return content;
}

}  // namespace quenbrax

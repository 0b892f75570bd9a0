/*
 * Wraps libzip so that the parts of a workbook can be found by normalised name and read in chunks.
 * Opening a package indexes its members by partKey(), and later lookups go through that index.
 * openPart() lets libzip decompress, while openLargePart() takes the raw member and puts a
 * PartInflater behind the same ZipPartReader interface. Handles have one owner each: a move leaves
 * null behind, and null marks a package or reader that can no longer be read.
 */
#include "workbook/xlsx/zip_package.h"

#include <zip.h>

#include <utility>

#include "failure.h"
#include "workbook/xlsx/part_inflater.h"

namespace quenbrax::xlsx {

namespace {

std::string zipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // The message belongs to the error object, so it is copied before zip_error_fini() releases it.
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

[[noreturn]] void damagedPart(const std::string& part, const std::string& file,
                              const std::string& why) {
  throw Failure(FailureCode::kMalformedWorkbook,
                "Part " + part + " of " + file + " cannot be read (" + why +
                    "); the workbook is damaged: open it in a spreadsheet program, save it "
                    "again and try again");
}

}  // namespace

// Backslashes are turned before leading slashes are cut, so "\XL\a.xml" and "/xl/a.xml" both give
// "xl/a.xml". Bytes outside A to Z stay as they are, and a name of slashes alone gives an empty
// key.
std::string partKey(std::string_view partName) {
  std::string key;
  key.reserve(partName.size());
  for (char c : partName) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    key += c;
  }
  const std::size_t start = key.find_first_not_of('/');
  return start == std::string::npos ? std::string() : key.substr(start);
}

// --- ZipPartReader ---

ZipPartReader::ZipPartReader(zip_file* file, std::string partName, std::string fileName)
    : file_(file), partName_(std::move(partName)), fileName_(std::move(fileName)) {}

ZipPartReader::ZipPartReader(std::unique_ptr<PartSource> source, std::string partName,
                             std::string fileName)
    : source_(std::move(source)), partName_(std::move(partName)), fileName_(std::move(fileName)) {}

// The handle is taken out of `other`, so that only one of the two destructors closes it.
ZipPartReader::ZipPartReader(ZipPartReader&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      source_(std::move(other.source_)),
      partName_(std::move(other.partName_)),
      fileName_(std::move(other.fileName_)) {}

ZipPartReader& ZipPartReader::operator=(ZipPartReader&& other) noexcept {
  // Without this test a self-assignment would close the very handle it is about to keep.
  if (this != &other) {
    if (file_ != nullptr) zip_fclose(file_);
    file_ = std::exchange(other.file_, nullptr);
    source_ = std::move(other.source_);
    partName_ = std::move(other.partName_);
    fileName_ = std::move(other.fileName_);
  }
  return *this;
}

ZipPartReader::~ZipPartReader() {
  // A part is often left before its end (the scan stopped at the wanted row); closing it then
  // reports nothing worth knowing. Damage is reported by read() as the data is inflated.
  if (file_ != nullptr) zip_fclose(file_);
}

std::size_t ZipPartReader::read(char* buffer, std::size_t size) {
  // A reader has either a source or a libzip file. With neither, as after a move, the read fails
  // instead of passing null to libzip.
  if (source_ != nullptr) return source_->read(buffer, size);
  if (file_ == nullptr) {
    throw Failure(FailureCode::kUnexpected,
                  "Part " + partName_ + " of " + fileName_ + " was read after it had been closed");
  }
  const zip_int64_t got = zip_fread(file_, buffer, size);
  // zip_fread() reports an error as a negative count, which must be caught before the cast to an
  // unsigned size.
  if (got < 0) damagedPart(partName_, fileName_, zip_file_strerror(file_));
  return static_cast<std::size_t>(got);
}

// --- ZipPackage ---

ZipPackage::ZipPackage(zip* archive, std::string fileName)
    : archive_(archive), fileName_(std::move(fileName)) {
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (name == nullptr) continue;
    // When the key is already there, emplace() changes nothing and `at` leads to the earlier
    // member, whose index gives the first name for the message.
    const auto [at, added] = index_.emplace(partKey(name), static_cast<unsigned long long>(i));
    if (!added) {
      // Two members of one part name: which of them is the part cannot be told.
      const char* first = zip_get_name(archive_, at->second, ZIP_FL_ENC_RAW);
      const std::string firstName = first != nullptr ? first : name;
      const std::string secondName = name;
      // The names were copied above because discarding the archive frees them. It must be
      // discarded by hand: the destructor does not run for an object whose constructor throws.
      zip_discard(archive_);
      archive_ = nullptr;
      damagedPart(secondName, fileName_,
                  firstName == secondName
                      ? std::string("the package holds two members of that name")
                      : "the package holds two members of that name, " + firstName + " and " +
                            secondName + ", which part names do not tell apart");
    }
  }
}

ZipPackage ZipPackage::open(const std::filesystem::path& path) {
  const std::string fileName = path.string();
  int code = ZIP_ER_OK;
  zip* archive = zip_open(fileName.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    // These codes mean the file could not be reached or read. Other codes are taken to mean that
    // its content is no usable zip archive.
    if (code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_SEEK || code == ZIP_ER_NOENT) {
      throw Failure(FailureCode::kWorkbookNotReadable,
                    fileName + " cannot be opened for reading (" + zipErrorText(code) +
                        "); check that the file exists and that you may read it");
    }
    throw Failure(FailureCode::kNotAWorkbook,
                  fileName + " is not an .xlsx or .xlsm workbook, or a damaged one (" +
                      zipErrorText(code) +
                      "); choose a workbook saved by a spreadsheet program as .xlsx");
  }
  return ZipPackage(archive, fileName);
}

ZipPackage::ZipPackage(ZipPackage&& other) noexcept
    : archive_(std::exchange(other.archive_, nullptr)),
      fileName_(std::move(other.fileName_)),
      index_(std::move(other.index_)) {}

ZipPackage& ZipPackage::operator=(ZipPackage&& other) noexcept {
  if (this != &other) {
    // Gives up the archive held so far before taking over the other one, which would otherwise
    // leak.
    close();
    archive_ = std::exchange(other.archive_, nullptr);
    fileName_ = std::move(other.fileName_);
    index_ = std::move(other.index_);
  }
  return *this;
}

ZipPackage::~ZipPackage() { close(); }

void ZipPackage::close() {
  // Read-only: discarding writes nothing, so there is no status to lose.
  if (archive_ != nullptr) zip_discard(archive_);
  // Null makes a second close(), such as the destructor's after an explicit one, do nothing.
  archive_ = nullptr;
}

// Answers from the index alone, which close() leaves in place, so true does not mean that the
// package is still open.
bool ZipPackage::hasPart(std::string_view partName) const {
  return index_.count(partKey(partName)) != 0;
}

ZipPartReader ZipPackage::openPart(std::string_view partName) const {
  const std::string name(partName);
  if (archive_ == nullptr) {
    throw Failure(FailureCode::kUnexpected,
                  "Part " + name + " of " + fileName_ + " was read after the workbook was closed");
  }
  const auto found = index_.find(partKey(partName));
  if (found == index_.end()) damagedPart(name, fileName_, "the part is missing");
  zip_file* file = zip_fopen_index(archive_, found->second, 0);
  if (file == nullptr) damagedPart(name, fileName_, zip_strerror(archive_));
  return ZipPartReader(file, name, fileName_);
}

ZipPartReader ZipPackage::openLargePart(std::string_view partName) const {
  // A closed package is treated like a missing part, so that openPart() below throws the fitting
  // failure for either.
  const auto found = archive_ == nullptr ? index_.end() : index_.find(partKey(partName));
  zip_stat_t stat;
  zip_stat_init(&stat);
  constexpr zip_uint64_t kNeeded =
      ZIP_STAT_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
  // libzip marks in `valid` which fields it filled in. The direct path needs the size, CRC and
  // both methods, so a member lacking one of them, or an encrypted one, goes to openPart().
  if (found == index_.end() || zip_stat_index(archive_, found->second, 0, &stat) != 0 ||
      (stat.valid & kNeeded) != kNeeded || stat.encryption_method != ZIP_EM_NONE ||
      (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE)) {
    return openPart(partName);  // the failures, and the methods only libzip knows
  }
  const std::string name(partName);
  // ZIP_FL_COMPRESSED hands out the bytes as they lie in the archive. The inflater therefore gets
  // the method, and the size and CRC of the decompressed content.
  zip_file* file = zip_fopen_index(archive_, found->second, ZIP_FL_COMPRESSED);
  if (file == nullptr) damagedPart(name, fileName_, zip_strerror(archive_));
  const auto method = stat.comp_method == ZIP_CM_STORE ? PartInflater::Method::kStored
                                                       : PartInflater::Method::kDeflated;
  return ZipPartReader(
      std::make_unique<PartInflater>(file, method, stat.size, static_cast<std::uint32_t>(stat.crc),
                                     name, fileName_),
      name, fileName_);
}

std::optional<std::string> ZipPackage::readSmallPart(std::string_view partName,
                                                     std::size_t limit) const {
  if (!hasPart(partName)) return std::nullopt;
  ZipPartReader reader = openPart(partName);
  std::string content;
  char buffer[4096];
  for (;;) {
    const std::size_t got = reader.read(buffer, sizeof buffer);
    if (got == 0) break;
    // Checked before appending, so `content` never grows past the limit, and a part of exactly
    // `limit` bytes passes. With a limit of 5000, a chunk of 4096 fits, but 1000 more would make
    // 5096 and fail.
    if (content.size() + got > limit) {
      damagedPart(std::string(partName), fileName_,
                  "the part is longer than " + std::to_string(limit) + " bytes");
    }
    content.append(buffer, got);
  }
  return content;
}

}  // namespace quenbrax::xlsx

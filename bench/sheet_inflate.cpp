/*
 * Inflates one deflated entry of a zip package, either whole or only as far as the end of a given
 * sheet row, and counts the compressed bytes read and the bytes produced. libzip locates the entry
 * and hands over its compressed bytes; the chosen RawInflater expands them chunk by chunk. When a
 * row is asked for, every chunk also passes through a RowEndFinder, which keeps its state between
 * chunks and ends the loop early once the row is complete.
 */
#include "sheet_inflate.h"

#include <zip.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace quenbrax::bench {

namespace {

constexpr std::string_view kRowEnd = "</row>";
constexpr std::size_t kChunk = 64 * 1024;

std::runtime_error zipError(const std::string& what, zip_error_t* error) {
  return std::runtime_error(what + ": " + zip_error_strerror(error));
}

}  // namespace

// The closing quote belongs to the search text, so looking for row 12 does not stop at row 120.
RowEndFinder::RowEndFinder(int row) : start_("<row r=\"" + std::to_string(row) + "\"") {}

// Pieces must come in stream order and may split a tag anywhere: carry_ keeps the tail that could
// still matter. Once the row end is found, further calls return true and ignore their bytes.
bool RowEndFinder::feed(std::string_view bytes) {
  if (phase_ == Phase::kDone) return true;
  carry_.append(bytes);
  std::size_t from = 0;
  // A break below leaves only the switch, so the next phase goes on in the same bytes at `from`,
  // and one call can find a whole short row.
  while (true) {
    switch (phase_) {
      case Phase::kRowStart: {
        const std::size_t at = carry_.find(start_, from);
        if (at == std::string::npos) {
          // Keep what could still be the beginning of the start text.
          const std::size_t keep = std::min(carry_.size() - from, start_.size() - 1);
          // For row 12 the start text has 11 characters, so at most the last 10 bytes stay.
          carry_.erase(0, carry_.size() - keep);
          return false;
        }
        from = at + start_.size();
        phase_ = Phase::kStartTagEnd;
        break;
      }
      case Phase::kStartTagEnd: {
        // The attribute values of a row hold no '>', so the first one ends the start tag.
        const std::size_t at = carry_.find('>', from);
        if (at == std::string::npos) {
          // Keep the last byte: it may be the '/' of "/>".
          const std::size_t keep = std::min<std::size_t>(carry_.size() - from, 1);
          carry_.erase(0, carry_.size() - keep);
          return false;
        }
        if (at > 0 && carry_[at - 1] == '/') {
          phase_ = Phase::kDone;
          carry_.clear();
          return true;
        }
        from = at + 1;
        phase_ = Phase::kRowEnd;
        break;
      }
      case Phase::kRowEnd: {
        const std::size_t at = carry_.find(kRowEnd, from);
        if (at == std::string::npos) {
          // At most 5 bytes stay, enough to join "</ro" at the end of one piece with "w>" in the
          // next.
          const std::size_t keep = std::min(carry_.size() - from, kRowEnd.size() - 1);
          carry_.erase(0, carry_.size() - keep);
          return false;
        }
        phase_ = Phase::kDone;
        carry_.clear();
        return true;
      }
      case Phase::kDone:
        return true;
    }
  }
}

InflateResult inflateEntry(const std::filesystem::path& workbook, const std::string& entryName,
                           int row, RawInflater::Library library) {
  int openError = 0;
  const std::string name = workbook.string();
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
      zip_open(name.c_str(), ZIP_RDONLY, &openError), &zip_discard);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, openError);
    // The message is copied into the exception before zip_error_fini releases the error.
    auto failure = zipError("cannot open " + name, &error);
    zip_error_fini(&error);
    throw failure;
  }
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(archive.get(), entryName.c_str(), 0, &stat) != 0) {
    throw zipError("no entry " + entryName + " in " + name, zip_get_error(archive.get()));
  }
  if ((stat.valid & ZIP_STAT_COMP_METHOD) == 0 || stat.comp_method != ZIP_CM_DEFLATE) {
    throw std::runtime_error(entryName + " in " + name + " is not stored deflated");
  }
  // ZIP_FL_COMPRESSED makes zip_fread deliver the raw deflate bytes, hence the method check above.
  // Being declared after the archive, the file is closed before it.
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
      zip_fopen_index(archive.get(), stat.index, ZIP_FL_COMPRESSED), &zip_fclose);
  if (!file) throw zipError("cannot read " + entryName, zip_get_error(archive.get()));

  const std::unique_ptr<RawInflater> inflater = RawInflater::create(library);
  if (!inflater) throw std::runtime_error("cannot start the inflater");

  std::vector<char> in(kChunk);
  std::vector<char> out(kChunk);
  RowEndFinder finder(row > 0 ? row : 1);
  InflateResult result;
  for (;;) {
    const RawInflater::Step step = inflater->inflate(out);
    result.inflatedBytes += step.produced;
    // Searched before the status is looked at, since the step that ends the stream may also
    // produce bytes. A row that never appears leaves rowFound false without an exception.
    if (row > 0 && finder.feed(std::string_view(out.data(), step.produced))) {
      result.rowFound = true;
      break;
    }
    if (step.status == RawInflater::Status::kEnded) break;
    if (step.status == RawInflater::Status::kDamaged) {
      throw std::runtime_error("inflate of " + entryName + " failed: its data is damaged");
    }
    if (step.status == RawInflater::Status::kNeedsInput) {
      const zip_int64_t got = zip_fread(file.get(), in.data(), in.size());
      if (got < 0) throw zipError("cannot read " + entryName, zip_file_get_error(file.get()));
      if (got == 0) throw std::runtime_error(entryName + " ends before its deflate stream does");
      // Counts whole reads, so after an early stop it can include input not yet inflated.
      result.compressedBytes += static_cast<std::uint64_t>(got);
      inflater->giveInput({in.data(), static_cast<std::size_t>(got)});
    }
  }
  return result;
}

}  // namespace quenbrax::bench

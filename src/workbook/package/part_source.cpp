/*
 * Forwards reads to the one source a reader owns and keeps the part and file names for failure
 * messages.
 */
#include "workbook/package/part_source.h"

#include <utility>

#include "failure.h"

namespace quenbrax {

PartReader::PartReader(std::unique_ptr<PartSource> source, std::string partName,
                       std::string fileName)
    : source_(std::move(source)), partName_(std::move(partName)), fileName_(std::move(fileName)) {}

PartReader::PartReader(PartReader&&) noexcept = default;
PartReader& PartReader::operator=(PartReader&&) noexcept = default;
PartReader::~PartReader() = default;

std::size_t PartReader::read(char* buffer, std::size_t size) {
  // Moving a reader empties its source pointer, so reading a moved-from reader throws here instead
  // of dereferencing null.
  if (source_ == nullptr) {
    throw Failure(FailureCode::kUnexpected,
                  "Part " + partName_ + " of " + fileName_ + " was read after it had been closed");
  }
  return source_->read(buffer, size);
}

}  // namespace quenbrax

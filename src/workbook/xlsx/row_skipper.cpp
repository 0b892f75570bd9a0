/*
 * Keeps a sliding buffer between the part and the scan: refill() appends chunks at end_, the scan
 * names a range of the buffer, and read() copies that range out, in several calls if the caller's
 * buffer is small. Once the scan answers kPassThrough, the range runs to end_ and later reads go
 * straight to the part. nextRow() stops at such a range without consuming it, so its caller either
 * drops the row or leaves it to the next read().
 */
#include "workbook/xlsx/row_skipper.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace quenbrax::xlsx {

RowSkipper::RowSkipper(PartReader part, std::size_t chunkSize)
    : part_(std::move(part)), chunkSize_(std::max<std::size_t>(chunkSize, 1)) {
  buffer_.resize(std::max<std::size_t>(2 * chunkSize_, 4096));
}

std::size_t RowSkipper::read(char* buffer, std::size_t size) {
  if (size == 0) return 0;
  if (handedQuick_) {
    // The parser is to read the row nextRow() found by its end tag alone: found again by the
    // tag walk, it is what the parser would have got without nextRow().
    handedQuick_ = false;
    pendingBegin_ = pendingEnd_ = 0;
    scanner_.rescanHandedRow();
  }
  for (;;) {
    if (pendingBegin_ < pendingEnd_) {
      const std::size_t n = std::min(size, pendingEnd_ - pendingBegin_);
      std::memcpy(buffer, buffer_.data() + pendingBegin_, n);
      pendingBegin_ += n;
      return n;
    }
    if (passing_) {
      if (atEnd_) return 0;
      const std::size_t got = part_.read(buffer, size);
      if (got == 0) atEnd_ = true;
      return got;
    }
    scanForParser();
  }
}

std::optional<RowSkipper::HandedRow> RowSkipper::nextRow() {
  // Bytes still pending, or a part being passed through, belong to read() first: scanning on here
  // would overwrite the pending range and lose them.
  if (pendingBegin_ < pendingEnd_ || passing_) return std::nullopt;
  scanner_.setQuickHand(true);
  const RowScanner::Step step = scanForParser();
  scanner_.setQuickHand(false);
  handedQuick_ = scanner_.handedQuick();
  // The range stays pending on this return too, so read() serves it next.
  if (step.kind != RowScanner::Step::Kind::kEmit || step.row == 0) return std::nullopt;
  return HandedRow{std::string_view(buffer_.data() + step.begin, step.end - step.begin), step.row};
}

RowScanner::Step RowSkipper::scanForParser() {
  for (;;) {
    const RowScanner::Step step = scanner_.scan(std::string_view(buffer_.data(), end_), atEnd_);
    switch (step.kind) {
      case RowScanner::Step::Kind::kEmit:
        pendingBegin_ = step.begin;
        pendingEnd_ = step.end;
        return step;
      case RowScanner::Step::Kind::kPassThrough:
        pendingBegin_ = step.begin;
        pendingEnd_ = end_;
        passing_ = true;
        return step;
      case RowScanner::Step::Kind::kMore:
        refill();
        break;
    }
  }
}

void RowSkipper::refill() {
  if (buffer_.size() - end_ < chunkSize_) {
    // Only the row or token under way stays; nothing is pending while the scan asks for more.
    const std::size_t keep = scanner_.keepFrom();
    if (keep > 0) {
      std::memmove(buffer_.data(), buffer_.data() + keep, end_ - keep);
      end_ -= keep;
      // The scan's positions count from the start of the buffer, so they must move down with the
      // bytes.
      scanner_.drop(keep);
      pendingBegin_ = pendingEnd_ = 0;
    }
    // Reached with a row or token too long for the space left: with 64 KiB chunks and 100,000
    // bytes kept in 131,072, the buffer doubles to 262,144.
    if (buffer_.size() - end_ < chunkSize_) {
      buffer_.resize(std::max(buffer_.size() * 2, end_ + chunkSize_));
    }
  }
  const std::size_t got = part_.read(buffer_.data() + end_, chunkSize_);
  if (got == 0) atEnd_ = true;
  end_ += got;
}

}  // namespace quenbrax::xlsx

/*
 * Streams the output through a fixed-size buffer into a new file, slipping the extra text in on
 * the way, then swaps the new file in. An exception during the copy or the swap drops the new file
 * and goes on to the caller.
 */
#include "phreeqc/line_insertion.h"

#include <cstdint>
#include <memory>
#include <system_error>
#include <vector>

#include "failure.h"
#include "files/file_system_failures.h"

namespace quenbrax {

namespace {

constexpr std::size_t kCopyChunk = 1024 * 1024;

// Copies `source` into `target` with `insert` after the source's first line feed.
void copyWithInsertion(ByteSource& source, WritableFile& target, std::string_view insert,
                       const std::filesystem::path& output) {
  std::vector<char> buffer(kCopyChunk);
  bool inserted = false;
  std::uint64_t offset = 0;
  for (;;) {
    std::error_code error;
    const std::size_t got = readFully(source, offset, buffer.data(), buffer.size(), error);
    if (error) failOutputReread(output, error.message());
    std::string_view chunk(buffer.data(), got);
    if (!inserted) {
      // With "a\r\nb" the line feed is at 2: three bytes go out, then `insert`, and "b" is left
      // for the write below.
      if (const std::size_t lineFeed = chunk.find('\n'); lineFeed != std::string_view::npos) {
        target.write(chunk.substr(0, lineFeed + 1));
        target.write(insert);
        chunk.remove_prefix(lineFeed + 1);
        inserted = true;
      }
    }
    if (got == 0) break;
    target.write(chunk);
    // Counts the bytes read, not chunk.size(), which the insertion may have shortened.
    offset += got;
  }
  if (!inserted) target.write(insert);
}

}  // namespace

std::filesystem::path insertionPathOf(const std::filesystem::path& output) {
  std::filesystem::path path = output;
  path += ".tmp";
  return path;
}

void insertLineAfterFirst(FileSystem& fs, const std::filesystem::path& output,
                          std::string_view line) {
  std::unique_ptr<ByteSource> source = fs.openOutputBytes(output);
  const std::filesystem::path next = insertionPathOf(output);
  // Stays outside the try: when the name is already taken, the handler must not remove that other
  // file.
  std::unique_ptr<WritableFile> target = fs.createNew(next);
  try {
    copyWithInsertion(*source, *target, std::string(line) + "\r\n", output);
    // Both files are closed before the new one takes the output's place: Windows refuses to
    // replace a file that is still open.
    source.reset();
    // Closed explicitly, since the destructor would swallow a failed last write and a cut-off file
    // would replace the output.
    target->close();
    target.reset();
    fs.replace(next, output);
  } catch (...) {
    target.reset();
    fs.removeQuietly(next);
    throw;
  }
}

}  // namespace quenbrax

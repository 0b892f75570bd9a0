// Writes the benchmark workbooks into the folder given on the command line, skipping those that
// already exist there. The content is fixed by the benchmark model, so every run on every machine
// writes the same cells.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "bench_workbooks.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr,
                 "usage: make_bench_workbooks FOLDER\n"
                 "Writes the benchmark workbooks into FOLDER; existing files are kept.\n");
    return argc == 2 ? 0 : 2;
  }
  const std::filesystem::path folder = argv[1];
  try {
    std::filesystem::create_directories(folder);
    for (const auto& shape : quenbrax::bench::benchWorkbooks()) {
      const std::filesystem::path path = folder / shape.fileName;
      if (std::filesystem::exists(path)) {
        std::printf("kept     %s\n", path.string().c_str());
        continue;
      }
      const auto start = std::chrono::steady_clock::now();
      quenbrax::bench::writeBenchWorkbook(shape, path);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      std::printf("written  %s (%d rows, %.1f MB, %.1f s)\n", path.string().c_str(), shape.dataRows,
                  static_cast<double>(std::filesystem::file_size(path)) / 1e6, took.count());
      std::fflush(stdout);
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "make_bench_workbooks: %s\n", failure.what());
    return 1;
  }
  return 0;
}

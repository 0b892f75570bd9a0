// Measures, in one run, what converting one row, and the list of all rows, costs on each
// benchmark workbook and sets it beside the physical limits: inflating the sheet part with zlib,
// and with ISA-L where the build has it. Prints a table of medians and ratios and the peak
// resident memory of the real quenbrax-convert program. Asserts nothing about time; the figures
// are for people to read.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "bench_workbooks.h"
#include "child_process.h"
#include "phreeqc/line_sink.h"
#include "phreeqc/solution_input_writer.h"
#include "phreeqc/solution_list_writer.h"
#include "rows/row_list.h"
#include "sheet_inflate.h"
#include "workbook/analysis_workbook.h"

namespace {

namespace fs = std::filesystem;
using quenbrax::RawInflater;
using quenbrax::bench::BenchWorkbookShape;

constexpr const char* kSharedStringsEntry = "xl/sharedStrings.xml";
constexpr int kEarlyRow = 12;

// Counts what the writer produces and keeps the identifier line, so the run can check that it
// converted the row it meant to.
class DiscardingSink : public quenbrax::LineSink {
 public:
  void writeLine(std::string_view line) override {
    bytes_ += line.size() + 2;
    if (line.starts_with("# ID: ")) idLine_ = line;
  }
  std::size_t bytes() const { return bytes_; }
  const std::string& idLine() const { return idLine_; }

 private:
  std::size_t bytes_ = 0;
  std::string idLine_;
};

struct Options {
  fs::path folder;
  int runs = 5;
  std::string only;  // a file name: measure that workbook alone
  bool memory = true;
  fs::path convertProgram = QUENBRAX_CONVERT_PROGRAM;
};

struct Row {
  const BenchWorkbookShape* shape = nullptr;
  double sizeMB = 0;
  std::optional<double> earlyMs, lastMs, allMs, inflateEarlyMs, inflateSheetMs, inflateStringsMs;
  std::optional<double> isalSheetMs;  // the sheet inflated whole with ISA-L
  std::optional<double> peakMB;
  bool contentOk = true;
  std::vector<std::string> notes;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median, in milliseconds, of `runs` calls of `work`.
double medianMs(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    times.push_back(took.count());
  }
  return median(times);
}

// Converts `row` in-process as a run does (open, write, close) and checks the identifier line
// against the model.
void convertRow(const fs::path& path, const BenchWorkbookShape& shape, int row, Row& result) {
  auto workbook = quenbrax::AnalysisWorkbook::open(path);
  DiscardingSink sink;
  quenbrax::SolutionInputWriter::write(sink, workbook, row);
  workbook.close();
  const std::string expected = "# ID: " + quenbrax::bench::benchCell(shape, row, 3).rawText() + " ";
  if (sink.idLine() != expected) {
    result.contentOk = false;
    result.notes.push_back("row " + std::to_string(row) + ": identifier line \"" + sink.idLine() +
                           "\", expected \"" + expected + "\"");
  }
}

// Converts the list of every analysis row, "2-", in-process as a run does, and checks that every
// row was written and the last one is the model's.
void convertAllRows(const fs::path& path, const BenchWorkbookShape& shape, Row& result) {
  auto workbook = quenbrax::AnalysisWorkbook::open(path);
  DiscardingSink sink;
  const quenbrax::SolutionListResult written =
      quenbrax::SolutionListWriter::write(sink, workbook, quenbrax::RowList::of({}, 2));
  workbook.close();
  const std::string expected =
      "# ID: " + quenbrax::bench::benchCell(shape, shape.lastRow(), 3).rawText() + " ";
  if (written.rowsWritten != shape.dataRows || sink.idLine() != expected) {
    result.contentOk = false;
    result.notes.push_back("all rows: " + std::to_string(written.rowsWritten) +
                           " written, last identifier line \"" + sink.idLine() + "\"");
  }
}

// Reads the file once so that every timed run finds it in the page cache.
void warmPageCache(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
  }
}

void measurePeakMemory(const Options& options, const fs::path& path, Row& result) {
  // quenbrax-convert writes its output next to the workbook and never replaces a file, so it
  // runs on a link to the workbook in a folder of its own, removed afterwards.
  const fs::path folder = fs::absolute(options.folder) /
                          ("rss-run-" + std::to_string(getpid()) + "-" + result.shape->fileName);
  fs::remove_all(folder);
  fs::create_directory(folder);
  const fs::path workbook = folder / result.shape->fileName;
  std::error_code linkError;
  fs::create_hard_link(path, workbook, linkError);
  if (linkError) fs::copy_file(path, workbook);
  const fs::path log = folder / "convert.log";
  const auto child = quenbrax::bench::runChild(
      options.convertProgram, {workbook.string(), std::to_string(result.shape->lastRow())}, folder,
      log);
  if (child.exited && child.exitCode == 0) {
    result.peakMB = static_cast<double>(child.peakResidentKiB) / 1024;
  } else {
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    result.notes.push_back("quenbrax-convert " +
                           std::string(child.exited ? "exited with " : "ended by signal ") +
                           std::to_string(child.exitCode) + (line.empty() ? "" : ": " + line));
  }
  fs::remove_all(folder);
}

// Runs `step`; a failure becomes a note on the row instead of ending the benchmark.
void attempt(Row& result, const char* what, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& failure) {
    result.contentOk = false;
    result.notes.push_back(std::string(what) + ": " + failure.what());
  }
}

void measureTimes(const Options& options, const fs::path& path, Row& result) {
  const BenchWorkbookShape& shape = *result.shape;
  warmPageCache(path);
  // The raw inflate is the physical limit of a zip package's sheet; a .xls has no zip entry.
  if (shape.format != quenbrax::bench::BenchFormat::kXls) {
    const std::string sheetEntry = shape.sheetEntry();
    // The end of row 12 is found by its r attribute, which only the .xlsx sheet has.
    if (shape.format == quenbrax::bench::BenchFormat::kXlsx) {
      attempt(result, "inflate to row 12", [&] {
        bool found = true;
        result.inflateEarlyMs = medianMs(options.runs, [&] {
          found = quenbrax::bench::inflateEntry(path, sheetEntry, kEarlyRow).rowFound;
        });
        if (!found) throw std::runtime_error("row 12 not found in " + sheetEntry);
      });
    }
    attempt(result, "inflate sheet", [&] {
      result.inflateSheetMs =
          medianMs(options.runs, [&] { quenbrax::bench::inflateEntry(path, sheetEntry); });
    });
    const auto& libraries = RawInflater::libraries();
    if (std::find(libraries.begin(), libraries.end(), RawInflater::Library::kIsal) !=
        libraries.end()) {
      attempt(result, "inflate sheet with ISA-L", [&] {
        result.isalSheetMs = medianMs(options.runs, [&] {
          quenbrax::bench::inflateEntry(path, sheetEntry, 0, RawInflater::Library::kIsal);
        });
      });
    }
    if (shape.sharedStrings) {
      attempt(result, "inflate shared strings", [&] {
        result.inflateStringsMs = medianMs(
            options.runs, [&] { quenbrax::bench::inflateEntry(path, kSharedStringsEntry); });
      });
    }
  }
  attempt(result, "convert row 12", [&] {
    convertRow(path, shape, kEarlyRow, result);  // untimed: checks the content once
    result.earlyMs = medianMs(options.runs, [&] {
      auto workbook = quenbrax::AnalysisWorkbook::open(path);
      DiscardingSink sink;
      quenbrax::SolutionInputWriter::write(sink, workbook, kEarlyRow);
      workbook.close();
    });
  });
  attempt(result, "convert last row", [&] {
    convertRow(path, shape, shape.lastRow(), result);
    result.lastMs = medianMs(options.runs, [&] {
      auto workbook = quenbrax::AnalysisWorkbook::open(path);
      DiscardingSink sink;
      quenbrax::SolutionInputWriter::write(sink, workbook, shape.lastRow());
      workbook.close();
    });
  });
  attempt(result, "convert all rows", [&] {
    convertAllRows(path, shape, result);
    result.allMs = medianMs(options.runs, [&] {
      auto workbook = quenbrax::AnalysisWorkbook::open(path);
      DiscardingSink sink;
      quenbrax::SolutionListWriter::write(sink, workbook, quenbrax::RowList::of({}, 2));
      workbook.close();
    });
  });
}

std::string cell(const std::optional<double>& value, const char* format) {
  if (!value) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, *value);
  return text;
}

std::optional<double> ratio(const std::optional<double>& a, const std::optional<double>& b) {
  if (!a || !b || *b <= 0) return std::nullopt;
  return *a / *b;
}

void printTable(const std::vector<Row>& rows) {
  std::printf("\n%-22s %7s %8s %10s %10s %10s %10s %10s %10s %10s %8s %9s %9s %8s %8s %5s\n",
              "workbook", "rows", "size MB", "row12 ms", "last ms", "all ms", "infl12 ms",
              "inflall ms", "isal ms", "sst ms", "r12/1k", "last/infl", "last/isal", "all/last",
              "peak MB", "ok");
  // Row 12 is compared with its cost on the reference (smallest) workbook, when that was measured.
  const bool haveReference =
      !rows.empty() && rows.front().shape == &quenbrax::bench::benchWorkbooks().front();
  std::optional<double> reference;
  if (haveReference) reference = rows.front().earlyMs;
  for (const Row& row : rows) {
    std::printf("%-22s %7d %8.1f %10s %10s %10s %10s %10s %10s %10s %8s %9s %9s %8s %8s %5s\n",
                row.shape->fileName.c_str(), row.shape->dataRows, row.sizeMB,
                cell(row.earlyMs, "%.3f").c_str(), cell(row.lastMs, "%.1f").c_str(),
                cell(row.allMs, "%.1f").c_str(), cell(row.inflateEarlyMs, "%.3f").c_str(),
                cell(row.inflateSheetMs, "%.1f").c_str(), cell(row.isalSheetMs, "%.1f").c_str(),
                cell(row.inflateStringsMs, "%.1f").c_str(),
                cell(ratio(row.earlyMs, reference), "%.2f").c_str(),
                cell(ratio(row.lastMs, row.inflateSheetMs), "%.2f").c_str(),
                cell(ratio(row.lastMs, row.isalSheetMs), "%.2f").c_str(),
                cell(ratio(row.allMs, row.lastMs), "%.2f").c_str(),
                cell(row.peakMB, "%.1f").c_str(), row.contentOk ? "yes" : "NO");
  }
  for (const Row& row : rows) {
    for (const std::string& note : row.notes) {
      std::printf("note: %s: %s\n", row.shape->fileName.c_str(), note.c_str());
    }
  }
}

int usage() {
  std::fprintf(
      stderr,
      "usage: convert_bench FOLDER [--runs N] [--only FILE] [--no-memory]\n"
      "                     [--convert PROGRAM]\n"
      "Times the conversion of row 12, of the last row and of the list of all rows of\n"
      "each benchmark workbook in FOLDER (written by make_bench_workbooks) against the raw\n"
      "inflate of the sheet with zlib and with ISA-L, and the peak resident memory of\n"
      "quenbrax-convert on the last row.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--runs" && i + 1 < argc) {
      options.runs = std::max(1, std::atoi(argv[++i]));
    } else if (argument == "--only" && i + 1 < argc) {
      options.only = argv[++i];
    } else if (argument == "--convert" && i + 1 < argc) {
      options.convertProgram = argv[++i];
    } else if (argument == "--no-memory") {
      options.memory = false;
    } else if (argument.starts_with("--") || !options.folder.empty()) {
      return usage();
    } else {
      options.folder = argument;
    }
  }
  if (options.folder.empty()) return usage();

  std::vector<Row> rows;
  for (const BenchWorkbookShape& shape : quenbrax::bench::benchWorkbooks()) {
    if (!options.only.empty() && shape.fileName != options.only) continue;
    const fs::path path = options.folder / shape.fileName;
    if (!fs::exists(path)) {
      std::fprintf(stderr, "missing %s (run make_bench_workbooks first); skipped\n",
                   path.string().c_str());
      continue;
    }
    Row row;
    row.shape = &shape;
    row.sizeMB = static_cast<double>(fs::file_size(path)) / 1e6;
    rows.push_back(row);
  }
  if (rows.empty()) {
    std::fprintf(stderr, "no benchmark workbooks in %s\n", options.folder.string().c_str());
    return 1;
  }

  std::printf("runs per median: %d\n", options.runs);
  std::printf("the reader inflates with %s\n",
              RawInflater::libraryName(RawInflater::defaultLibrary()).c_str());
  // Peak memory first: a forked child counts this process's resident pages until it execs, so
  // the children start while this process is still small.
  if (options.memory) {
    std::printf("resident memory of this process when it starts quenbrax-convert: %.1f MB\n",
                static_cast<double>(quenbrax::bench::currentResidentKiB()) / 1024);
    std::fflush(stdout);
    for (Row& row : rows) {
      attempt(row, "peak memory",
              [&] { measurePeakMemory(options, options.folder / row.shape->fileName, row); });
      std::fprintf(stderr, "peak memory measured: %s\n", row.shape->fileName.c_str());
    }
  }
  for (Row& row : rows) {
    measureTimes(options, options.folder / row.shape->fileName, row);
    std::fprintf(stderr, "timed: %s\n", row.shape->fileName.c_str());
  }
  printTable(rows);
  return 0;
}

/*
 * Builds the workbooks and scratch files that tests read. XlsxFixture holds one open libxlsxwriter
 * workbook: sheet() sets the current sheet, the chained cell writers fill it, and save() closes
 * the workbook and puts the file in place. A library error code becomes an exception, so a test
 * stops at the failing write. The free functions and TempDir stand apart from it: they find sample
 * workbooks and handle plain files and folders.
 */
#include "xlsx_fixture.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "files/path_text.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace quenbrax::testing {

namespace {

void check(lxw_error error, const char* what) {
  if (error != LXW_NO_ERROR) {
    throw std::runtime_error(std::string(what) + ": " + lxw_strerror(error));
  }
}

}  // namespace

XlsxFixture::XlsxFixture(const std::filesystem::path& path, bool constantMemory)
    : path_(path), written_(path) {
  lxw_workbook_options options{};
  options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
#if defined(_WIN32)
  // libxlsxwriter opens its file with fopen(), which reads the name in the ANSI code page: a
  // name that is not ASCII is written under an ASCII name in the temporary folder and moved into
  // place by save().
  const std::wstring& name = path.native();
  if (std::any_of(name.begin(), name.end(), [](wchar_t c) { return c > 0x7F; })) {
    static std::atomic<int> counter{0};
    // Process id and counter together keep names apart, both between test processes running at
    // once and between fixtures of one process.
    written_ = std::filesystem::temp_directory_path() /
               ("quenbrax-fixture-" + std::to_string(::GetCurrentProcessId()) + "-" +
                std::to_string(counter++) + ".xlsx");
  }
#endif
  workbook_ = workbook_new_opt(pathText(written_).c_str(), &options);
  if (workbook_ == nullptr) throw std::runtime_error("workbook_new failed for " + pathText(path));
  // One bold format serves every richText() call; the workbook owns it and frees it on closing.
  bold_ = workbook_add_format(workbook_);
  format_set_bold(bold_);
}

XlsxFixture::~XlsxFixture() {
  // A fixture that was never saved still has to release libxlsxwriter's memory; closing writes
  // the file, which the test then simply does not use.
  if (workbook_ != nullptr) workbook_close(workbook_);
  // After save() the file has already been moved, so there is nothing to remove and the error is
  // ignored. Without save() this clears the temporary file that closing has just written.
  if (written_ != path_) {
    std::error_code ignored;
    std::filesystem::remove(written_, ignored);
  }
}

XlsxFixture& XlsxFixture::sheet(const std::string& name) {
  // The cell writers need this call first: current_ is null until a sheet exists. libxlsxwriter
  // returns null for a name Excel does not allow or one already used in the workbook.
  current_ = workbook_add_worksheet(workbook_, name.c_str());
  if (current_ == nullptr) throw std::runtime_error("cannot add sheet " + name);
  return *this;
}

// Returns one format per distinct code, so cells with the same code share a style. The pointers
// belong to the workbook and are of no use once it is closed.
lxw_format* XlsxFixture::format(const std::string& code) {
  for (const auto& [known, fmt] : formats_) {
    if (known == code) return fmt;
  }
  lxw_format* fmt = workbook_add_format(workbook_);
  format_set_num_format(fmt, code.c_str());
  formats_.emplace_back(code, fmt);
  return fmt;
}

XlsxFixture& XlsxFixture::number(int row, int column, double value) {
  // libxlsxwriter counts from 0, so row 12, column 3 (C12) goes out as 11, 2. Row or column 0
  // wraps to a huge unsigned index, which the library rejects and check() throws.
  check(worksheet_write_number(current_, row - 1, column - 1, value, nullptr), "write number");
  return *this;
}

XlsxFixture& XlsxFixture::soundAnalysis(int row) {
  return number(row, 8, 10.5)
      .number(row, 13, 7.2)
      .number(row, 64, 40.078)
      .number(row, 65, 0)
      .number(row, 66, 0)
      .number(row, 57, 35.45)
      .number(row, 56, 0)
      .number(row, 70, 61.017);
}

XlsxFixture& XlsxFixture::text(int row, int column, const std::string& value) {
  check(worksheet_write_string(current_, row - 1, column - 1, value.c_str(), nullptr),
        "write string");
  return *this;
}

XlsxFixture& XlsxFixture::boolean(int row, int column, bool value) {
  check(worksheet_write_boolean(current_, row - 1, column - 1, value ? 1 : 0, nullptr),
        "write boolean");
  return *this;
}

XlsxFixture& XlsxFixture::date(int row, int column, int year, int month, int day, int hour,
                               int minute, double second, const std::string& code) {
  lxw_datetime when{year, month, day, hour, minute, second};
  check(worksheet_write_datetime(current_, row - 1, column - 1, &when, format(code)),
        "write datetime");
  return *this;
}

XlsxFixture& XlsxFixture::formattedNumber(int row, int column, double value,
                                          const std::string& code) {
  check(worksheet_write_number(current_, row - 1, column - 1, value, format(code)),
        "write formatted number");
  return *this;
}

XlsxFixture& XlsxFixture::formulaText(int row, int column, const std::string& formula,
                                      const std::string& result) {
  // libxlsxwriter calculates nothing: `result` is stored beside the formula as given, whether or
  // not it matches.
  check(worksheet_write_formula_str(current_, row - 1, column - 1, formula.c_str(), nullptr,
                                    result.c_str()),
        "write formula");
  return *this;
}

XlsxFixture& XlsxFixture::richText(int row, int column, const std::vector<std::string>& runs) {
  // Sized once and never grown, because `pointers` keeps addresses of its elements. The strings
  // are borrowed from `runs`.
  std::vector<lxw_rich_string_tuple> tuples(runs.size());
  std::vector<lxw_rich_string_tuple*> pointers;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    tuples[i].format = (i % 2 == 1) ? bold_ : nullptr;
    tuples[i].string = const_cast<char*>(runs[i].c_str());
    pointers.push_back(&tuples[i]);
  }
  // The library finds the end of the list by this null. It refuses fewer than two runs, or an
  // empty one, and check() then throws.
  pointers.push_back(nullptr);
  check(worksheet_write_rich_string(current_, row - 1, column - 1, pointers.data(), nullptr),
        "write rich string");
  return *this;
}

void XlsxFixture::save() {
  lxw_workbook* workbook = workbook_;
  // Cleared before closing, since workbook_close() frees the workbook even when it fails;
  // otherwise the destructor would close it a second time.
  workbook_ = nullptr;
  check(workbook_close(workbook), "save workbook");
  if (written_ != path_) std::filesystem::rename(written_, path_);
}

std::filesystem::path samplesDir() {
#ifdef QUENBRAX_SAMPLES_DIR
  const std::filesystem::path dir(QUENBRAX_SAMPLES_DIR);
  std::error_code error;
  if (std::filesystem::is_directory(dir, error)) return dir;
#endif
  return {};
}

std::vector<SampleSheets> sampleWorksheets() {
  std::vector<SampleSheets> found;
  const std::filesystem::path samples = samplesDir();
  if (samples.empty()) return found;
  for (const auto& entry : std::filesystem::directory_iterator(samples)) {
    if (entry.path().extension() != ".xlsx") continue;
    int error = 0;
    zip_t* archive = zip_open(pathText(entry.path()).c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) continue;
    SampleSheets sheets{entry.path(), {}};
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
      const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
      // Takes xl/worksheets/sheet1.xml but not xl/worksheets/_rels/sheet1.xml.rels.
      if (name.find("worksheets/") != std::string::npos &&
          name.find("_rels") == std::string::npos && name.ends_with(".xml")) {
        sheets.parts.push_back(name);
      }
    }
    zip_discard(archive);
    found.push_back(std::move(sheets));
  }
  return found;
}

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  for (;;) {
    std::ostringstream name;
    name << "quenbrax-test-" << random() << "-" << counter++;
    path_ = std::filesystem::temp_directory_path() / name.str();
    // False means the name already exists, so the loop tries another; other failures throw.
    if (std::filesystem::create_directory(path_)) return;
  }
}

TempDir::~TempDir() {
  std::error_code error;
  // Tests may leave read-only folders behind; make them writable again before removing.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // Must come before the increment, which opens the folder to descend into it. The error_code
    // overloads keep the destructor from throwing.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(path_, error);
}

std::string readFile(const std::filesystem::path& path) {
  // Binary mode keeps "\r\n" as it is on Windows, so tests can compare exact line ends.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Flushing brings out errors of buffered writes; a failed open is caught here too, as the stream
  // stays in its failed state.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::set<std::string> filesIn(const std::filesystem::path& folder) {
  // A sorted set, because directory order is unspecified and tests need a stable result to
  // compare.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(pathText(entry.path().filename()));
  }
  return names;
}

}  // namespace quenbrax::testing

// Test workbooks written with libxlsxwriter: sheets with cells at 1-based rows and columns.
// Structures libxlsxwriter cannot write come from zip_builder.h instead.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace quenbrax::testing {

class XlsxFixture {
 public:
  // Starts a workbook to be saved at `path` (written by save()).
  explicit XlsxFixture(const std::filesystem::path& path, bool constantMemory = false);
  ~XlsxFixture();
  XlsxFixture(const XlsxFixture&) = delete;
  XlsxFixture& operator=(const XlsxFixture&) = delete;

  // Adds a sheet and makes it the one the cell writers below write to.
  XlsxFixture& sheet(const std::string& name);

  XlsxFixture& number(int row, int column, double value);
  XlsxFixture& text(int row, int column, const std::string& value);
  XlsxFixture& boolean(int row, int column, bool value);
  // A date-time cell with the given number format (for example "d.m.yyyy" or built-in 14 through
  // numFmtIndex).
  XlsxFixture& date(int row, int column, int year, int month, int day, int hour = 0, int minute = 0,
                    double second = 0, const std::string& format = "d.m.yyyy");
  // A number cell whose style carries a number format (a custom code).
  XlsxFixture& formattedNumber(int row, int column, double value, const std::string& format);
  // A formula cell with a cached text result ("" gives the empty-text formula).
  XlsxFixture& formulaText(int row, int column, const std::string& formula,
                           const std::string& result);
  // A sound analysis in `row`, which gives no finding: temperature 10.5, pH 7.2 and the major
  // ions in balance (2 meq/l of Ca2+ against 1 of Cl- and 1 of HCO3-; Mg, Na and SO4 zero).
  XlsxFixture& soundAnalysis(int row);
  // A cell of rich text: runs joined give the cell's text; every second run is bold.
  XlsxFixture& richText(int row, int column, const std::vector<std::string>& runs);

  // Writes the file; throws std::runtime_error when libxlsxwriter fails.
  void save();

 private:
  lxw_format* format(const std::string& code);

  std::filesystem::path path_;     // where the workbook goes
  std::filesystem::path written_;  // where libxlsxwriter writes it (see the constructor)
  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* current_ = nullptr;
  std::vector<std::pair<std::string, lxw_format*>> formats_;
  lxw_format* bold_ = nullptr;
};

// The folder of real workbooks saved by other programs, or empty when it is absent.
std::filesystem::path samplesDir();

// One workbook of samplesDir() and the names of its worksheet parts.
struct SampleSheets {
  std::filesystem::path workbook;
  std::vector<std::string> parts;
};
// The .xlsx workbooks of samplesDir() that are zip archives (the encrypted one is none), each with
// its worksheet parts; none when the folder is absent.
std::vector<SampleSheets> sampleWorksheets();

// A fresh, empty folder below the system's temporary folder, removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // `name` is UTF-8 text, on Windows as well.
  std::filesystem::path operator/(const std::string& name) const {
    return path_ / std::u8string(name.begin(), name.end());
  }

 private:
  std::filesystem::path path_;
};

// The whole content of a file, as bytes.
std::string readFile(const std::filesystem::path& path);
// Writes `bytes` to `path`, replacing it.
void writeFile(const std::filesystem::path& path, const std::string& bytes);
// The names of the entries directly in `folder` (files, folders, links alike), as UTF-8.
std::set<std::string> filesIn(const std::filesystem::path& folder);

}  // namespace quenbrax::testing

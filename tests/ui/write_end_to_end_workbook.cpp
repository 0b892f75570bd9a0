// Writes the workbook the end-to-end test converts: a sheet "analize" with a header row and an
// analysis in each of rows 2 to 24; row 12 is sample V-7 with pH 7.45, 0.12 mg/l ammonium
// (column 53) and 3 ug/l manganese (column 68), and no other mapped cell, so its output has
// sixteen known lines (and findings: no temperature, no ion balance). The other rows hold the
// major ions in balance; row 2 holds manganese below its detection limit ("<3").
//   write_end_to_end_workbook OUT.xlsx
#include <cstdio>
#include <exception>

#include "xlsx_fixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_end_to_end_workbook OUT.xlsx\n");
    return 2;
  }
  try {
    quenbrax::testing::XlsxFixture book(argv[1]);
    book.sheet("analize")
        .text(1, 1, "Skupina")
        .text(1, 2, "Ime")
        .text(1, 3, "ID")
        .text(1, 8, "T (°C)")
        .text(1, 13, "pH")
        .text(1, 53, "NH4 (mg/l)")
        .text(1, 68, "Mn (µg/l)");
    for (int row = 2; row <= 24; ++row) {
      if (row == 12) continue;
      book.text(row, 1, "izviri").text(row, 3, "V-" + std::to_string(row - 5)).soundAnalysis(row);
      book.number(row, 8, 9.5 + row / 10.0).number(row, 13, 7.0 + row / 100.0);
    }
    book.text(2, 68, "<3");
    book.text(12, 3, "V-7").number(12, 13, 7.45).number(12, 53, 0.12).number(12, 68, 3);
    book.save();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "write_end_to_end_workbook: %s\n", error.what());
    return 1;
  }
  return 0;
}

#include "values/below_limit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "conversion_fakes.h"
#include "phreeqc/file_line_sink.h"
#include "phreeqc/solution_input_writer.h"
#include "values/column_map.h"
#include "workbook/analysis_workbook.h"

namespace quenbrax {
namespace {

constexpr BelowLimit kChoices[] = {BelowLimit::kKeep, BelowLimit::kLimit, BelowLimit::kHalf,
                                   BelowLimit::kZero, BelowLimit::kOmit};

const ColumnMapEntry& entryAt(ColumnGroup group, int column) {
  for (const ColumnMapEntry& entry : ColumnMap::group(group)) {
    if (entry.column == column) return entry;
  }
  throw std::logic_error("no entry for column " + std::to_string(column));
}

// entryLine's line as formEntryLine forms it in a string that held another line before.
std::optional<std::string> formedLine(const ColumnMapEntry& entry, ColumnGroup group,
                                      const CellValue& value, BelowLimit choice) {
  std::string line = "a line from before, longer than any line formed here";
  if (formEntryLine(line, entry, group, value, choice)) return line;
  EXPECT_EQ(line, "") << "no line leaves the string empty";
  return std::nullopt;
}

TEST(BelowLimit, NamesReadBackAndNothingElseIsAChoice) {
  const std::vector<std::string> kNames = {"keep", "limit", "half", "zero", "omit"};
  for (std::size_t i = 0; i < std::size(kChoices); ++i) {
    EXPECT_EQ(belowLimitName(kChoices[i]), kNames[i]);
    EXPECT_EQ(parseBelowLimit(kNames[i]), kChoices[i]);
  }
  for (const char* other : {"", "Keep", "HALF", " half", "half ", "none", "0"}) {
    EXPECT_EQ(parseBelowLimit(other), std::nullopt) << "\"" << other << "\"";
  }
}

// Manganese (BP, " ug/l"), chloride (BE, " ") and phosphate (BI, " as PO4") under every choice:
// the number replaces the text, the suffix follows unchanged, and the comment comes last.
TEST(BelowLimit, ValueBelowTheLimitUnderEachChoice) {
  const struct {
    int column;
    const char* text;
    std::optional<std::string> lines[5];  // keep, limit, half, zero, omit
  } kCases[] = {
      {68, "<3", {"Mn <3 ug/l", "Mn 3 ug/l # <3", "Mn 1.5 ug/l # <3", "Mn 0 ug/l # <3", {}}},
      {57, "<0.01", {"Cl <0.01 ", "Cl 0.01  # <0.01", "Cl 0.005  # <0.01", "Cl 0  # <0.01", {}}},
      {61,
       " < 0,02 ",
       {"P  < 0,02  as PO4",
        "P 0.02 as PO4 #  < 0,02 ",
        "P 0.01 as PO4 #  < 0,02 ",
        "P 0 as PO4 #  < 0,02 ",
        {}}},
      {69,
       "<0,0000003",  // the number text rule: an exponent, a decimal point
       {"Fe <0,0000003 ",
        "Fe 3E-07  # <0,0000003",
        "Fe 1.5E-07  # <0,0000003",
        "Fe 0  # <0,0000003",
        {}}},
  };
  for (const auto& c : kCases) {
    for (std::size_t i = 0; i < std::size(kChoices); ++i) {
      SCOPED_TRACE(std::string(c.text) + " under " + std::string(belowLimitName(kChoices[i])));
      EXPECT_EQ(entryLine(entryAt(ColumnGroup::kAnalytes, c.column), ColumnGroup::kAnalytes,
                          CellValue::text(c.text), kChoices[i]),
                c.lines[i]);
      EXPECT_EQ(formedLine(entryAt(ColumnGroup::kAnalytes, c.column), ColumnGroup::kAnalytes,
                           CellValue::text(c.text), kChoices[i]),
                c.lines[i]);
    }
  }
}

// A value not detected, without its limit: zero and no line as for "<0.01"; the limit and half
// of it cannot be formed, so no line either.
TEST(BelowLimit, NotDetectedWithoutALimitUnderEachChoice) {
  const struct {
    int column;
    const char* text;
    std::optional<std::string> lines[std::size(kChoices)];  // in the order of kChoices
  } kCases[] = {
      {57, "n.d.", {"Cl n.d. ", {}, {}, "Cl 0  # n.d.", {}}},
      {68, "< LOD", {"Mn < LOD ug/l", {}, {}, "Mn 0 ug/l # < LOD", {}}},
      {70,
       "pod mejo",
       {"Alkalinity pod mejo as HCO3", {}, {}, "Alkalinity 0 as HCO3 # pod mejo", {}}},
  };
  for (const auto& c : kCases) {
    for (std::size_t i = 0; i < std::size(kChoices); ++i) {
      SCOPED_TRACE(std::string(c.text) + " under " + std::string(belowLimitName(kChoices[i])));
      EXPECT_EQ(entryLine(entryAt(ColumnGroup::kAnalytes, c.column), ColumnGroup::kAnalytes,
                          CellValue::text(c.text), kChoices[i]),
                c.lines[i]);
      EXPECT_EQ(formedLine(entryAt(ColumnGroup::kAnalytes, c.column), ColumnGroup::kAnalytes,
                           CellValue::text(c.text), kChoices[i]),
                c.lines[i]);
    }
  }
}

// A number typed with one decimal comma is written with a decimal point in every data line and
// under every choice, its text in a comment; a comment line keeps it as typed, and texts that
// are not such a number stay as they are.
TEST(BelowLimit, ADecimalCommaBecomesAPointWithTheTextInAComment) {
  const struct {
    ColumnGroup group;
    int column;
    const char* text;
    std::string line;
  } kCases[] = {
      {ColumnGroup::kPhysicalParameters, 13, "7,35", "pH 7.35  # 7,35"},
      {ColumnGroup::kPhysicalParameters, 8, " 11,70 ", "temp 11.7  #  11,70 "},
      {ColumnGroup::kAnalytes, 57, "12,4", "Cl 12.4  # 12,4"},
      {ColumnGroup::kAnalytes, 68, "-0,5", "Mn -0.5 ug/l # -0,5"},
      {ColumnGroup::kAnalytes, 70, "305,1", "Alkalinity 305.1 as HCO3 # 305,1"},
      {ColumnGroup::kAnalytes, 57, "1,234,5", "Cl 1,234,5 "},
      {ColumnGroup::kAnalytes, 57, "1.234,5", "Cl 1.234,5 "},
      {ColumnGroup::kSampleComments, 4, "463450,5", "# X = 463450,5 "},
  };
  for (const auto& c : kCases) {
    for (const BelowLimit choice : kChoices) {
      SCOPED_TRACE(std::string(c.text) + " under " + std::string(belowLimitName(choice)));
      EXPECT_EQ(entryLine(entryAt(c.group, c.column), c.group, CellValue::text(c.text), choice),
                c.line);
      EXPECT_EQ(formedLine(entryAt(c.group, c.column), c.group, CellValue::text(c.text), choice),
                c.line);
    }
  }
}

// A ";" would end a data line for PHREEQC: before the line's first "#" it becomes ",", under
// every choice; after a "#" and in a comment line it is harmless and stays.
TEST(BelowLimit, ASemicolonInADataLineBecomesAComma) {
  const struct {
    ColumnGroup group;
    int column;
    const char* text;
    std::string line;
    bool splits;
  } kCases[] = {
      {ColumnGroup::kAnalytes, 57, "1;END", "Cl 1,END ", true},
      {ColumnGroup::kAnalytes, 68, ";;", "Mn ,, ug/l", true},
      {ColumnGroup::kPhysicalParameters, 13, "7;2", "pH 7,2 ", true},
      {ColumnGroup::kAnalytes, 57, "a;b # c;d", "Cl a,b # c;d ", true},
      {ColumnGroup::kAnalytes, 57, "x # 1;END", "Cl x # 1;END ", false},
      {ColumnGroup::kSampleComments, 2, "Izvir; Ljubljanica", "# Ime: Izvir; Ljubljanica ", false},
  };
  for (const auto& c : kCases) {
    for (const BelowLimit choice : kChoices) {
      SCOPED_TRACE(std::string(c.text) + " under " + std::string(belowLimitName(choice)));
      EXPECT_EQ(entryLine(entryAt(c.group, c.column), c.group, CellValue::text(c.text), choice),
                c.line);
      EXPECT_EQ(formedLine(entryAt(c.group, c.column), c.group, CellValue::text(c.text), choice),
                c.line);
    }
    if (c.group != ColumnGroup::kSampleComments) EXPECT_EQ(splitsDataLine(c.text), c.splits);
  }
}

// What the line holds in place of the cell's text, as the preview shows it beside the text; the
// lines above hold these replacements.
TEST(BelowLimit, ReplacementIsWhatTheLineHoldsInPlaceOfTheText) {
  const struct {
    ColumnGroup group;
    CellValue value;
    std::optional<std::string> replacements[5];  // keep, limit, half, zero, omit
  } kCases[] = {
      {ColumnGroup::kAnalytes, CellValue::text("<3"), {{}, "3", "1.5", "0", ""}},
      {ColumnGroup::kAnalytes, CellValue::text(" < 0,02 "), {{}, "0.02", "0.01", "0", ""}},
      {ColumnGroup::kAnalytes, CellValue::text("<0,0000003"), {{}, "3E-07", "1.5E-07", "0", ""}},
      {ColumnGroup::kAnalytes, CellValue::text("<LOD"), {{}, "", "", "0", ""}},
      {ColumnGroup::kAnalytes, CellValue::text("7,45"), {"7.45", "7.45", "7.45", "7.45", "7.45"}},
      {ColumnGroup::kPhysicalParameters,
       CellValue::text("7,45"),
       {"7.45", "7.45", "7.45", "7.45", "7.45"}},
      {ColumnGroup::kPhysicalParameters, CellValue::text("<7"), {{}, {}, {}, {}, {}}},
      {ColumnGroup::kSampleComments, CellValue::text("7,45"), {{}, {}, {}, {}, {}}},
      {ColumnGroup::kAnalytes, CellValue::text("1;END"), {{}, {}, {}, {}, {}}},
      {ColumnGroup::kAnalytes, CellValue::number(0.01), {{}, {}, {}, {}, {}}},
      {ColumnGroup::kAnalytes, CellValue::empty(), {{}, {}, {}, {}, {}}},
  };
  for (const auto& c : kCases) {
    for (std::size_t i = 0; i < std::size(kChoices); ++i) {
      SCOPED_TRACE("\"" + c.value.text() + "\" under " + std::string(belowLimitName(kChoices[i])));
      EXPECT_EQ(replacementOf(c.value, c.group, kChoices[i]), c.replacements[i]);
    }
  }
}

// Only a value below the limit in an analyte column is ever replaced; every other cell gives
// prefix, text and suffix under every choice, and an empty cell no line.
TEST(BelowLimit, EveryOtherCellGivesItsLineUnderEveryChoice) {
  const struct {
    ColumnGroup group;
    int column;
    CellValue value;
    std::optional<std::string> line;
  } kCases[] = {
      {ColumnGroup::kAnalytes, 57, CellValue::number(0.01), "Cl 0.01 "},
      {ColumnGroup::kAnalytes, 57, CellValue::text("0.01"), "Cl 0.01 "},
      {ColumnGroup::kAnalytes, 57, CellValue::text("<LOQ"), "Cl <LOQ "},
      {ColumnGroup::kAnalytes, 57, CellValue::text("<-1"), "Cl <-1 "},
      {ColumnGroup::kAnalytes, 57, CellValue::text("<<1"), "Cl <<1 "},
      {ColumnGroup::kAnalytes, 57, CellValue::text("7.45,"), "Cl 7.45, "},
      {ColumnGroup::kPhysicalParameters, 13, CellValue::text("n.d."), "pH n.d. "},
      {ColumnGroup::kAnalytes, 57, CellValue::boolean(false), "Cl FALSE "},
      {ColumnGroup::kAnalytes, 57, CellValue::empty(), std::nullopt},
      {ColumnGroup::kAnalytes, 57, CellValue::text(""), std::nullopt},
      {ColumnGroup::kPhysicalParameters, 13, CellValue::text("<3"), "pH <3 "},
      {ColumnGroup::kPhysicalParameters, 8, CellValue::text("<0,5"), "temp <0,5 "},
      {ColumnGroup::kSampleComments, 3, CellValue::text("<3"), "# ID: <3 "},
  };
  for (const auto& c : kCases) {
    for (const BelowLimit choice : kChoices) {
      SCOPED_TRACE("column " + std::to_string(c.column) + " \"" + c.value.text() + "\" under " +
                   std::string(belowLimitName(choice)));
      EXPECT_EQ(entryLine(entryAt(c.group, c.column), c.group, c.value, choice), c.line);
      EXPECT_EQ(formedLine(entryAt(c.group, c.column), c.group, c.value, choice), c.line);
    }
  }
}

// A line break in the cell becomes a blank in the comment too, so the comment stays on its line.
TEST(BelowLimit, CommentHoldsTheTextFormOfTheCell) {
  EXPECT_EQ(entryLine(entryAt(ColumnGroup::kAnalytes, 57), ColumnGroup::kAnalytes,
                      CellValue::text("<1\r\n"), BelowLimit::kHalf),
            "Cl 0.5  # <1 ");
}

// Row 2 of examples/vzorci.xlsx (the spring L-1) holds three values below the limit: NH4
// "<0.01" (BA), NO2 "<0.005" (BB) and PO4 "<0.02" (BI). Each choice changes those three lines
// and only those.
TEST(BelowLimit, EachChoiceOnARowOfTheExampleWorkbook) {
  AnalysisWorkbook workbook =
      AnalysisWorkbook::open(std::filesystem::path(QUENBRAX_EXAMPLES_DIR) / "vzorci.xlsx");
  const auto analyteLines = [&](BelowLimit choice) {
    std::vector<std::string> lines;
    for (const ColumnMapEntry& entry : ColumnMap::group(ColumnGroup::kAnalytes)) {
      if (const std::optional<std::string> line =
              entryLine(entry, ColumnGroup::kAnalytes, workbook.cell(2, entry.column), choice)) {
        lines.push_back(*line);
      }
    }
    return lines;
  };
  const std::vector<std::string> kept = analyteLines(BelowLimit::kKeep);
  ASSERT_EQ(kept.size(), 24u);
  EXPECT_EQ(std::vector<std::string>(kept.begin(), kept.begin() + 10),
            (std::vector<std::string>{"N(-3) <0.01 as NH4", "N(3) <0.005 as NO2", "N(5) 5.6 as NO3",
                                      "S(6) 6.9 as SO4", "Cl 3.8 ", "Br 0.012 ", "F 0.04 ",
                                      "P <0.02 as PO4", "Si 5.1 as SiO2", "Ca 68.2 "}));

  const struct {
    BelowLimit choice;
    std::vector<std::string> replaced;  // the lines of BA, BB and BI, when written
  } kCases[] = {
      {BelowLimit::kLimit,
       {"N(-3) 0.01 as NH4 # <0.01", "N(3) 0.005 as NO2 # <0.005", "P 0.02 as PO4 # <0.02"}},
      {BelowLimit::kHalf,
       {"N(-3) 0.005 as NH4 # <0.01", "N(3) 0.0025 as NO2 # <0.005", "P 0.01 as PO4 # <0.02"}},
      {BelowLimit::kZero,
       {"N(-3) 0 as NH4 # <0.01", "N(3) 0 as NO2 # <0.005", "P 0 as PO4 # <0.02"}},
      {BelowLimit::kOmit, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(belowLimitName(c.choice)));
    std::vector<std::string> expected = kept;
    if (c.replaced.empty()) {
      expected.erase(expected.begin() + 7);
      expected.erase(expected.begin(), expected.begin() + 2);
    } else {
      expected[0] = c.replaced[0];
      expected[1] = c.replaced[1];
      expected[7] = c.replaced[2];
    }
    EXPECT_EQ(analyteLines(c.choice), expected);
  }
}

// With half the limit, no analysis of the example workbook keeps a "<" where PHREEQC reads it
// (before a line's "#"); 16 of the 23 did with keep.
TEST(BelowLimit, HalfTheLimitLeavesNoValueBelowTheLimitInAnyExampleAnalysis) {
  AnalysisWorkbook workbook =
      AnalysisWorkbook::open(std::filesystem::path(QUENBRAX_EXAMPLES_DIR) / "vzorci.xlsx");
  const auto rowsWithALessThanSign = [&](BelowLimit choice) {
    int rows = 0;
    for (int row = 2; row <= 24; ++row) {
      testing::MemoryFile file;
      FileLineSink sink(file);
      SolutionInputWriter::write(sink, workbook, row, choice);
      bool found = false;
      for (const std::string& line : testing::splitLines(file.bytes())) {
        if (line.substr(0, line.find('#')).find('<') != std::string::npos) found = true;
      }
      if (found) ++rows;
    }
    return rows;
  };
  EXPECT_EQ(rowsWithALessThanSign(BelowLimit::kKeep), 16);
  EXPECT_EQ(rowsWithALessThanSign(BelowLimit::kHalf), 0);
}

}  // namespace
}  // namespace quenbrax

#include "values/ion_balance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "conversion_fakes.h"
#include "values/column_map.h"
#include "workbook/analysis_workbook.h"

namespace quenbrax {
namespace {

using testing::FakeSheet;

constexpr int kRow = 7;
// Columns of the ions that every figure needs.
constexpr int kCa = 64, kMg = 65, kNa = 66, kCl = 57, kSo4 = 56, kAlkalinity = 70;

// A row where the six required ions are measured as 0, so that the cases add what they weigh.
FakeSheet measuredAsZero() {
  FakeSheet sheet;
  for (const int column : {kCa, kMg, kNa, kCl, kSo4, kAlkalinity}) {
    sheet.set(kRow, column, CellValue::number(0));
  }
  return sheet;
}

TEST(IonBalance, FormulaMassesFromStandardAtomicWeights) {
  const struct {
    const char* formula;
    std::optional<double> mass;
  } kCases[] = {
      {"Ca", 40.078},
      {"HCO3", 1.008 + 12.011 + 3 * 15.999},  // 61.016
      {"SO4", 32.06 + 4 * 15.999},            // 96.056
      {"NO3", 14.007 + 3 * 15.999},           // 62.004
      {"NH4", 14.007 + 4 * 1.008},            // 18.039
      {"PO4", 30.974 + 4 * 15.999},           // 94.970
      {"SiO2", 28.085 + 2 * 15.999},          // 60.083
      {"C10H12", 10 * 12.011 + 12 * 1.008},
      {"", std::nullopt},
      {"so4", std::nullopt},
      {"Xx", std::nullopt},
      {"O0", std::nullopt},
      {"H1000", std::nullopt},
      {"Ca(OH)2", std::nullopt},
      {"4H", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.formula);
    const std::optional<double> mass = formulaMass(c.formula);
    ASSERT_EQ(mass.has_value(), c.mass.has_value());
    if (mass) {
      EXPECT_NEAR(*mass, *c.mass, 1e-9);
    }
  }
}

// Every counted ion at 1 meq/l against 1 meq/l of a counter-ion balances to zero: its charge,
// its formula mass (in the formula its column states) and its unit are right. The amounts are
// worked by hand: mg/l = g/mol / charge (ug/l for manganese, so times 1000).
TEST(IonBalance, EachCountedIonWeighsInItsColumnsFormulaAndUnit) {
  const struct {
    const char* ion;
    int column;
    double amount;  // 1 meq/l in the cell's unit
    int counterColumn;
    double counterAmount;  // 1 meq/l of Cl- (35.45 mg/l) or Na+ (22.990 mg/l)
  } kCases[] = {
      {"Ca2+", kCa, 40.078 / 2, kCl, 35.45},
      {"Mg2+", kMg, 24.305 / 2, kCl, 35.45},
      {"Na+", kNa, 22.990, kCl, 35.45},
      {"K+", 67, 39.098, kCl, 35.45},
      {"NH4+ as NH4", 53, 18.039, kCl, 35.45},
      {"Fe2+", 69, 55.845 / 2, kCl, 35.45},
      {"Mn2+ in ug/l", 68, 54.938 / 2 * 1000, kCl, 35.45},
      {"Cl-", kCl, 35.45, kNa, 22.990},
      {"SO4 2- as SO4", kSo4, 96.056 / 2, kNa, 22.990},
      {"HCO3- as HCO3", kAlkalinity, 61.016, kNa, 22.990},
      {"NO3- as NO3", 55, 62.004, kNa, 22.990},
      {"NO2- as NO2", 54, 46.005, kNa, 22.990},
      {"F-", 60, 18.998, kNa, 22.990},
      {"Br-", 58, 79.904, kNa, 22.990},
      {"I-", 59, 126.90, kNa, 22.990},
      {"PO4 3- as PO4", 61, 94.970 / 3, kNa, 22.990},
  };
  ASSERT_EQ(std::size(kCases), balanceIons().size());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.ion);
    FakeSheet sheet = measuredAsZero();
    sheet.set(kRow, c.column, CellValue::number(c.amount));
    sheet.set(kRow, c.counterColumn, CellValue::number(c.counterAmount));
    const std::optional<double> balance = ionBalance(sheet, kRow);
    ASSERT_TRUE(balance.has_value());
    EXPECT_NEAR(*balance, 0, 1e-9);
    // Alone, a cation gives +100 % and an anion -100 %.
    FakeSheet alone = measuredAsZero();
    alone.set(kRow, c.column, CellValue::number(c.amount));
    EXPECT_DOUBLE_EQ(*ionBalance(alone, kRow), c.counterColumn == kCl ? 100 : -100);
  }
}

TEST(IonBalance, WhatCountsAsMeasured) {
  const struct {
    const char* name;
    int column;
    CellValue value;
    bool figure;
  } kCases[] = {
      {"a number typed as text", kCa, CellValue::text("40.078"), true},
      {"a value below the detection limit", kCa, CellValue::text("<0.5"), true},
      {"an empty calcium cell", kCa, CellValue::empty(), false},
      {"an empty text", kMg, CellValue::text(""), false},
      // The output holds 22.99 in its place.
      {"a decimal comma", kNa, CellValue::text("22,99"), true},
      {"a value not detected, without a limit", kCl, CellValue::text("n.d."), true},
      {"a text that is no number", kCl, CellValue::text("N/A"), false},
      {"a boolean", kSo4, CellValue::boolean(true), false},
      {"no alkalinity", kAlkalinity, CellValue::empty(), false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeSheet sheet = measuredAsZero();
    sheet.set(kRow, kCa, CellValue::number(40.078)).set(kRow, kCl, CellValue::number(35.45));
    sheet.set(kRow, c.column, c.value);
    EXPECT_EQ(ionBalance(sheet, kRow).has_value(), c.figure);
    // Without a figure, the species that is not measured is named.
    const IonBalanceResult result = ionBalanceOf(sheet, kRow);
    if (!c.figure) EXPECT_EQ(result.missing.size(), 1u);
  }
}

TEST(IonBalance, NoFigureWithoutAnythingToWeigh) {
  FakeSheet zeros = measuredAsZero();
  EXPECT_EQ(ionBalance(zeros, kRow), std::nullopt);
  // Potassium is counted but not needed; values below the limit weigh nothing.
  FakeSheet belowLimits = measuredAsZero();
  belowLimits.set(kRow, kCa, CellValue::text("<1")).set(kRow, 67, CellValue::text("<0,1"));
  EXPECT_EQ(ionBalance(belowLimits, kRow), std::nullopt);
  FakeSheet potassiumOnly = measuredAsZero();
  potassiumOnly.set(kRow, 67, CellValue::number(1));
  EXPECT_EQ(ionBalance(potassiumOnly, kRow), 100);
}

TEST(IonBalance, ReadsOnlyTheCountedColumnsOfTheRow) {
  FakeSheet sheet = measuredAsZero();
  ionBalance(sheet, kRow);
  std::set<int> read;
  for (const auto& [row, column] : sheet.reads()) {
    EXPECT_EQ(row, kRow);
    read.insert(column);
  }
  EXPECT_EQ(read, (std::set<int>{53, 54, 55, 56, 57, 58, 59, 60, 61, 64, 65, 66, 67, 68, 69, 70}));
}

// Two analyses of examples/vzorci.xlsx, worked by hand: meq/l = mg/l / (g/mol) * |charge|, the
// masses as in FormulaMassesFromStandardAtomicWeights; values below the limit count as 0.
//
// Row 2, the spring L-1:
//   cations: Ca 68.2/40.078*2 = 3.40336, Mg 9.4/24.305*2 = 0.77350, Na 2.1/22.990 = 0.09134,
//            K 0.8/39.098 = 0.02046, Fe 0.008/55.845*2 = 0.00029,
//            Mn 0.6 ug/l = 0.0006/54.938*2 = 0.00002, NH4 "<0.01" = 0;   sum 4.28898
//   anions:  HCO3 240.9/61.016 = 3.94814, SO4 6.9/96.056*2 = 0.14367, Cl 3.8/35.45 = 0.10719,
//            NO3 5.6/62.004 = 0.09032, F 0.04/18.998 = 0.00211, Br 0.012/79.904 = 0.00015,
//            NO2 "<0.005" = 0, PO4 "<0.02" = 0;                          sum 4.29158
//   balance: 100 * (4.28898 - 4.29158) / (4.28898 + 4.29158) = 100 * -0.00260 / 8.58056
//            = -0.0303 %
//
// Row 12, the well V-7:
//   cations: Ca 81.2/40.078*2 = 4.05210, Mg 18.4/24.305*2 = 1.51409, Na 7.9/22.990 = 0.34363,
//            K 1.8/39.098 = 0.04604, Fe 0.09/55.845*2 = 0.00322,
//            Mn 3 ug/l = 0.003/54.938*2 = 0.00011, NH4 0.12/18.039 = 0.00665;  sum 5.96584
//   anions:  HCO3 304.9/61.016 = 4.99705, SO4 20.6/96.056*2 = 0.42892, Cl 13.2/35.45 = 0.37236,
//            NO3 9.8/62.004 = 0.15805, NO2 0.014/46.005 = 0.00030, F 0.09/18.998 = 0.00474,
//            Br 0.028/79.904 = 0.00035, PO4 0.06/94.970*3 = 0.00190;     sum 5.96367
//   balance: 100 * (5.96584 - 5.96367) / (5.96584 + 5.96367) = 100 * 0.00217 / 11.92951
//            = +0.0182 %
TEST(IonBalance, TwoAnalysesOfTheExampleWorkbookAsWorkedByHand) {
  AnalysisWorkbook workbook =
      AnalysisWorkbook::open(std::filesystem::path(QUENBRAX_EXAMPLES_DIR) / "vzorci.xlsx");
  const std::optional<double> spring = ionBalance(workbook, 2);
  const std::optional<double> well = ionBalance(workbook, 12);
  ASSERT_TRUE(spring.has_value());
  ASSERT_TRUE(well.has_value());
  EXPECT_NEAR(*spring, -0.0303, 0.0001);
  EXPECT_NEAR(*well, 0.0182, 0.0001);
  // The title row has no figure: its cells are texts.
  EXPECT_EQ(ionBalance(workbook, 1), std::nullopt);
}

}  // namespace
}  // namespace quenbrax

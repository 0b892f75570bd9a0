// Writes examples/vzorci.xlsx: a laboratory export of water analyses (springs, wells and streams)
// in the sheet "analize", one analysis per row, with the column titles in row 1 and the units in
// the analyte titles. The chemistry is plausible for carbonate and alluvial aquifers, and each
// analysis is charge-balanced through its alkalinity. Row 12 holds the sample V-7.
//
// Usage: make_vzorci OUTPUT.xlsx

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Column titles by 1-based column; columns without a title stay empty in row 1.
const std::map<int, const char*> kTitles = {
    {1, "Skupina"},
    {2, "Ime"},
    {3, "ID"},
    {4, "X (D96/TM)"},
    {5, "Y (D96/TM)"},
    {6, "Datum"},
    {7, "Ura"},
    {8, "T (°C)"},
    {9, "EC (µS/cm)"},
    {10, "O2 (mg/l)"},
    {11, "O2 (%)"},
    {12, "Eh (mV)"},
    {13, "pH"},
    {14, "Pretok (l/s)"},
    {15, "Vzorčevalec"},
    {20, "δ18O (‰)"},
    {21, "δ2H (‰)"},
    {25, "TOC (mg/l)"},
    {53, "NH4+ (mg/l)"},
    {54, "NO2- (mg/l)"},
    {55, "NO3- (mg/l)"},
    {56, "SO4 2- (mg/l)"},
    {57, "Cl- (mg/l)"},
    {58, "Br- (mg/l)"},
    {59, "I- (mg/l)"},
    {60, "F- (mg/l)"},
    {61, "PO4 3- (mg/l)"},
    {62, "P skupni (mg/l)"},
    {63, "SiO2 (mg/l)"},
    {64, "Ca2+ (mg/l)"},
    {65, "Mg2+ (mg/l)"},
    {66, "Na+ (mg/l)"},
    {67, "K+ (mg/l)"},
    {68, "Mn (µg/l)"},
    {69, "Fe (mg/l)"},
    {70, "HCO3- (mg/l)"},
    {71, "CO3 2- (mg/l)"},
    {72, "Trdota (°N)"},
    {82, "B (mg/l)"},
    {90, "Al (µg/l)"},
    {92, "Sb (µg/l)"},
    {93, "As (µg/l)"},
    {94, "Cu (mg/l)"},
    {96, "Ba (µg/l)"},
    {97, "Be (µg/l)"},
    {98, "Zn (µg/l)"},
    {100, "Cd (µg/l)"},
    {102, "Co (µg/l)"},
    {103, "Sn (µg/l)"},
    {104, "Cr(III) (µg/l)"},
    {105, "Cr(VI) (µg/l)"},
    {106, "Cr (µg/l)"},
    {108, "Mo (µg/l)"},
    {109, "Ni (µg/l)"},
    {111, "Se (µg/l)"},
    {112, "Ag (µg/l)"},
    {113, "Sr (µg/l)"},
    {114, "Pb (µg/l)"},
    {116, "U (µg/l)"},
    {117, "V (µg/l)"},
    {118, "Hg (µg/l)"},
};

// A value in a cell: a number, a text ("<0.01" below the detection limit), or nothing.
struct Value {
  // kind decides which of the other two members counts. A default Value is kNone, for which put
  // writes no cell at all, not a zero or an empty text.
  enum class Kind { kNone, kNumber, kText } kind = Kind::kNone;
  double number = 0;
  std::string text;
};
Value num(double v) { return {Value::Kind::kNumber, v, {}}; }
// Copies the text into the Value, so t must not be null.
Value txt(const char* t) { return {Value::Kind::kText, 0, t}; }
// Shares its name with the enumerator but is a whole Value, used for the gaps in kAnalyses. It is
// defined before that table, which copies it during static initialisation.
const Value kNone{};

// One row of the table, filled by position: the field order here must match the order of the
// values in kAnalyses. Swapping two fields of the same type still compiles and puts the numbers
// under the wrong titles.
struct Analysis {
  // These pointers refer to string literals, so an Analysis owns no text through them.
  const char* group;
  const char* name;
  const char* id;
  double x, y;
  // The month counts from 1, as lxw_datetime expects: V-7 has 2024, 4, 5 for 5 April.
  int year, month, day;
  // Written as text to a column of its own, not merged into the date cell.
  const char* time;
  // Plain doubles, because each analysis has to give them; a missing value or a "<" limit cannot
  // be expressed here.
  double temp, ec, o2, ph;
  // Major ions in mg/l; alkalinity (HCO3) balances them.
  double ca, mg, na, k, so4, cl, no3;
  // Values, since these may be absent or below the detection limit. Each number is in the unit of
  // its column's title: for V-7, mn 3.0 is in µg/l and fe 0.09 in mg/l. A row that stops early
  // leaves the remaining ones at kNone without any message.
  Value nh4, no2, br, f, po4, sio2, mn, fe, b, al, as, cu, ba, zn, sr, ni, cr, u, hg;
};

// clang-format off
const std::vector<Analysis> kAnalyses = {
  {"Izvir", "Izvir Ljubljanice", "L-1", 452310, 86720, 2024, 3, 12, "09:40", 9.8, 412, 10.9, 7.62,
   68.2, 9.4, 2.1, 0.8, 6.9, 3.8, 5.6, txt("<0.01"), txt("<0.005"), num(0.012), num(0.04), txt("<0.02"), num(5.1),
   num(0.6), num(0.008), num(0.006), num(3.2), num(0.21), num(0.0011), num(11.4), num(2.3), num(96.0), kNone, kNone, num(0.15), kNone},
  {"Izvir", "Malni", "L-2", 448120, 82410, 2024, 3, 12, "11:15", 9.3, 398, 11.2, 7.71,
   64.9, 10.1, 1.8, 0.6, 5.8, 3.1, 4.9, txt("<0.01"), txt("<0.005"), kNone, num(0.03), txt("<0.02"), num(4.7),
   num(0.4), num(0.005), kNone, num(2.1), num(0.18), txt("<0.001"), num(9.8), num(1.9), num(88.0), kNone, kNone, num(0.12), kNone},
  {"Izvir", "Unica", "L-3", 440050, 78930, 2024, 3, 13, "08:55", 8.7, 365, 11.4, 7.85,
   59.8, 8.2, 2.4, 0.9, 7.2, 4.2, 6.1, num(0.02), txt("<0.005"), num(0.015), num(0.05), num(0.03), num(4.2),
   num(1.2), num(0.012), num(0.007), num(4.5), num(0.25), num(0.0015), num(12.6), num(3.1), num(102.0), num(0.4), kNone, num(0.17), kNone},
  {"Izvir", "Podroteja", "L-4", 446980, 83150, 2024, 3, 13, "10:30", 9.5, 405, 10.7, 7.66,
   66.7, 9.9, 2.0, 0.7, 6.4, 3.5, 5.2, txt("<0.01"), txt("<0.005"), num(0.011), num(0.04), txt("<0.02"), num(4.9),
   num(0.5), num(0.006), num(0.006), num(2.8), num(0.19), txt("<0.001"), num(10.6), num(2.0), num(92.0), kNone, kNone, num(0.13), kNone},
  {"Vodnjak", "Vodnjak Kleče VD-1", "V-1", 461230, 104850, 2024, 4, 2, "10:05", 12.1, 548, 7.8, 7.35,
   84.6, 19.8, 8.9, 2.1, 24.6, 15.8, 21.4, txt("<0.01"), num(0.008), num(0.031), num(0.08), num(0.04), num(7.9),
   num(2.8), num(0.015), num(0.011), num(6.4), num(0.48), num(0.0028), num(38.5), num(6.8), num(162.0), num(1.9), num(0.9), num(0.48), txt("<0.05")},
  {"Vodnjak", "Vodnjak Kleče VD-2", "V-2", 461410, 104690, 2024, 4, 2, "10:50", 12.4, 561, 7.4, 7.31,
   86.9, 20.4, 9.6, 2.3, 26.1, 16.9, 23.8, txt("<0.01"), num(0.011), num(0.034), num(0.09), num(0.05), num(8.1),
   num(3.5), num(0.021), num(0.012), num(7.1), num(0.51), num(0.0031), num(41.2), num(7.3), num(168.0), num(2.1), num(1.1), num(0.52), txt("<0.05")},
  {"Vodnjak", "Vodnjak Hrastje", "V-3", 467820, 103210, 2024, 4, 3, "09:30", 12.8, 602, 6.9, 7.28,
   92.4, 22.1, 12.4, 3.2, 31.8, 21.6, 28.9, num(0.03), num(0.015), num(0.041), num(0.1), num(0.06), num(8.6),
   num(5.9), num(0.034), num(0.014), num(8.8), num(0.62), num(0.0042), num(47.9), num(8.9), num(181.0), num(3.4), num(1.4), num(0.61), txt("<0.05")},
  {"Vodnjak", "Vodnjak Jarški prod", "V-4", 470150, 106880, 2024, 4, 3, "11:20", 12.2, 575, 7.6, 7.33,
   88.1, 21.0, 10.2, 2.6, 28.4, 18.3, 25.2, txt("<0.01"), num(0.009), num(0.036), num(0.08), txt("<0.02"), num(8.3),
   num(3.1), num(0.019), num(0.012), num(7.5), num(0.55), num(0.0033), num(43.6), num(7.6), num(172.0), num(2.6), kNone, num(0.55), kNone},
  {"Vodnjak", "Vodnjak Šentvid", "V-5", 458940, 106120, 2024, 4, 4, "08:45", 11.9, 531, 8.1, 7.38,
   82.3, 18.9, 8.1, 1.9, 22.9, 14.6, 19.7, txt("<0.01"), txt("<0.005"), num(0.029), num(0.07), txt("<0.02"), num(7.6),
   num(2.2), num(0.012), num(0.010), num(5.9), num(0.44), num(0.0025), num(35.1), num(6.2), num(155.0), num(1.6), kNone, num(0.44), kNone},
  {"Vodnjak", "Vodnjak Brest", "V-6", 459870, 92310, 2024, 4, 4, "13:10", 11.4, 489, 4.2, 7.21,
   79.4, 17.2, 7.3, 1.7, 18.8, 11.9, 4.2, num(0.18), num(0.021), num(0.026), num(0.11), num(0.09), num(9.8),
   num(48.0), num(0.41), num(0.018), num(12.4), num(0.72), num(0.0046), num(28.4), num(5.1), num(141.0), kNone, kNone, num(0.38), kNone},
  {"Vodnjak", "Vodnjak Iška loka", "V-7", 463450, 93880, 2024, 4, 5, "09:15", 11.7, 512, 5.6, 7.45,
   81.2, 18.4, 7.9, 1.8, 20.6, 13.2, 9.8, num(0.12), num(0.014), num(0.028), num(0.09), num(0.06), num(9.1),
   num(3.0), num(0.09), num(0.015), num(8.9), num(0.58), num(0.0036), num(31.8), num(5.7), num(149.0), num(0.7), kNone, num(0.41), kNone},
  {"Vodnjak", "Vodnjak Ig", "V-8", 464120, 91560, 2024, 4, 5, "10:40", 11.6, 498, 4.9, 7.40,
   80.1, 17.9, 7.5, 1.6, 19.9, 12.6, 7.1, num(0.09), num(0.012), num(0.027), num(0.10), num(0.07), num(9.4),
   num(12.0), num(0.16), num(0.016), num(9.6), num(0.61), num(0.0039), num(30.2), num(5.5), num(146.0), kNone, kNone, num(0.40), kNone},
  {"Potok", "Gradaščica, Dvor", "P-1", 455680, 100210, 2024, 5, 14, "12:00", 14.6, 385, 10.2, 8.12,
   58.4, 11.3, 5.4, 1.9, 12.8, 8.6, 7.9, num(0.05), num(0.019), num(0.018), num(0.06), num(0.08), num(6.2),
   num(14.0), num(0.12), num(0.009), num(28.0), num(1.9), num(0.0021), num(21.4), num(2.9), num(118.0), num(0.8), kNone, num(0.24), kNone},
  {"Potok", "Iščica, Ig", "P-2", 463980, 93150, 2024, 5, 14, "14:30", 15.2, 452, 9.1, 7.96,
   71.6, 14.8, 6.8, 2.2, 15.4, 10.9, 8.6, num(0.07), num(0.025), num(0.022), num(0.07), num(0.11), num(7.4),
   num(18.0), num(0.18), num(0.011), num(22.0), num(1.4), num(0.0026), num(26.8), num(3.6), num(132.0), num(0.9), kNone, num(0.31), kNone},
  {"Potok", "Mali Graben", "P-3", 459210, 99620, 2024, 5, 15, "10:10", 13.9, 471, 8.6, 7.88,
   74.2, 15.6, 9.2, 2.8, 19.7, 14.8, 12.3, num(0.11), num(0.034), num(0.029), num(0.08), num(0.14), num(7.9),
   num(22.0), num(0.21), num(0.014), num(31.0), num(1.7), num(0.0031), num(29.9), num(4.1), num(139.0), num(1.2), kNone, num(0.35), kNone},
  {"Potok", "Sava, Medno", "P-4", 455020, 107950, 2024, 5, 15, "13:45", 11.2, 318, 11.6, 8.21,
   46.8, 10.4, 3.9, 1.1, 11.2, 5.8, 5.2, txt("<0.01"), num(0.008), num(0.011), num(0.05), num(0.04), num(4.9),
   num(9.0), num(0.07), num(0.006), num(41.0), num(1.2), num(0.0014), num(15.7), num(2.2), num(178.0), num(0.5), kNone, num(0.28), kNone},
  {"Izvir", "Izvir Bistrice", "I-1", 472380, 118640, 2024, 6, 3, "09:00", 7.9, 284, 11.8, 7.98,
   44.1, 7.6, 0.9, 0.4, 4.2, 1.6, 2.8, txt("<0.01"), txt("<0.005"), txt("<0.005"), num(0.02), txt("<0.02"), num(3.6),
   txt("<0.5"), txt("<0.005"), txt("<0.005"), num(1.4), num(0.09), txt("<0.001"), num(4.1), num(1.1), num(62.0), kNone, kNone, num(0.08), kNone},
  {"Izvir", "Izvir Kamniške Bistrice", "I-2", 476910, 134520, 2024, 6, 3, "11:35", 6.4, 241, 12.1, 8.05,
   38.6, 5.9, 0.7, 0.3, 3.1, 1.2, 2.1, txt("<0.01"), txt("<0.005"), txt("<0.005"), num(0.02), txt("<0.02"), num(3.1),
   txt("<0.5"), txt("<0.005"), txt("<0.005"), num(0.9), num(0.07), txt("<0.001"), num(3.2), num(0.8), num(54.0), kNone, kNone, num(0.06), kNone},
  {"Izvir", "Rakovica", "I-3", 462750, 77310, 2024, 6, 4, "10:20", 9.1, 421, 10.4, 7.58,
   70.3, 9.8, 2.6, 0.9, 8.1, 4.4, 6.3, num(0.02), txt("<0.005"), num(0.013), num(0.04), num(0.03), num(5.3),
   num(0.9), num(0.011), num(0.007), num(3.6), num(0.23), num(0.0012), num(12.1), num(2.4), num(99.0), kNone, kNone, num(0.16), kNone},
  {"Vodnjak", "Piezometer Ptujsko polje PP-3", "V-9", 568240, 139870, 2024, 7, 9, "09:50", 13.4, 689, 6.2, 7.19,
   98.7, 24.6, 14.8, 4.6, 38.9, 28.4, 44.6, num(0.04), num(0.018), num(0.052), num(0.12), num(0.08), num(9.9),
   num(6.5), num(0.038), num(0.021), num(9.7), num(0.81), num(0.0055), num(58.2), num(10.6), num(204.0), num(4.8), num(2.1), num(0.82), txt("<0.05")},
  {"Vodnjak", "Piezometer Ptujsko polje PP-7", "V-10", 571630, 141250, 2024, 7, 9, "11:05", 13.7, 712, 5.8, 7.16,
   101.2, 25.9, 16.1, 5.1, 41.6, 30.8, 48.9, num(0.06), num(0.022), num(0.055), num(0.13), num(0.10), num(10.3),
   num(8.2), num(0.046), num(0.023), num(10.4), num(0.86), num(0.0061), num(61.5), num(11.4), num(211.0), num(5.6), num(2.4), num(0.88), txt("<0.05")},
  {"Vodnjak", "Vrtina Mala Nedelja MN-1/23", "T-1", 588410, 158720, 2024, 8, 20, "15:30", 28.6, 1840, 0.3, 6.92,
   48.2, 22.4, 352.0, 28.6, 6.8, 38.4, 0.3, num(1.85), txt("<0.005"), num(0.42), num(2.1), num(0.12), num(34.8),
   num(86.0), num(0.52), num(1.24), num(18.0), num(4.8), txt("<0.001"), num(420.0), num(4.2), num(1850.0), kNone, kNone, num(2.45), num(0.08)},
  {"Potok", "Ljubljanica, Vrhnika", "P-5", 447260, 88040, 2024, 9, 10, "12:40", 13.1, 402, 9.8, 8.04,
   64.1, 10.6, 4.1, 1.3, 9.6, 6.8, 6.4, num(0.04), num(0.016), num(0.016), num(0.05), num(0.07), num(5.6),
   num(11.0), num(0.09), num(0.008), num(17.0), num(0.9), num(0.0018), num(16.2), num(2.6), num(104.0), num(0.6), kNone, num(0.19), kNone},
};
// clang-format on

// The alkalinity (mg/l HCO3-) that balances the major ions of an analysis.
double balancingBicarbonate(const Analysis& a) {
  // Each concentration in mg/l is divided by the ion's mass per unit of charge, which gives meq/l;
  // calcium, with two charges, uses half its molar mass, 20.039. For V-7 the cations come to about
  // 5.956 and the anions below to about 0.959.
  const double cations = a.ca / 20.039 + a.mg / 12.153 + a.na / 22.990 + a.k / 39.098;
  const double anions = a.so4 / 48.031 + a.cl / 35.453 + a.no3 / 62.004;
  // The difference is turned back into mg/l of HCO3- and rounded to one decimal: for V-7, about
  // 4.997 * 61.017 = 304.87, which becomes 304.9. The minor ions held as Values take no part. If
  // the anions outweighed the cations the result would be negative, so a new analysis needs
  // cations to spare.
  return std::round((cations - anions) * 61.017 * 10) / 10;
}

// Turns a library status into a bool, so that calls can be chained onto ok, and prints the
// library's text for a failure.
bool check(lxw_error error) {
  if (error != LXW_NO_ERROR) {
    std::fprintf(stderr, "make_vzorci: %s\n", lxw_strerror(error));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong call exits with 2, a failure to build or write the workbook with 1.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_vzorci OUTPUT.xlsx\n");
    return 2;
  }
  // libxlsxwriter creates the output file in workbook_close, so a path that cannot be written
  // shows up there and not here.
  lxw_workbook* workbook = workbook_new(argv[1]);
  if (workbook == nullptr) {
    std::fprintf(stderr, "make_vzorci: cannot create %s\n", argv[1]);
    return 1;
  }
  // Fixed document properties keep the file the same from one run to the next.
  lxw_doc_properties properties{};
  // The casts only fit the struct's field type; the library takes its own copies. Fields not set
  // here stay null or zero from the {} above.
  properties.title = const_cast<char*>("Analize vzorcev vode");
  properties.author = const_cast<char*>("Quenbrax");
  properties.created = 1727769600;  // 2024-10-01 08:00 UTC
  workbook_set_properties(workbook, &properties);

  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "analize");
  // Formats, like the worksheet, belong to the workbook and are freed with it by workbook_close.
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  lxw_format* dateFormat = workbook_add_format(workbook);
  // A date cell holds a serial number, so without this format it would show as a plain number;
  // V-7's date appears as 5.4.2024.
  format_set_num_format(dateFormat, "d.m.yyyy");

  // Stays false after the first failure: the && in each write below then skips the library call,
  // so one error is printed and not one per cell.
  bool ok = true;
  for (const auto& [column, title] : kTitles) {
    // Title keys count columns from 1, the library from 0: "ID" with key 3 goes to index 2, column
    // C.
    ok = ok && check(worksheet_write_string(sheet, 0, column - 1, title, bold));
  }
  // Takes the row from 0, as the library does, but the column from 1, as in kTitles, so the
  // numbers below can be compared with the titles directly.
  auto put = [&](lxw_row_t row, int column, const Value& value) {
    if (value.kind == Value::Kind::kNumber) {
      ok = ok && check(worksheet_write_number(sheet, row, column - 1, value.number, nullptr));
    } else if (value.kind == Value::Kind::kText) {
      // A limit such as "<0.01" goes in as a string cell, so a reader of the sheet meets text, not
      // a number, in an analyte column.
      ok = ok && check(worksheet_write_string(sheet, row, column - 1, value.text.c_str(), nullptr));
    }
  };

  // V-7 is the eleventh analysis, so it is written at index 11, which is sheet row 12. Adding,
  // removing or moving an analysis above it in kAnalyses would shift it off that row.
  lxw_row_t row = 1;  // 0-based: the sheet's row 2
  for (const Analysis& a : kAnalyses) {
    put(row, 1, txt(a.group));
    put(row, 2, txt(a.name));
    put(row, 3, txt(a.id));
    put(row, 4, num(a.x));
    put(row, 5, num(a.y));
    // The time of day is left at zero, so the cell holds a whole day.
    lxw_datetime when = {a.year, a.month, a.day, 0, 0, 0};
    // Bypasses put, since Value has no date kind; the 5 is therefore already a 0-based index and
    // means column 6, "Datum".
    ok = ok && check(worksheet_write_datetime(sheet, row, 5, &when, dateFormat));
    put(row, 7, txt(a.time));
    put(row, 8, num(a.temp));
    put(row, 9, num(a.ec));
    put(row, 10, num(a.o2));
    // Columns 11 and 12 have titles but get no values, so they stay blank in each analysis row.
    // The same holds for other titled columns that are passed over below, such as 59 and 62.
    put(row, 13, num(a.ph));
    // Fields that are already Values go straight to put and may leave their cell empty; the plain
    // doubles are wrapped in num.
    put(row, 53, a.nh4);
    put(row, 54, a.no2);
    put(row, 55, num(a.no3));
    put(row, 56, num(a.so4));
    put(row, 57, num(a.cl));
    put(row, 58, a.br);
    put(row, 60, a.f);
    put(row, 61, a.po4);
    put(row, 63, a.sio2);
    put(row, 64, num(a.ca));
    put(row, 65, num(a.mg));
    put(row, 66, num(a.na));
    put(row, 67, num(a.k));
    put(row, 68, a.mn);
    put(row, 69, a.fe);
    // Worked out here and not stored in the table, so a change to a major ion of an analysis
    // carries through to its alkalinity.
    put(row, 70, num(balancingBicarbonate(a)));
    put(row, 82, a.b);
    put(row, 90, a.al);
    put(row, 93, a.as);
    // This title is in mg/l while its neighbours arsenic and barium are in µg/l: V-7's 0.0036 here
    // equals 3.6 µg/l.
    put(row, 94, a.cu);
    put(row, 96, a.ba);
    put(row, 98, a.zn);
    put(row, 109, a.ni);
    // Goes under the plain "Cr" title; the columns for Cr(III) and Cr(VI), 104 and 105, stay
    // blank. Writing it after column 109 does no harm, since each cell is placed by its index and
    // not by the order of the calls.
    put(row, 106, a.cr);
    put(row, 113, a.sr);
    put(row, 116, a.u);
    put(row, 118, a.hg);
    ++row;
  }
  if (!ok) {
    // Called even after a failure because it also frees the workbook. Its status is ignored: the
    // first error has been printed and the exit code is already settled.
    workbook_close(workbook);
    return 1;
  }
  // The package is assembled and written in this call, so its status decides whether the program
  // succeeded.
  return check(workbook_close(workbook)) ? 0 : 1;
}

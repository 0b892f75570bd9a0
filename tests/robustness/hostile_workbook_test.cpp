// Hostile and damaged workbooks given to quenbrax-convert, the real program in a child process:
// every one ends the run with exit status 1, the right failure number and a description that
// says what the user can do, at the step where a run stops (no output yet when the workbook
// cannot be opened; the four fixed lines under the first name when the sheet breaks while the
// row is read); nothing else appears in the folder and nothing is fetched from outside.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "raw_zip.h"
#include "workbook_parts.h"
#include "xlsx_fixture.h"
#include "zip_builder.h"

namespace quenbrax {
namespace {

using testing::DeflatedData;
using testing::RawZip;
using testing::relationship;
using testing::soundParts;
using testing::TempDir;

// The whole content of w.phrq after a stop while the row is read; each line ends in CR LF and the
// last one is empty.
constexpr const char* kFourFixedLines =
    "Database minteq.v4.dat\r\nSolution 1\r\nunits mg/l\r\n\r\n";
constexpr const char* kDamagedAdvice =
    "open it in a spreadsheet program, save it again and try again";
constexpr const char* kChooseXlsx = "choose a workbook saved by a spreadsheet program as .xlsx";

// Where the run stops, and so what it leaves next to the workbook.
enum class Stop {
  kAtOpen,     // the workbook cannot be opened: nothing but the workbook
  kWhileRead,  // the sheet breaks while the row is read: the four fixed lines under w.phrq
};

// What the checks need of one run. The file names and the content are taken once the child has
// ended, so removeFiles() for the next case does not change them.
struct Outcome {
  testing::ChildOutcome child;
  std::set<std::string> files;  // the names in the workbook's folder afterwards
  std::string firstOutput;      // the content of w.phrq, when it is there
};

// Each test gets its own pair of folders, since googletest builds a new fixture object per test.
// The usual order is a package saved in folder(), convert(), then the checks; a test with several
// cases calls removeFiles() before each, because the checks compare the complete list of files.
class HostileWorkbookTest : public ::testing::Test {
 protected:
  std::filesystem::path folder() const { return work_.path(); }

  // Runs quenbrax-convert on `workbook` (in the work folder) for `row`.
  Outcome convert(const std::string& workbook, const std::string& row = "2",
                  const testing::ChildLimits& limits = {}) {
    Outcome outcome;
    outcome.child = testing::runChild(QUENBRAX_CONVERT_PATH, {workbook, row}, folder(),
                                      scratch_.path(), limits);
    outcome.files = testing::filesIn(folder());
    if (outcome.files.count("w.phrq") != 0)
      outcome.firstOutput = testing::readFile(folder() / "w.phrq");
    return outcome;
  }

  // Checks the traces of a stopped run together. The package must have been saved as w.xlsx, since
  // both expected file lists name it. The checks are EXPECT, not ASSERT, so one wrong case does
  // not end the loop it is called from.
  void expectStopped(const Outcome& outcome, int number, Stop stop, const std::string& name) {
    // A crash would also stop the run, so death by a signal is ruled out apart from the exit
    // status.
    EXPECT_EQ(outcome.child.signal, 0) << name << ": killed by a signal\n" << outcome.child.err;
    EXPECT_EQ(outcome.child.exitCode, 1) << name << "\n" << outcome.child.err;
    EXPECT_EQ(testing::reportedFailureNumber(outcome.child.err), number)
        << name << ": " << outcome.child.err;
    EXPECT_EQ(outcome.child.out, "") << name;
    if (stop == Stop::kAtOpen) {
      // Equality of the sets, not a search in them, is what shows a stray temporary or
      // half-written file.
      EXPECT_EQ(outcome.files, (std::set<std::string>{"w.xlsx"})) << name;
    } else {
      EXPECT_EQ(outcome.files, (std::set<std::string>{"w.xlsx", "w.phrq"})) << name;
      EXPECT_EQ(outcome.firstOutput, kFourFixedLines) << name;
    }
  }

  // Writes a ZIP around the parts, each deflated in one piece and added without a false size or
  // checksum, so that whatever is wrong lies in the content or in the set of parts.
  static void savePackage(const testing::PackageParts& parts, const std::filesystem::path& path) {
    RawZip zip;
    for (const auto& [name, content] : parts) zip.add(name, testing::deflateWhole(content));
    zip.save(path);
  }

  // Empties the work folder but not scratch_. Without it a w.phrq from the previous case would
  // still be there and fail a case that stops at opening.
  void removeFiles() {
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
      std::filesystem::remove_all(entry.path());
    }
  }

  TempDir work_;
  // Given to runChild apart from the work folder, so what is put here cannot appear in
  // Outcome::files.
  TempDir scratch_;
};

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(HostileWorkbookTest, TheSoundPackageConverts) {
  // The base every case below damages: it must convert, or the cases prove nothing.
  savePackage(soundParts(), folder() / "w.xlsx");
  const Outcome outcome = convert("w.xlsx");
  EXPECT_EQ(outcome.child.exitCode, 0) << outcome.child.err;
  // The output is named from the identifier V-7 and the row 2. The absence of w.phrq shows that
  // this first name does not outlive a run that succeeds.
  EXPECT_EQ(outcome.files, (std::set<std::string>{"w.xlsx", "ID_V-7-row_2.phrq"}));
  EXPECT_TRUE(contains(testing::readFile(folder() / "ID_V-7-row_2.phrq"), "pH 7.45"));
}

TEST_F(HostileWorkbookTest, NoControlCharacterReachesTheOutputOrItsName) {
  // The identifier holds a NUL and a bell, the group (A2) an escape and a C1 control (U+0085),
  // each written as an _xHHHH_ escape; the tab in the group stays.
  std::map<std::string, std::string> parts = soundParts();
  std::string& strings = parts["xl/sharedStrings.xml"];
  // The 3 is the length of "V-7". Each control character has to come out as one blank: V, NUL,
  // hyphen, bell, 7 gives "V - 7" in the file name and in the ID line.
  strings.replace(strings.find("V-7"), 3, "V_x0000_-_x0007_7");
  std::string& sheet = parts["xl/worksheets/sheet1.xml"];
  // A2 goes in front of C2 to keep the cells in column order; inlineStr holds the text in the
  // sheet itself, so the shared strings need no new entry.
  sheet.insert(sheet.find("<c r=\"C2\""),
               "<c r=\"A2\" t=\"inlineStr\"><is><t>_x001B_[1mVod\tnjak_x0085_</t></is></c>");
  savePackage(parts, folder() / "w.xlsx");
  const Outcome outcome = convert("w.xlsx");
  ASSERT_EQ(outcome.child.exitCode, 0) << outcome.child.err;
  EXPECT_EQ(outcome.files, (std::set<std::string>{"w.xlsx", "ID_V - 7-row_2.phrq"}));
  const std::string output = testing::readFile(folder() / "ID_V - 7-row_2.phrq");
  // Of the two blanks after the colon, the second stands for the escape character, whose "[1m"
  // stays as plain text. Of the two at the end, the first stands for U+0085 and the second closes
  // the line, as it does in the ID line.
  EXPECT_TRUE(contains(output, "# Skupina:  [1mVod\tnjak  \r\n")) << output;
  EXPECT_TRUE(contains(output, "# ID: V - 7 \r\n")) << output;
  for (std::size_t i = 0; i < output.size(); ++i) {
    // Unsigned, because bytes of UTF-8 text from 0x80 up would be negative in a signed char and
    // fail the comparison with 0x20.
    const auto c = static_cast<unsigned char>(output[i]);
    // CR and LF count only as a pair, so a lone one fails like another control byte.
    const bool lineEnd = (c == '\r' && i + 1 < output.size() && output[i + 1] == '\n') ||
                         (c == '\n' && i > 0 && output[i - 1] == '\r');
    EXPECT_TRUE(c >= 0x20 || c == '\t' || lineEnd) << "control byte " << int{c} << " at " << i;
    // UTF-8 writes U+0080 to U+009F as C2 followed by 80 to 9F, so U+0085 would show up as C2 85.
    // With a higher second byte, as in C2 B5 for the micro sign, the character is no C1 control.
    EXPECT_FALSE(c == 0xC2 && i + 1 < output.size() &&
                 static_cast<unsigned char>(output[i + 1]) <= 0x9F)
        << "C1 control at " << i;
  }
}

TEST_F(HostileWorkbookTest, DamagedPackagesStopTheRunAndLeaveNothingBehind) {
  const std::string sheetPart = "xl/worksheets/sheet1.xml";
  const std::string sheetXml = soundParts()[sheetPart];
  // The relationships, the workbook part and the styles are read at opening, so damage there gives
  // kAtOpen, as does a sheet part that is absent; the content of the shared strings and the sheet
  // is read only for the row, which gives kWhileRead. Numbers must not be cut down to fit:
  // 4294967298 is 2^32 + 2 and would become row 2, the row asked for, if only its low 32 bits were
  // kept. The UTF-16 content is built with its length, 10, because it holds NUL bytes.
  const struct {
    const char* name;
    std::string part;     // the part replaced ("" for none)
    std::string content;  // its new content; a part named but empty is left out
    // 14 is the number for damage, 10 for a package without the relationships that lead to a
    // workbook, and 17 for a cell text that is too long.
    int number;
    Stop stop;
    std::string mention;  // what the description names
    std::string advice;   // what it tells the user to do
  } kCases[] = {
      {"no workbook relationships", "_rels/.rels", "", 10, Stop::kAtOpen, "_rels/.rels",
       kChooseXlsx},
      {"relationships name a missing workbook part", "_rels/.rels",
       "<Relationships xmlns=\"" + std::string(testing::kPackageRelationshipsNamespace) + "\">" +
           relationship("rId1", "officeDocument", "xl/book.xml") + "</Relationships>",
       14, Stop::kAtOpen, "xl/book.xml", kDamagedAdvice},
      {"workbook names a missing sheet part", "xl/worksheets/sheet1.xml", "", 14, Stop::kAtOpen,
       "xl/worksheets/sheet1.xml", kDamagedAdvice},
      {"workbook without its relationships", "xl/_rels/workbook.xml.rels", "", 14, Stop::kAtOpen,
       "rId1", kDamagedAdvice},
      {"sheet target climbing out of the package", "xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"" + std::string(testing::kPackageRelationshipsNamespace) + "\">" +
           relationship("rId1", "worksheet", "../../x") + "</Relationships>",
       14, Stop::kAtOpen, "../../x", kDamagedAdvice},
      {"workbook target climbing out of the package", "_rels/.rels",
       "<Relationships xmlns=\"" + std::string(testing::kPackageRelationshipsNamespace) + "\">" +
           relationship("rId1", "officeDocument", "../../../etc/passwd") + "</Relationships>",
       14, Stop::kAtOpen, "../../../etc/passwd", kDamagedAdvice},
      {"styles target climbing out of the package", "xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"" + std::string(testing::kPackageRelationshipsNamespace) + "\">" +
           relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
           relationship("rId2", "styles", "../../../styles.xml") + "</Relationships>",
       14, Stop::kAtOpen, "../../../styles.xml", kDamagedAdvice},
      // Malformed XML in each part that is read.
      {"malformed package relationships", "_rels/.rels", "<Relationships><Relationship", 14,
       Stop::kAtOpen, "_rels/.rels", kDamagedAdvice},
      {"malformed workbook part", "xl/workbook.xml", "<workbook><sheets></workbook>", 14,
       Stop::kAtOpen, "xl/workbook.xml", kDamagedAdvice},
      {"malformed workbook relationships", "xl/_rels/workbook.xml.rels",
       "<Relationships>&bogus;</Relationships>", 14, Stop::kAtOpen, "xl/_rels/workbook.xml.rels",
       kDamagedAdvice},
      {"malformed styles", "xl/styles.xml", "<styleSheet><cellXfs count=\"1\"><xf/></styleSheet>",
       14, Stop::kAtOpen, "xl/styles.xml", kDamagedAdvice},
      {"malformed shared strings", "xl/sharedStrings.xml", "<sst><si><t>V-7</si></sst>", 14,
       Stop::kWhileRead, "xl/sharedStrings.xml", kDamagedAdvice},
      {"malformed sheet", sheetPart, "<worksheet><sheetData><row r=\"2\"><c></sheetData>", 14,
       Stop::kWhileRead, sheetPart, kDamagedAdvice},
      {"sheet that is not XML at all", sheetPart, "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 14,
       Stop::kWhileRead, sheetPart, kDamagedAdvice},
      {"sheet in UTF-16 that claims UTF-8", sheetPart, std::string("<\0?\0x\0m\0l\0", 10), 14,
       Stop::kWhileRead, sheetPart, kDamagedAdvice},
      {"sheet with a negative row number", sheetPart,
       "<worksheet><sheetData><row r=\"-2\"/></sheetData></worksheet>", 14, Stop::kWhileRead,
       "\"-2\"", kDamagedAdvice},
      {"sheet with a row number beyond 32 bits", sheetPart,
       "<worksheet><sheetData><row r=\"4294967298\"/></sheetData></worksheet>", 14,
       Stop::kWhileRead, "4294967298", kDamagedAdvice},
      {"cell reference beyond XFD1048576", sheetPart,
       "<worksheet><sheetData><row r=\"2\"><c r=\"XFD1048577\"/></row></sheetData></worksheet>", 14,
       Stop::kWhileRead, "XFD1048577", kDamagedAdvice},
      {"cell reference with a column beyond 32 bits", sheetPart,
       "<worksheet><sheetData><row r=\"2\"><c r=\"ZZZZZZZZZZZZZZZ2\"/></row></sheetData>"
       "</worksheet>",
       14, Stop::kWhileRead, "ZZZZZZZZZZZZZZZ2", kDamagedAdvice},
      {"style index beyond 64 bits", sheetPart,
       "<worksheet><sheetData><row r=\"2\"><c r=\"A2\" s=\"99999999999999999999999\"><v>1</v>"
       "</c></row></sheetData></worksheet>",
       14, Stop::kWhileRead, "99999999999999999999999", kDamagedAdvice},
      {"shared string index beyond 64 bits", sheetPart,
       "<worksheet><sheetData><row r=\"2\"><c r=\"A2\" t=\"s\"><v>99999999999999999999999</v>"
       "</c></row></sheetData></worksheet>",
       14, Stop::kWhileRead, "99999999999999999999999", kDamagedAdvice},
      {"number that does not parse", sheetPart,
       "<worksheet><sheetData><row r=\"2\"><c r=\"A2\"><v>7.45.1</v></c></row></sheetData>"
       "</worksheet>",
       14, Stop::kWhileRead, "7.45.1", kDamagedAdvice},
      {"number too large for a double", sheetPart,
       "<worksheet><sheetData><row r=\"2\"><c r=\"A2\"><v>1e999</v></c></row></sheetData>"
       "</worksheet>",
       14, Stop::kWhileRead, "1e999", kDamagedAdvice},
      // A sheet part whose root element is no worksheet would read as an empty sheet.
      {"worksheet relationship pointing at the workbook part", "xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"" + std::string(testing::kPackageRelationshipsNamespace) + "\">" +
           relationship("rId1", "worksheet", "workbook.xml") + "</Relationships>",
       14, Stop::kWhileRead,
       "part xl/workbook.xml, line 1, column 1) has the root element <workbook>", kDamagedAdvice},
      {"sheet part holding a chart sheet", sheetPart,
       "<chartsheet xmlns=\"" + std::string(testing::kMainNamespace) + "\"><drawing/></chartsheet>",
       14, Stop::kWhileRead, "<chartsheet>", kDamagedAdvice},
      {"sheet part holding shared strings", sheetPart, soundParts()["xl/sharedStrings.xml"], 14,
       Stop::kWhileRead, "<sst>", kDamagedAdvice},
      {"cell text over the limit", sheetPart,
       "<worksheet><sheetData><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" +
           std::string(40000, 'x') + "</t></is></c></row></sheetData></worksheet>",
       17, Stop::kWhileRead, "Cell A2", "shorten it"},
  };
  for (const auto& c : kCases) {
    removeFiles();
    savePackage(c.part.empty() ? soundParts() : testing::soundPartsWith({{c.part, c.content}}),
                folder() / "w.xlsx");
    const Outcome outcome = convert("w.xlsx");
    expectStopped(outcome, c.number, c.stop, c.name);
    EXPECT_TRUE(contains(outcome.child.err, c.mention)) << c.name << ": " << outcome.child.err;
    EXPECT_TRUE(contains(outcome.child.err, c.advice)) << c.name << ": " << outcome.child.err;
  }
}

TEST_F(HostileWorkbookTest, AFormulaWithoutAStoredResultStopsTheRunNamingTheCell) {
  // The group in A2, the first cell the row's lines need, is a formula that was never calculated.
  std::map<std::string, std::string> parts = soundParts();
  std::string& sheet = parts["xl/worksheets/sheet1.xml"];
  const std::string id = "<c r=\"C2\" t=\"s\">";
  // The cell has an f element with the formula but no v element, which is where a stored result
  // would be. The ampersand of the formula has to be escaped in XML.
  sheet.insert(sheet.find(id), "<c r=\"A2\" t=\"str\"><f>\"Vod\"&amp;\"njak\"</f></c>");
  savePackage(parts, folder() / "w.xlsx");
  const Outcome outcome = convert("w.xlsx");
  // 18 rather than 14: the package is sound, only a calculated value is missing.
  expectStopped(outcome, 18, Stop::kWhileRead, "formula without result");
  EXPECT_TRUE(contains(outcome.child.err, "Cell A2")) << outcome.child.err;
  EXPECT_TRUE(contains(outcome.child.err, "so that it stores the results")) << outcome.child.err;
}

TEST_F(HostileWorkbookTest, TwoMembersOfOnePartNameAreDamage) {
  // Part names are compared without regard to case, a backslash as '/': a second member of a
  // name already there, which holds row 2 with another pH, makes the package ambiguous.
  const std::string forged =
      "<worksheet><sheetData><row r=\"2\"><c r=\"M2\"><v>9.99</v></c></row></sheetData>"
      "</worksheet>";
  // Even a second member whose content equals the first, or one of a part that is never read, is
  // refused when the workbook is opened. The description quotes the added member as it is spelled,
  // not in a normalised form.
  const struct {
    const char* name;
    std::string second;  // the name of the added member
    std::string content;
    std::string mention;  // the part the description names
  } kCases[] = {
      {"the sheet twice", "xl/worksheets/sheet1.xml", forged, "xl/worksheets/sheet1.xml"},
      {"the sheet again in another case", "XL/Worksheets/Sheet1.xml", forged,
       "XL/Worksheets/Sheet1.xml"},
      {"the sheet again with backslashes", "xl\\worksheets\\sheet1.xml", forged,
       "xl\\worksheets\\sheet1.xml"},
      {"the styles twice", "xl/styles.xml", soundParts()["xl/styles.xml"], "xl/styles.xml"},
      {"a part that is never read twice", "[content_types].XML",
       soundParts()["[Content_Types].xml"], "[content_types].XML"},
  };
  for (const auto& c : kCases) {
    removeFiles();
    RawZip zip;
    for (const auto& [name, content] : soundParts()) zip.add(name, testing::deflateWhole(content));
    // PackageParts holds one content per name, so the duplicate has to be added to the ZIP
    // directly.
    zip.add(c.second, testing::deflateWhole(c.content));
    zip.save(folder() / "w.xlsx");
    const Outcome outcome = convert("w.xlsx");
    expectStopped(outcome, 14, Stop::kAtOpen, c.name);
    EXPECT_TRUE(contains(outcome.child.err, c.mention)) << c.name << ": " << outcome.child.err;
    EXPECT_TRUE(contains(outcome.child.err, "two members")) << c.name << ": " << outcome.child.err;
    EXPECT_TRUE(contains(outcome.child.err, kDamagedAdvice)) << c.name << ": " << outcome.child.err;
  }
}

TEST_F(HostileWorkbookTest, BadChecksumsAndLyingSizesAreDamage) {
  const std::string sheetPart = "xl/worksheets/sheet1.xml";
  const struct {
    const char* name;
    std::string part;
    bool lieAboutCrc;  // otherwise about the size
    Stop stop;
    std::string row;  // a checksum is known only at a part's end: row 3 reads the sheet to it
  } kCases[] = {
      {"sheet with a bad checksum", sheetPart, true, Stop::kWhileRead, "3"},
      {"workbook part with a bad checksum", "xl/workbook.xml", true, Stop::kAtOpen, "2"},
      {"relationships with a bad checksum", "_rels/.rels", true, Stop::kAtOpen, "2"},
      {"sheet longer than it says", sheetPart, false, Stop::kWhileRead, "2"},
  };
  for (const auto& c : kCases) {
    removeFiles();
    RawZip zip;
    for (const auto& [name, content] : soundParts()) {
      const DeflatedData data = testing::deflateWhole(content);
      if (name != c.part) {
        zip.add(name, data);
      } else if (c.lieAboutCrc) {
        // XOR with a value other than zero is certain to change the checksum; the size stays true,
        // so the checksum is the single lie.
        zip.addLying(name, data, static_cast<std::uint32_t>(data.size), data.crc32 ^ 0x5A5A5A5A);
      } else {
        // Half the true size with the right checksum: the data runs on past what is declared. The
        // cast fits the size to the 32 bits that a ZIP size field has.
        zip.addLying(name, data, static_cast<std::uint32_t>(data.size / 2), data.crc32);
      }
    }
    zip.save(folder() / "w.xlsx");
    const Outcome outcome = convert("w.xlsx", c.row);
    expectStopped(outcome, 14, c.stop, c.name);
    EXPECT_TRUE(contains(outcome.child.err, c.part)) << c.name << ": " << outcome.child.err;
    EXPECT_TRUE(contains(outcome.child.err, kDamagedAdvice)) << c.name << ": " << outcome.child.err;
  }
}

// A TCP listener on the loopback interface; connected() tells whether anything connected.
class Listener {
 public:
  // Sets up the socket in the order the calls need; the first that fails skips the rest and leaves
  // port 0, which a test has to check before it uses the listener.
  Listener() {
    // Non-blocking, so that accept() in connected() returns at once when nobody has come.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    // The zeroing leaves the port at 0, which lets the system pick a free one; getsockname() then
    // reports it. Tests that run side by side therefore do not compete for a fixed port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      port_ = 0;
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~Listener() {
    // The socket may be open even when port() is 0, as after a failed bind, so the descriptor
    // decides.
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }
  // The system completes a connection into the listen queue without accept(), so one made while
  // the child was running is still found afterwards. A call that finds one takes it out of the
  // queue and closes it.
  bool connected() const {
    const int client = ::accept(fd_, nullptr, nullptr);
    if (client < 0) return false;
    ::close(client);
    return true;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST_F(HostileWorkbookTest, DocumentTypesAreRefusedInEveryPartAndNothingIsFetched) {
  Listener listener;
  ASSERT_NE(listener.port(), 0) << "no loopback listener";
  const std::string url = "http://127.0.0.1:" + std::to_string(listener.port()) + "/x.dtd";
  // Entity l0 is "lol" and each of l1 to l12 names the one before it ten times, so l12 would
  // expand to 10^12 copies, 3 * 10^12 bytes, from a declaration of under 1000 bytes.
  std::string laughs = "<!DOCTYPE lolz [<!ENTITY l0 \"lol\">";
  for (int i = 1; i <= 12; ++i) {
    laughs += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) laughs += "&l" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  laughs += "]>";
  // The last two need no reference: the declaration itself is what would make a parser fetch the
  // URL.
  const struct {
    const char* name;
    std::string doctype;
    std::string reference;  // where the entity is used, if anywhere
  } kDoctypes[] = {
      {"billion laughs", laughs, "&l12;"},
      {"external file entity", "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>", "&e;"},
      {"external http entity", "<!DOCTYPE x [<!ENTITY e SYSTEM \"" + url + "\">]>", "&e;"},
      {"external http DTD", "<!DOCTYPE x SYSTEM \"" + url + "\">", ""},
      {"external parameter entity", "<!DOCTYPE x [<!ENTITY % p SYSTEM \"" + url + "\"> %p;]>", ""},
  };
  // The reference goes in right before the first match of `root`: an end tag puts it inside that
  // element, while V-7 or 7.45 puts it into a value that the row needs.
  const struct {
    std::string part;
    std::string root;  // the element that the reference goes in
    Stop stop;
  } kParts[] = {
      {"_rels/.rels", "</Relationships>", Stop::kAtOpen},
      {"xl/workbook.xml", "</sheets>", Stop::kAtOpen},
      {"xl/_rels/workbook.xml.rels", "</Relationships>", Stop::kAtOpen},
      {"xl/styles.xml", "</cellXfs>", Stop::kAtOpen},
      {"xl/sharedStrings.xml", "V-7", Stop::kWhileRead},
      {"xl/worksheets/sheet1.xml", "7.45", Stop::kWhileRead},
  };
  for (const auto& doctype : kDoctypes) {
    for (const auto& part : kParts) {
      const std::string name = std::string(doctype.name) + " in " + part.part;
      removeFiles();
      testing::PackageParts parts = soundParts();
      std::string& xml = parts[part.part];
      // Found before the document type goes in front, which would shift the position.
      const std::size_t at = xml.find(part.root);
      // Fatal, because insert() at npos would throw; a sound package that no longer holds the text
      // shows here instead.
      ASSERT_NE(at, std::string::npos) << name;
      xml.insert(at, doctype.reference);
      xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>" + doctype.doctype + xml;
      savePackage(parts, folder() / "w.xlsx");
      const Outcome outcome = convert("w.xlsx", "2", {});
      expectStopped(outcome, 14, part.stop, name);
      EXPECT_TRUE(contains(outcome.child.err, "document type declaration"))
          << name << ": " << outcome.child.err;
      EXPECT_TRUE(contains(outcome.child.err, part.part)) << name << ": " << outcome.child.err;
      EXPECT_FALSE(contains(outcome.child.err, "root:")) << name;  // nothing of /etc/passwd
      // AddressSanitizer takes memory of its own, so the limit of 64 MiB is checked only without
      // it. Staying below it shows that the nested entities were not expanded before the refusal.
      if (!testing::underAddressSanitizer()) {
        EXPECT_LT(outcome.child.peakRssKiB, 64 * 1024) << name;
      }
      // Asked after the child has ended, so a fetch made just before the failure would still be
      // seen.
      EXPECT_FALSE(listener.connected()) << name << ": the URL was fetched";
    }
  }
}

}  // namespace
}  // namespace quenbrax

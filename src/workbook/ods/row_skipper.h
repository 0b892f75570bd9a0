// The bytes of content.xml on their way to the XML parser, with the sheet's rows before the wanted
// one left out, so that passing over a hundred thousand rows costs little more than inflating
// them. Up to and including the start tag of the sheet's table everything goes to the parser; from
// there on, while the wanted row lies ahead, each row element of the table is read tag by tag
// (each tag to the '>' that ends it, with its quoted attribute values) for its
// table:number-rows-repeated and for whether it may have cells (a value type, a formula or a
// paragraph in it), and then left out; the parser is told the lines and columns it passed over.
// Other elements of the table (columns, forms) go to the parser whole, and so does the first row
// that reaches the wanted one.
//
// What the skipper cannot vouch for goes to the parser instead, from the start of the element it
// stands in to the end of the part: a root element that does not bind the prefixes table:,
// office: and text: to the OpenDocument namespaces, a namespace declaration below it, a table
// name with an entity, rows inside another element of the table (row groups, header rows), a
// row or a table inside a row, a comment, CDATA section or processing instruction inside the table,
// a '<' inside a tag, a repeat count that is no count, or a row longer than kMaxSkippedRowBytes.
// The parser then reads on as it would without the skipper and reports what it finds. Rows that are
// left out are not checked for well-formedness otherwise; their repeat counts are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/package/part_source.h"

namespace quenbrax::ods {

// The longest row the skipper leaves out itself; a longer one goes to the parser.
inline constexpr std::size_t kMaxSkippedRowBytes = 16 * 1024 * 1024;

class RowSkipper final : public PartSource {
 public:
  // Draws content.xml from `part`; the sheet is the first table of office:spreadsheet whose name
  // equals `sheetName` without regard to case, as the reader finds it.
  RowSkipper(PartReader part, std::string sheetName);

  // Rows ending before `row` may be left out from here on.
  void setTargetRow(int row) { target_ = row; }
  // Called with the line feeds and the characters after the last of them of the bytes left out,
  // each time some are, where the parser has read every byte it was given (XmlStream::passOver).
  void setPassedOver(std::function<void(std::size_t, std::size_t)> passedOver) {
    passedOver_ = std::move(passedOver);
  }

  // The rows left out so far, counted as the table's rows are, and the last of them that may have
  // cells (0 for none).
  std::int64_t rowsLeftOut() const { return rowsLeftOut_; }
  std::int64_t lastLeftOutRowWithCells() const { return lastLeftOutWithCells_; }

  std::size_t read(char* buffer, std::size_t size) override;

 private:
  enum class Mode { kSeekTable, kInTable, kPassThrough };
  struct Tag {
    std::string_view name;  // in the held bytes
    bool end = false;
    bool selfClosing = false;
    std::size_t length = 0;  // from its '<' to after its '>'
    const char* attributes = nullptr;
    std::size_t attributesLength = 0;
  };

  // Makes bytes ready for the parser in [pendingBegin_, pendingEnd_), or passes through.
  void advance();
  // Reads more of the part behind what is held; false at its end.
  bool refill();
  // The tag starting at `at` ('<'); false when it needs more bytes than held (`more`) or is none
  // the skipper vouches for (`refused`).
  bool readTag(std::size_t at, Tag& tag, bool& more, bool& refused) const;
  // The value of attribute `name` in the tag, raw; false when absent.
  static bool attribute(const Tag& tag, std::string_view name, std::string_view& value);
  // The extent of the element starting with `start` at `at`: its end after its end tag. Also
  // whether it holds a table row, a table, a value type, a formula or a paragraph.
  struct Element {
    std::size_t end = 0;
    bool rows = false;
    bool table = false;
    bool mayHaveCells = false;
  };
  bool readElement(std::size_t at, const Tag& start, Element& element, bool& more,
                   bool& refused) const;
  void seekTable();
  void inTable();
  void passThroughFrom(std::size_t at);
  void emit(std::size_t end);
  void leaveOut(std::size_t end);

  PartReader part_;
  std::string sheetName_;
  std::function<void(std::size_t, std::size_t)> passedOver_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // the first byte not yet emitted or left out
  std::size_t end_ = 0;    // bytes held
  std::size_t pendingBegin_ = 0, pendingEnd_ = 0;
  bool atEnd_ = false;
  Mode mode_ = Mode::kSeekTable;
  int depth_ = 0;             // open elements before the table
  int spreadsheetDepth_ = 0;  // of office:spreadsheet, 0 before it
  bool rootChecked_ = false;
  int target_ = 0;
  std::int64_t nextRow_ = 1;
  std::int64_t rowsLeftOut_ = 0;
  std::int64_t lastLeftOutWithCells_ = 0;
};

}  // namespace quenbrax::ods

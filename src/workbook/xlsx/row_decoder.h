// One complete row of a worksheet, decoded straight from its bytes into the cells the sheet
// reader keeps, without the XML parser: a list of all rows then costs little more than passing
// them over. The decoder takes the shapes spreadsheet programs write (cells with r, t and s,
// <v> texts, <f> present or not, inline strings of <t> runs with rich text runs and phonetic
// hints left out, self-closing cells and rows, blanks and line feeds between tags) and gives the
// cells the sheet reader would have collected from the parser's events for them. Whatever it
// cannot vouch for it refuses, and the parser then reads the row as before: a comment, CDATA, a
// processing instruction, an entity reference other than the five XML predefines or a character
// reference, a carriage return, bytes beyond ASCII outside a text (or at all in a part that is not
// UTF-8), an element or attribute it does not know, a prefix not bound where the row stands, a
// repeated attribute, text between cells, and every row the sheet reader would fail on (a
// malformed or out-of-order cell reference, a style index that is none, too much text). So it
// accepts only rows the parser accepts, and then yields the very same cells. A pure function of
// the bytes it is given; it owns nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/xlsx/raw_cell.h"

namespace quenbrax::xlsx {

// What the decoder needs to know about where the row stands.
struct RowDecodeContext {
  int row = 0;       // the row's 1-based number, from its r or counted on from the row before
  bool utf8 = true;  // the part is UTF-8, so that texts may hold bytes beyond ASCII
  // The namespace prefixes bound where the row stands, which its elements and attributes may use.
  std::span<const std::string> boundPrefixes;
};

// How far a row moves the parser's count of lines and columns: the line feeds in it, and the
// characters after the last one (all of them when there is none).
struct RowExtent {
  std::size_t lineBreaks = 0;
  std::size_t lastLineCharacters = 0;
};

// Decodes `bytes`, one complete row from the '<' of its start tag to the '>' that ends it, into
// `cells` (replacing what they held), in column order. Returns the row's extent when it is
// decoded; nothing when it is refused, and `cells` then holds anything.
std::optional<RowExtent> decodeRow(std::string_view bytes, const RowDecodeContext& context,
                                   std::vector<RawCell>& cells);

}  // namespace quenbrax::xlsx

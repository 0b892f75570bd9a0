// One XML part of the package, parsed as a stream by expat and fed from the zip in chunks.
// XmlStream owns the expat parser and the open part; it calls an XmlHandler, which it borrows
// (the handler must stay at one address while the stream lives), with elements matched by their
// LOCAL names, so "x:c", "c" and any namespace URI (transitional or strict) are the same element.
// A handler may suspend the parse; parse() then returns and a later parse() goes on exactly
// where it stopped. The stream refuses what a workbook part never has: a document type
// declaration (so no entity is ever defined, let alone fetched), elements nested deeper than
// kMaxXmlDepth, and a single token (a tag with its attributes, a comment, a processing
// instruction) longer than kMaxXmlTokenBytes, which expat would otherwise buffer whole and scan
// again with every chunk. Move-only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/package/part_source.h"

namespace quenbrax {

inline constexpr int kMaxXmlDepth = 256;
inline constexpr std::size_t kMaxXmlTokenBytes = 8 * 1024 * 1024;

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  // `name` is the element's local name; `attributes` is expat's list (name, value, ..., null),
  // read with the helpers below. A handler may throw Failure: the stream stops and rethrows it
  // from parse().
  virtual void startElement(std::string_view name, const char** attributes) = 0;
  virtual void endElement(std::string_view name) = 0;
  // Character data, in pieces; only while the stream's text is wanted.
  virtual void characters(std::string_view text) = 0;
};

// The value of the attribute without a namespace prefix named `name` ("r", "t", "s"), or null.
const char* findAttribute(const char** attributes, std::string_view name);
// The value of the r:id attribute (the relationships namespace, transitional or strict), or null.
const char* findRelationshipId(const char** attributes);

class XmlStream {
 public:
  XmlStream(PartReader part, XmlHandler& handler);
  XmlStream(XmlStream&&) noexcept;
  XmlStream& operator=(XmlStream&&) noexcept;
  ~XmlStream();

  // Parses until the handler suspends (returns true) or the document ends (returns false; later
  // calls return false at once). Malformed XML, a damaged part or a refused construct fail with
  // kMalformedWorkbook naming the part, the file, and expat's line, column and message.
  bool parse();
  // Called from a handler: parse() returns once the current event is done. A few events may
  // still arrive before it returns (expat delivers the end of an empty element, for example).
  void suspend();
  // Turns delivery of character data on or off (off skips text cheaply).
  void setTextWanted(bool wanted);
  bool finished() const;
  // How many elements are open where the parse stands.
  int depth() const;
  // The namespace prefixes declared by the elements open where the parse stands (not the
  // default namespace, nor xml, which is bound everywhere).
  const std::vector<std::string>& boundPrefixes() const;
  // Called between parses, where the parser has read every byte it was given: accounts for
  // bytes it is never given at this point, holding `lineBreaks` line feeds and then
  // `lastLineCharacters` characters (all of them when there is none), so that the positions of
  // later events are named as if it had read them.
  void passOver(std::size_t lineBreaks, std::size_t lastLineCharacters);

  // "line 3, column 17" of the event being handled, for failure descriptions.
  std::string position() const;
  const std::string& partName() const;
  const std::string& fileName() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quenbrax

#include "workbook/package/xml_stream.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <utility>

#include "failure.h"
#include "workbook/reader_failures.h"

namespace quenbrax {

namespace {

// Separates a namespace URI from the local name in the names expat reports. No local name (an
// NCName) can hold it, so the local name is whatever follows the last one.
constexpr char kNamespaceSeparator = '|';
// Parts are fed to expat in chunks that start small and double up to kChunkSize: a reader that
// needs only the start of a part (the first shared strings, an early row) inflates little more
// than that, and a long read soon runs at the full chunk size.
constexpr int kFirstChunkSize = 4 * 1024;
constexpr int kChunkSize = 64 * 1024;

constexpr std::string_view kRelationshipNamespaces[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships",
};

std::string_view localName(const char* name) {
  const char* separator = std::strrchr(name, kNamespaceSeparator);
  return separator == nullptr ? std::string_view(name) : std::string_view(separator + 1);
}

}  // namespace

const char* findAttribute(const char** attributes, std::string_view name) {
  for (const char** at = attributes; *at != nullptr; at += 2) {
    if (name == at[0]) return at[1];
  }
  return nullptr;
}

const char* findRelationshipId(const char** attributes) {
  for (const char** at = attributes; *at != nullptr; at += 2) {
    const std::string_view full(at[0]);
    const std::size_t separator = full.rfind(kNamespaceSeparator);
    if (separator == std::string_view::npos || full.substr(separator + 1) != "id") continue;
    const std::string_view uri = full.substr(0, separator);
    for (const std::string_view known : kRelationshipNamespaces) {
      if (uri == known) return at[1];
    }
  }
  return nullptr;
}

struct XmlStream::Impl {
  Impl(PartReader partReader, XmlHandler& xmlHandler)
      : part(std::move(partReader)), handler(&xmlHandler) {
    parser = XML_ParserCreateNS(nullptr, kNamespaceSeparator);
    if (parser == nullptr) {
      throw Failure(FailureCode::kUnexpected,
                    "Out of memory while reading part " + part.partName() + " of " + fileName());
    }
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &Impl::onStart, &Impl::onEnd);
    XML_SetStartDoctypeDeclHandler(parser, &Impl::onDoctype);
    XML_SetNamespaceDeclHandler(parser, &Impl::onNamespaceStart, &Impl::onNamespaceEnd);
    // No external entity reference handler is set, and parameter entities stay off: expat then
    // never loads anything from outside the part.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  }
  ~Impl() { XML_ParserFree(parser); }

  const std::string& fileName() const { return part.fileName(); }

  // Callbacks run inside expat's C frames, which an exception must not cross: a throw is kept,
  // the parser stopped, and parse() throws it again once expat has returned.
  template <typename Call>
  static void guarded(void* data, Call&& call) {
    auto* self = static_cast<Impl*>(data);
    if (self->failure) return;  // events expat still delivers after a stop
    try {
      call(*self);
    } catch (...) {
      self->fail(std::current_exception());
    }
  }

  void fail(std::exception_ptr error) {
    failure = std::move(error);
    XML_ParsingStatus status;
    XML_GetParsingStatus(parser, &status);
    if (status.parsing == XML_PARSING) XML_StopParser(parser, XML_FALSE);
  }

  static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    guarded(data, [&](Impl& self) {
      if (++self.depth > kMaxXmlDepth) {
        self.refuse("nests elements deeper than " + std::to_string(kMaxXmlDepth) + " levels");
      }
      self.handler->startElement(localName(name), attributes);
    });
  }

  static void XMLCALL onEnd(void* data, const XML_Char* name) {
    guarded(data, [&](Impl& self) {
      --self.depth;
      self.handler->endElement(localName(name));
    });
  }

  static void XMLCALL onText(void* data, const XML_Char* text, int length) {
    guarded(data, [&](Impl& self) {
      self.handler->characters(std::string_view(text, static_cast<std::size_t>(length)));
    });
  }

  static void XMLCALL onNamespaceStart(void* data, const XML_Char* prefix, const XML_Char*) {
    guarded(data, [&](Impl& self) {
      if (prefix != nullptr) self.prefixes.emplace_back(prefix);
    });
  }

  static void XMLCALL onNamespaceEnd(void* data, const XML_Char* prefix) {
    guarded(data, [&](Impl& self) {
      if (prefix == nullptr) return;
      const auto found = std::find(self.prefixes.rbegin(), self.prefixes.rend(), prefix);
      if (found != self.prefixes.rend()) self.prefixes.erase(std::next(found).base());
    });
  }

  static void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*,
                                int) {
    guarded(data, [&](Impl& self) {
      self.refuse("contains a document type declaration, which a workbook never has");
    });
  }

  std::string position() const {
    const XML_Size line = XML_GetCurrentLineNumber(parser);
    XML_Size column = XML_GetCurrentColumnNumber(parser) + 1;
    if (shifting && line == shiftedLine) column += columnShift;
    return "line " + std::to_string(line + lineShift) + ", column " + std::to_string(column);
  }

  void passOver(std::size_t lineBreaks, std::size_t lastLineCharacters) {
    // The parser stands at the end of what it read: on that line, later columns move on by what
    // it did not read (or, after a line feed in it, start from its last line); later lines move
    // down by its line feeds.
    const XML_Size line = XML_GetCurrentLineNumber(parser);
    if (lineBreaks == 0 && shifting && line == shiftedLine) {
      columnShift += lastLineCharacters;
      return;
    }
    shifting = true;
    shiftedLine = line;
    columnShift = lastLineCharacters;
    if (lineBreaks > 0) {
      lineShift += lineBreaks;
      // Unsigned arithmetic wraps back: the column the parser counts on from is taken away.
      columnShift -= XML_GetCurrentColumnNumber(parser);
    }
  }

  [[noreturn]] void refuse(const std::string& what) const {
    throw Failure(FailureCode::kMalformedWorkbook,
                  "Part " + part.partName() + " of " + fileName() + " " + what + " (" + position() +
                      "); the workbook is damaged or was not made by a spreadsheet program: "
                      "open it in one, save it again and try again");
  }

  // Turns the result of XML_ParseBuffer or XML_ResumeParser into: true when suspended.
  bool settle(XML_Status status) {
    if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
    if (status == XML_STATUS_ERROR) {
      failDamaged("Part " + part.partName() + " of " + fileName() + " is not well-formed XML (" +
                  position() + ": " + XML_ErrorString(XML_GetErrorCode(parser)) + ")");
    }
    if (status == XML_STATUS_SUSPENDED) return true;
    if (lastChunk) done = true;
    return false;
  }

  // Bytes given to expat but not yet turned into events: after a parse call returns, expat's
  // position is the start of the token it could not finish.
  std::size_t pendingBytes() const {
    const XML_Index at = XML_GetCurrentByteIndex(parser);
    if (at < 0 || static_cast<unsigned long long>(at) >= fed) return 0;
    return fed - static_cast<std::size_t>(at);
  }

  PartReader part;
  XmlHandler* handler;
  std::size_t fed = 0;                      // bytes given to expat so far
  std::size_t chunkSize = kFirstChunkSize;  // the size of the next chunk
  XML_Parser parser = nullptr;
  int depth = 0;
  std::vector<std::string> prefixes;  // declared by the open elements, innermost last
  // Bytes passed over (see passOver): the lines they held, and on the parser's line
  // shiftedLine the columns they moved it by (modulo 2^n: it may step back).
  XML_Size lineShift = 0;
  bool shifting = false;
  XML_Size shiftedLine = 0;
  XML_Size columnShift = 0;
  std::exception_ptr failure;
  bool suspended = false;
  bool lastChunk = false;
  bool done = false;
};

XmlStream::XmlStream(PartReader part, XmlHandler& handler)
    : impl_(std::make_unique<Impl>(std::move(part), handler)) {}
XmlStream::XmlStream(XmlStream&&) noexcept = default;
XmlStream& XmlStream::operator=(XmlStream&&) noexcept = default;
XmlStream::~XmlStream() = default;

bool XmlStream::parse() {
  Impl& self = *impl_;
  if (self.done) return false;
  if (self.suspended) {
    self.suspended = false;
    if (self.settle(XML_ResumeParser(self.parser))) {
      self.suspended = true;
      return true;
    }
    if (self.done) return false;
  }
  for (;;) {
    // Expat keeps an unfinished token and scans it again with each new chunk. Refuse a token no
    // workbook has, and feed at least as much again as is pending, so that the rescans of a
    // long but allowed token add up to a few times its length rather than its square. An
    // unfinished token of kMaxXmlTokenBytes is longer than that once it ends; and no chunk may
    // take a token past the limit before the next look, since expat would accept it whole.
    const std::size_t pending = self.pendingBytes();
    if (pending >= kMaxXmlTokenBytes) {
      self.refuse("holds a tag, comment or processing instruction longer than " +
                  std::to_string(kMaxXmlTokenBytes / (1024 * 1024)) + " MiB");
    }
    const std::size_t chunk =
        pending == 0 ? self.chunkSize
                     : std::min(std::max(self.chunkSize, pending), kMaxXmlTokenBytes - pending);
    self.chunkSize = std::min<std::size_t>(self.chunkSize * 2, kChunkSize);
    void* buffer = XML_GetBuffer(self.parser, static_cast<int>(chunk));
    if (buffer == nullptr) {
      throw Failure(FailureCode::kUnexpected, "Out of memory while reading part " +
                                                  self.part.partName() + " of " + self.fileName());
    }
    const std::size_t got = self.part.read(static_cast<char*>(buffer), chunk);
    self.fed += got;
    self.lastChunk = got == 0;
    if (self.settle(XML_ParseBuffer(self.parser, static_cast<int>(got), self.lastChunk))) {
      self.suspended = true;
      return true;
    }
    if (self.done) return false;
  }
}

void XmlStream::suspend() {
  XML_ParsingStatus status;
  XML_GetParsingStatus(impl_->parser, &status);
  if (status.parsing == XML_PARSING) XML_StopParser(impl_->parser, XML_TRUE);
}

void XmlStream::setTextWanted(bool wanted) {
  XML_SetCharacterDataHandler(impl_->parser, wanted ? &Impl::onText : nullptr);
}

bool XmlStream::finished() const { return impl_->done; }
int XmlStream::depth() const { return impl_->depth; }
const std::vector<std::string>& XmlStream::boundPrefixes() const { return impl_->prefixes; }
void XmlStream::passOver(std::size_t lineBreaks, std::size_t lastLineCharacters) {
  impl_->passOver(lineBreaks, lastLineCharacters);
}
std::string XmlStream::position() const { return impl_->position(); }
const std::string& XmlStream::partName() const { return impl_->part.partName(); }
const std::string& XmlStream::fileName() const { return impl_->fileName(); }

}  // namespace quenbrax

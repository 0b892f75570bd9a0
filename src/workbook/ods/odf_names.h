// The OpenDocument namespaces and the attribute lookup by namespace and local name: expat reports
// a namespaced attribute as "URI|local", whatever prefix the file binds to the URI.
#pragma once

#include <cstring>
#include <string_view>

namespace quenbrax::ods {

inline constexpr std::string_view kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
inline constexpr std::string_view kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
inline constexpr std::string_view kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
inline constexpr std::string_view kStyleNs = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
inline constexpr std::string_view kCalcExtNs =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

// The value of the attribute `local` of namespace `ns`, or null.
inline const char* odfAttribute(const char** attributes, std::string_view ns,
                                std::string_view local) {
  for (const char** at = attributes; *at != nullptr; at += 2) {
    const std::size_t length = std::strlen(at[0]);
    if (length != ns.size() + 1 + local.size()) continue;
    const std::string_view name(at[0], length);
    if (name.substr(ns.size() + 1) == local && name[ns.size()] == '|' &&
        name.substr(0, ns.size()) == ns) {
      return at[1];
    }
  }
  return nullptr;
}

}  // namespace quenbrax::ods

// Paths on their way through Qt and back: every character survives.
#include "ui/qt_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace quenbrax {
namespace {

TEST(QtPathsTest, PathsSurviveTheWayThroughQt) {
  const char* const kPaths[] = {
      "/data/vzorci.xlsx",
      "/podatki/Vzorčenje žlebov/analize 2024.xlsx",  // letters outside ASCII, blanks
      "relative/ime & \"narekovaji\".xlsx",           // shell characters are just letters
      "/data/\xF0\x9F\x92\xA7.xlsx",                  // outside the basic plane (a droplet)
  };
  for (const char* text : kPaths) {
    SCOPED_TRACE(text);
    const std::filesystem::path path(std::u8string(reinterpret_cast<const char8_t*>(text)));
    const QString qt = pathToQString(path);
    EXPECT_EQ(qt, QString::fromUtf8(text));
    EXPECT_EQ(qStringToPath(qt), path);
  }
}

}  // namespace
}  // namespace quenbrax

// Where the preview goes: beside the main window where the screen has room, else covering the
// least of it, never over the row prompt centred on it, smaller only where no place of its size
// keeps clear of the prompt.
#include "ui/preview_placement.h"

#include <gtest/gtest.h>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& rect, std::ostream* out) {
  *out << "(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height()
       << ")";
}
QT_END_NAMESPACE

namespace quenbrax {
namespace {

TEST(PreviewPlacementTest, ThePromptIsCentredOnTheMainWindowInsideTheScreen) {
  const struct {
    const char* what;
    QRect available, mainFrame;
    QSize prompt;
    QRect expected;
  } kCases[] = {
      {"centred", {0, 0, 1024, 768}, {0, 0, 482, 437}, {330, 110}, {76, 164, 330, 110}},
      {"kept inside the screen",
       {0, 0, 1024, 768},
       {-100, -50, 300, 200},
       {330, 110},
       {0, 0, 330, 110}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(centredPrompt(c.available, c.mainFrame, c.prompt), c.expected);
  }
}

TEST(PreviewPlacementTest, ThePreviewGoesBesideTheMainWindowElseCoversTheLeastOfIt) {
  const QSize kPreview(800, 510);
  const QSize kPrompt(400, 130);
  const struct {
    const char* what;
    QRect available, mainFrame;
    QSize preview;
    QRect expected;
  } kCases[] = {
      {"right of it", {0, 0, 1920, 1040}, {100, 100, 500, 470}, kPreview, {600, 100, 800, 510}},
      {"right of it, moved up to stay on the screen",
       {0, 0, 1920, 1040},
       {100, 700, 500, 300},
       kPreview,
       {600, 530, 800, 510}},
      {"left of it, no room on the right",
       {0, 0, 1920, 1040},
       {1300, 100, 500, 470},
       kPreview,
       {500, 100, 800, 510}},
      {"below it, no room at the sides",
       {0, 0, 1000, 1400},
       {250, 100, 500, 470},
       kPreview,
       {200, 570, 800, 510}},
      {"above it, no room at the sides or below",
       {0, 0, 1000, 1400},
       {250, 880, 500, 470},
       kPreview,
       {200, 370, 800, 510}},
      // 1024 x 768 with the main window at the top left (a display without a window manager):
      // the bottom right corner, clear of the prompt.
      {"no room beside it", {0, 0, 1024, 768}, {0, 0, 482, 437}, {800, 480}, {224, 288, 800, 480}},
      {"no room beside it, on a second screen",
       {1920, 0, 1280, 1024},
       {2000, 100, 500, 470},
       kPreview,
       {2400, 514, 800, 510}},
      // Full HD with the main window in the middle: every place of the preview's size touches the
      // prompt; the part right of the prompt takes a narrower preview.
      {"smaller, beside the prompt",
       {0, 0, 1920, 1080},
       {710, 305, 500, 470},
       kPreview,
       {1160, 0, 760, 510}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const QRect placed = previewGeometry(c.available, c.mainFrame, c.preview, kPrompt);
    EXPECT_EQ(placed, c.expected);
    EXPECT_TRUE(c.available.contains(placed));
    EXPECT_FALSE(placed.intersects(centredPrompt(c.available, c.mainFrame, kPrompt)));
  }
}

}  // namespace
}  // namespace quenbrax

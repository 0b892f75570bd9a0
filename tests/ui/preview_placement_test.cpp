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
inline void PrintTo(const QSize& size, std::ostream* out) {
  *out << size.width() << " x " << size.height();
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

// The preview takes the largest room beside the main window and its prompt, where that room is of
// a useful size; else its own size, which previewGeometry then places.
TEST(PreviewPlacementTest, ThePreviewTakesTheRoomBesideTheMainWindow) {
  const QSize kPreview(800, 480);
  const QSize kPrompt(400, 130);
  const struct {
    const char* what;
    QRect available, mainFrame;
    QSize expected;
  } kCases[] = {
      // 1600 x 1000 with the main window in the middle: the whole height right of it.
      {"right, in the middle of 1600 x 1000",
       {0, 0, 1600, 1000},
       {559, 265, 482, 470},
       {559, 1000}},
      {"the wider side", {0, 0, 1600, 1000}, {800, 265, 482, 470}, {800, 1000}},
      {"right, at the top left of 1024 x 768", {0, 0, 1024, 768}, {0, 0, 482, 437}, {542, 768}},
      // A prompt wider than the main window takes its room too.
      {"beside the prompt", {0, 0, 1600, 1000}, {0, 0, 300, 437}, {1200, 1000}},
      {"below, on a tall screen", {0, 0, 1000, 1600}, {250, 0, 500, 470}, {1000, 1130}},
      {"on a second screen", {1920, 0, 1600, 1000}, {1920, 0, 482, 437}, {1118, 1000}},
      {"no useful room", {0, 0, 800, 600}, {0, 0, 482, 437}, kPreview},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const QSize size = previewRoom(c.available, c.mainFrame, kPrompt, kPreview);
    EXPECT_EQ(size, c.expected);
    const QRect placed = previewGeometry(c.available, c.mainFrame, size, kPrompt);
    EXPECT_TRUE(c.available.contains(placed));
    EXPECT_FALSE(placed.intersects(centredPrompt(c.available, c.mainFrame, kPrompt)));
    if (size != kPreview) EXPECT_FALSE(placed.intersects(c.mainFrame)) << "beside it";
  }
}

}  // namespace
}  // namespace quenbrax

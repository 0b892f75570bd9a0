// How large the workbook preview is and where it goes on the screen while the row is asked: as
// large as the room beside the main window where the screen has some, beside the main window
// where the screen has room for it, else where it covers the least of the main window, and never
// over the row prompt, which Qt centres on the main window. Pure geometry over the screen's
// rectangles, in the screen's device-independent pixels; the caller measures and moves.
#pragma once

#include <QRect>
#include <QSize>

namespace quenbrax {

// The rectangle of a prompt of `promptFrame` size centred on `mainFrame` and kept inside
// `available`, as Qt places a dialog over its parent window.
QRect centredPrompt(const QRect& available, const QRect& mainFrame, const QSize& promptFrame);

// The preview's frame on a screen whose available area is `available`, with the main window's
// frame at `mainFrame` and a prompt of `promptFrame` size centred on it. The preview keeps its
// size `previewFrame` and goes, in order of preference: right of the main window, left of it,
// below it, above it (each aligned with the main window's top or left edge as far as the screen
// allows); where none has room, inside the screen where it covers the least of the main window
// without touching the prompt. Where every place of that size touches the prompt (the main window
// in the middle of a screen too small for both), the preview is made smaller: it takes the largest
// of the four parts of the screen beside the prompt that it can, as much of it as its size asks,
// where it covers the least of the main window.
QRect previewGeometry(const QRect& available, const QRect& mainFrame, const QSize& previewFrame,
                      const QSize& promptFrame);

// The smallest room beside the main window that the preview takes rather than its own size.
inline constexpr QSize kLeastPreviewRoom(480, 320);

// The preview's frame size: the largest of the four parts of the screen beside the main window
// and its prompt (right of both, left, below, above, in this order when two are as large), when
// it is at least `least` in both directions; otherwise `preferred`. previewGeometry then puts a
// preview of that size in that part.
QSize previewRoom(const QRect& available, const QRect& mainFrame, const QSize& promptFrame,
                  const QSize& preferred, const QSize& least = kLeastPreviewRoom);

}  // namespace quenbrax

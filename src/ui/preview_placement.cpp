#include "ui/preview_placement.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace quenbrax {

namespace {

// `value` kept within [low, high]; `low` wins when the range is empty.
int clampTo(int value, int low, int high) { return std::max(low, std::min(value, high)); }

long long area(const QRect& rect) {
  return rect.isEmpty() ? 0 : static_cast<long long>(rect.width()) * rect.height();
}

long long overlap(const QRect& a, const QRect& b) { return area(a.intersected(b)); }

// A rectangle of `size` inside `region` that covers the least of `prompt`, then the least of
// `mainFrame`. Each cover is the product of one overlap along each axis, and along an axis an
// overlap is least at an end of a range of positions: the region's edges and the positions just
// clear of the main window or of the prompt; those are all the places tried.
QRect leastCovering(const QRect& region, const QSize& size, const QRect& mainFrame,
                    const QRect& prompt) {
  const int leftmost = region.left();
  const int rightmost = region.right() + 1 - size.width();
  const int topmost = region.top();
  const int bottommost = region.bottom() + 1 - size.height();
  QRect best;
  long long bestPromptCover = std::numeric_limits<long long>::max();
  long long bestMainCover = std::numeric_limits<long long>::max();
  for (const int y : {topmost, bottommost, mainFrame.bottom() + 1, mainFrame.top() - size.height(),
                      prompt.bottom() + 1, prompt.top() - size.height()}) {
    for (const int x : {leftmost, rightmost, mainFrame.right() + 1, mainFrame.left() - size.width(),
                        prompt.right() + 1, prompt.left() - size.width()}) {
      const QRect placed(QPoint(clampTo(x, leftmost, rightmost), clampTo(y, topmost, bottommost)),
                         size);
      const long long promptCover = overlap(placed, prompt);
      const long long mainCover = overlap(placed, mainFrame);
      if (promptCover < bestPromptCover ||
          (promptCover == bestPromptCover && mainCover < bestMainCover)) {
        best = placed;
        bestPromptCover = promptCover;
        bestMainCover = mainCover;
      }
    }
  }
  return best;
}

}  // namespace

QRect centredPrompt(const QRect& available, const QRect& mainFrame, const QSize& promptFrame) {
  QRect prompt(QPoint(0, 0), promptFrame);
  prompt.moveCenter(mainFrame.center());
  prompt.moveLeft(clampTo(prompt.left(), available.left(), available.right() + 1 - prompt.width()));
  prompt.moveTop(clampTo(prompt.top(), available.top(), available.bottom() + 1 - prompt.height()));
  return prompt;
}

QRect previewGeometry(const QRect& available, const QRect& mainFrame, const QSize& previewFrame,
                      const QSize& promptFrame) {
  const int width = previewFrame.width();
  const int height = previewFrame.height();
  const QRect prompt = centredPrompt(available, mainFrame, promptFrame);
  const int leftmost = available.left();
  const int rightmost = available.right() + 1 - width;
  const int topmost = available.top();
  const int bottommost = available.bottom() + 1 - height;

  // Beside the main window, where the screen has room for the whole preview.
  const QPoint beside[] = {
      {mainFrame.right() + 1, clampTo(mainFrame.top(), topmost, bottommost)},
      {mainFrame.left() - width, clampTo(mainFrame.top(), topmost, bottommost)},
      {clampTo(mainFrame.left(), leftmost, rightmost), mainFrame.bottom() + 1},
      {clampTo(mainFrame.left(), leftmost, rightmost), mainFrame.top() - height},
  };
  for (const QPoint& corner : beside) {
    const QRect placed(corner, previewFrame);
    if (available.contains(placed) && !placed.intersects(prompt)) return placed;
  }

  // Anywhere on the screen, covering the least of the main window.
  const QRect anywhere = leastCovering(available, previewFrame, mainFrame, prompt);
  if (!anywhere.intersects(prompt)) return anywhere;

  // Smaller, in a part of the screen beside the prompt: the largest preview, then the least cover.
  const QRect parts[] = {
      QRect(QPoint(prompt.right() + 1, available.top()), available.bottomRight()),
      QRect(available.topLeft(), QPoint(prompt.left() - 1, available.bottom())),
      QRect(QPoint(available.left(), prompt.bottom() + 1), available.bottomRight()),
      QRect(available.topLeft(), QPoint(available.right(), prompt.top() - 1)),
  };
  QRect best = anywhere;
  long long bestArea = 0;
  long long bestMainCover = 0;
  for (const QRect& part : parts) {
    if (part.isEmpty()) continue;
    const QRect placed =
        leastCovering(part, previewFrame.boundedTo(part.size()), mainFrame, prompt);
    const long long mainCover = overlap(placed, mainFrame);
    if (area(placed) > bestArea || (area(placed) == bestArea && mainCover < bestMainCover)) {
      best = placed;
      bestArea = area(placed);
      bestMainCover = mainCover;
    }
  }
  return best;
}

QSize previewRoom(const QRect& available, const QRect& mainFrame, const QSize& promptFrame,
                  const QSize& preferred, const QSize& least) {
  const QRect taken = mainFrame.united(centredPrompt(available, mainFrame, promptFrame));
  const QRect parts[] = {
      QRect(QPoint(taken.right() + 1, available.top()), available.bottomRight()),
      QRect(available.topLeft(), QPoint(taken.left() - 1, available.bottom())),
      QRect(QPoint(available.left(), taken.bottom() + 1), available.bottomRight()),
      QRect(available.topLeft(), QPoint(available.right(), taken.top() - 1)),
  };
  QSize best;
  long long bestArea = 0;
  for (const QRect& part : parts) {
    const QRect room = part.intersected(available);
    if (room.width() < least.width() || room.height() < least.height()) continue;
    if (area(room) > bestArea) {
      best = room.size();
      bestArea = area(room);
    }
  }
  return bestArea > 0 ? best : preferred;
}

}  // namespace quenbrax

// Writes the program's icon files from its two sources in resources/: the hand-drawn 32 x 32
// pixels of quenbrax.xpm (compiled in) and the scalable drawing quenbrax.svg. Run by the build.
//   quenbrax_icon_export ICON.svg OUT_DIR
// OUT_DIR receives quenbrax-N.png for N = 16, 32, 48, 64, 128 and 256, the sizes of a desktop's
// icon theme, and quenbrax.ico, which the Windows resource file embeds. The 32-pixel PNG and the
// .ico are the window's own icon, pixel for pixel; the other sizes are the drawing rendered.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>

#include "ui/resources/quenbrax.xpm"

namespace {

constexpr int kWindowIconSize = 32;
constexpr int kRenderedSizes[] = {16, 48, 64, 128, 256};

void complain(const QString& message) {
  std::fprintf(stderr, "quenbrax_icon_export: %s\n", qPrintable(message));
}

bool save(const QImage& image, const QString& path, const char* format) {
  if (image.save(path, format)) return true;
  complain(QStringLiteral("cannot write ") + path);
  return false;
}

// The drawing at size x size pixels; fails when nothing of it was painted.
bool render(QSvgRenderer& drawing, int size, QImage& image) {
  image = QImage(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  drawing.render(&painter);
  painter.end();
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (qAlpha(image.pixel(x, y)) != 0) return true;
    }
  }
  complain(QStringLiteral("the drawing is blank at %1 pixels").arg(size));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // The .ico writer is an image-format plugin, which needs the application object to be found.
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: quenbrax_icon_export ICON.svg OUT_DIR\n");
    return 2;
  }
  const QString svg = QString::fromLocal8Bit(argv[1]);
  const QDir out(QString::fromLocal8Bit(argv[2]));
  if (!out.mkpath(QStringLiteral("."))) {
    complain(QStringLiteral("cannot create ") + out.path());
    return 1;
  }

  const QImage windowIcon(quenbrax_xpm);
  if (windowIcon.isNull() || windowIcon.width() != kWindowIconSize ||
      windowIcon.height() != kWindowIconSize) {
    complain(QStringLiteral("the icon source is not a 32 x 32 image"));
    return 1;
  }
  const auto png = [&](int size) {
    return out.filePath(QStringLiteral("quenbrax-%1.png").arg(size));
  };
  if (!save(windowIcon, png(kWindowIconSize), "PNG") ||
      !save(windowIcon, out.filePath(QStringLiteral("quenbrax.ico")), "ICO")) {
    return 1;
  }

  QSvgRenderer drawing(svg);
  if (!drawing.isValid()) {
    complain(QStringLiteral("cannot read the drawing ") + svg);
    return 1;
  }
  for (const int size : kRenderedSizes) {
    QImage image;
    if (!render(drawing, size, image) || !save(image, png(size), "PNG")) return 1;
  }
  return 0;
}

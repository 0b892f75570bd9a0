// Writes the program's icon, kept as XPM source in resources/, as the PNG that the .desktop entry
// names and as the .ico that the Windows resource file embeds. Run by the build.
//   quenbrax_icon_export OUT.png [OUT.ico]
#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <cstdio>

#include "ui/resources/quenbrax.xpm"

int main(int argc, char** argv) {
  // The .ico writer is an image-format plugin, which needs the application object to be found.
  QCoreApplication app(argc, argv);
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: quenbrax_icon_export OUT.png [OUT.ico]\n");
    return 2;
  }
  const QImage icon(quenbrax_xpm);
  if (icon.isNull() || icon.width() != 32 || icon.height() != 32) {
    std::fprintf(stderr, "quenbrax_icon_export: the icon source is not a 32 x 32 image\n");
    return 1;
  }
  for (int index = 1; index < argc; ++index) {
    const QString out = QString::fromLocal8Bit(argv[index]);
    const char* format = out.endsWith(QStringLiteral(".ico")) ? "ICO" : "PNG";
    if (!icon.save(out, format)) {
      std::fprintf(stderr, "quenbrax_icon_export: cannot write %s\n", argv[index]);
      return 1;
    }
  }
  return 0;
}

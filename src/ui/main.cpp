// The desktop program: shows the main window and waits. A press of its button runs one
// conversion, at whose end the program exits (0 after a success, 1 after a failure report);
// closing the window before that ends the program with nothing done (0).
//   quenbrax [WORKBOOK]
// A WORKBOOK given on the command line (a file manager's "Open with", through the desktop
// entry's %f) answers the file dialog of that run; the window shows and waits all the same.
#include <QApplication>
#include <QStringList>
#include <clocale>
#include <filesystem>
#include <system_error>

#include "ui/main_window.h"
#include "ui/qt_run_host.h"

namespace {

// The first argument that Qt has not taken as one of its own options, as a full path (the file
// dialog answers with one); empty when there is none.
std::filesystem::path givenWorkbook(const QStringList& arguments) {
  if (arguments.size() < 2) return {};
  const std::filesystem::path given = quenbrax::qStringToPath(arguments.at(1));
  if (given.empty()) return {};
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(given, error);
  return error ? given : full;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Dates in the output are written in the user's short date form (LC_TIME). QApplication sets
  // the locale from the environment on Unix already; this states it for every platform.
  std::setlocale(LC_ALL, "");
  QApplication::setApplicationName(QStringLiteral("Quenbrax"));
  QApplication::setApplicationVersion(QStringLiteral(QUENBRAX_VERSION));
  QApplication::setWindowIcon(quenbrax::programIcon());
  // The installed desktop entry's name, by which a Wayland desktop finds the window's entry and
  // icon (an X11 one goes by the window class "Quenbrax", the entry's StartupWMClass).
  QGuiApplication::setDesktopFileName(QStringLiteral(QUENBRAX_APP_ID));

  const std::filesystem::path workbook = givenWorkbook(QApplication::arguments());
  quenbrax::MainWindow window(
      [workbook](quenbrax::MainWindow& shown) { quenbrax::runConversion(shown, workbook); });
  window.show();
  return QApplication::exec();
}

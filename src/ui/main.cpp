// The desktop program: shows the main window and waits. A press of its button runs one
// conversion, at whose end the program exits (0 after a success, 1 after a failure report);
// closing the window before that ends the program with nothing done (0).
#include <QApplication>
#include <clocale>

#include "ui/main_window.h"
#include "ui/qt_run_host.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Dates in the output are written in the user's short date form (LC_TIME). QApplication sets
  // the locale from the environment on Unix already; this states it for every platform.
  std::setlocale(LC_ALL, "");
  QApplication::setApplicationName(QStringLiteral("Quenbrax"));
  QApplication::setWindowIcon(quenbrax::programIcon());

  quenbrax::MainWindow window(quenbrax::runConversion);
  window.show();
  return QApplication::exec();
}

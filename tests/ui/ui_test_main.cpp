// GoogleTest entry for the widget tests: one QApplication for the whole process. ctest runs the
// tests under QT_QPA_PLATFORM=offscreen; a run without that setting (listing the tests at build
// time, or by hand) uses the offscreen platform as well, so no display is ever needed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The program's settings (the remembered row prompt choice) go to a folder of this process's
  // own, never to the user's, and tests run side by side never share them.
  const QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

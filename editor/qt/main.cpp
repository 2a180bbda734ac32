// The editor for people: Qt widgets render the program's three windows; the first shown, the
// main window, reads input.dat from the current folder, and closing it ends the program.
#include <QApplication>
#include <QIcon>

#include <clocale>

#include "qt/qt_platform.h"
#include "qt/window_view.h"
#include "ui/Pakmor.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Qt takes the C library's locale from the environment. The regional separator is read from
  // QLocale; the C number functions keep "." as the parameter files need.
  std::setlocale(LC_NUMERIC, "C");
  // The title heads the boxes. No display name: Qt would append it to every window caption.
  QApplication::setApplicationName(QStringLiteral("Pakmor"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/pakmor/pakmor.png")));
  // The main window ends the program when it is hidden; no other window does.
  app.setQuitOnLastWindowClosed(false);

  pakmor_qt::QtPlatform platform;
  Pakmor program(platform);
  pakmor_qt::WindowView mainView(*program.main, platform);
  pakmor_qt::WindowView warningView(*program.frmWarning, platform);
  pakmor_qt::WindowView chooserView(*program.Fdir, platform);
  mainView.setEndsProgram(true);
  warningView.setOwner(&mainView);
  chooserView.setOwner(&mainView);

  program.Start();
  return app.exec();
}

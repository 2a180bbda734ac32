// The editor for people: Qt widgets render the program's three windows; the first shown, the
// main window, reads input.dat from the current folder (or the folder or file named on the
// command line), and closing it ends the program.
#include <QApplication>
#include <QIcon>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "params/env.h"
#include "params/io_error.h"
#include "qt/qt_platform.h"
#include "qt/window_view.h"
#include "ui/Pakmor.h"
#include "ui/start_place.h"

int main(int argc, char** argv) {
  // The arguments are checked before Qt starts, so that a mistyped path opens no window and
  // needs no display.
  const auto place = StartPlaceOf(std::vector<std::string>(argv + 1, argv + argc));
  if (!place) {
    std::fprintf(stderr, "%s\n", kStartUsage);
    return 2;
  }
  try {
    if (!place->folder.empty()) params::CurrentEnv().setCurrentFolder(place->folder);
  } catch (const params::IoError& e) {
    std::fprintf(stderr, "pakmor: cannot enter %s: %s\n", place->folder.c_str(), e.what());
    return 2;
  }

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

  program.main->startFile = place->file;
  program.Start();
  return app.exec();
}

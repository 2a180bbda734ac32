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
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "--version")) {
    std::printf("%s\n", arguments[0] == "--help" ? kStartUsage : "pakmor " TARSEL_TOOLS_VERSION);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  const auto place = StartPlaceOf(arguments);
  if (!place) {
    std::fprintf(stderr, "%s\n%s\n", StartProblemOf(arguments).c_str(), kStartUsage);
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
  ProgramViews<pakmor_qt::WindowView> views(program, platform);

  program.main->startFile = place->file;
  program.Start();
  return app.exec();
}

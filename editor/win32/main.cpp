// The editor for people on Windows: native controls render the program's three windows; the
// first shown, the main window, reads input.dat from the current folder (or the folder or file
// named on the command line), and closing it ends the program.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/Pakmor.h"
#include "ui/start_place.h"
#include "win32/win32_platform.h"
#include "win32/win32_text.h"
#include "win32/window_view.h"

namespace {

// A program without a console has nowhere to print but where it was started from; with no
// standard error at all the text goes into a box.
void Complain(const std::string& text) {
  const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  const std::string line = text + "\n";
  if (err && err != INVALID_HANDLE_VALUE &&
      ::WriteFile(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr))
    return;
  ::MessageBoxW(nullptr, pakmor_win32::Wide(text).c_str(), L"Pakmor", MB_OK | MB_ICONHAND);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using pakmor_win32::Utf8;
  using pakmor_win32::Wide;
  int argc = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Utf8(argv[i]));
  ::LocalFree(argv);
  // The arguments are checked before any window exists, so that a mistyped path opens none.
  const auto place = StartPlaceOf(arguments);
  if (!place) {
    Complain(kStartUsage);
    return 2;
  }
  if (!place->folder.empty() && !::SetCurrentDirectoryW(Wide(place->folder).c_str())) {
    Complain("pakmor: cannot enter " + place->folder);
    return 2;
  }
  // Numbers in the files are read and written as in the C locale; the regional separator of
  // the edit boxes comes from the platform.
  std::setlocale(LC_NUMERIC, "C");
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);

  pakmor_win32::Win32Platform platform;
  Pakmor program(platform);
  ProgramViews<pakmor_win32::WindowView> views(program, platform);

  program.main->startFile = place->file;
  program.Start();
  platform.runLoop([] { return false; });
  return 0;
}

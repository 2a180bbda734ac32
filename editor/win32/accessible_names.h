#pragma once
// What a screen reader hears for a native window. Windows' own objects for the common controls
// name an edit box, a combo box or a list after nothing useful, and know nothing of hints; a
// named window answers the reader's request for its client object with the model's name and
// description instead, and with Windows' own object for everything else (role, state, value,
// place, children).
#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "forms/control.h"

namespace pakmor_win32 {

// Names the window for readers from now on (texts as UTF-8); called again, it renews the texts.
// An empty name leaves the name to Windows' own object.
void NameForReaders(HWND hwnd, const std::string& name, const std::string& description);

// Names the native windows of a control a person reaches, or of a frame around such controls,
// by the model's name and description (`shows`: the windows that show it, null ones skipped);
// a radio group's buttons (`items`) each by its own caption. Other kinds keep Windows' names.
void NameForReaders(const forms::Control& control, std::initializer_list<HWND> shows, const std::vector<HWND>& items);

}  // namespace pakmor_win32

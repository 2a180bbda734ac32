/*
 * Puts message boxes, file dialogs and the message loop behind the kit's platform interface. A box
 * or dialog first picks its owner through dialogParent, then holds a ModalScope for as long as the
 * system call runs, so the editor's other windows are disabled meanwhile. runLoop serves the
 * program and, nested, the modal windows; it offers a message to the view it belongs to before
 * normal dispatch. The stack modal_ and the registered views_ are the state these share.
 */
#include "win32/win32_platform.h"

#include <commdlg.h>

#include <algorithm>
#include <stdexcept>

#include "forms/window.h"
#include "params/env.h"
#include "params/env_windows.h"
#include "win32/win32_text.h"
#include "win32/window_view.h"

namespace pakmor_win32 {

// One filter "Data" with "*.dat" gives 4+1+5+1+1 = 12 characters. The nulls are appended as single
// characters because a literal holding them would stop at the first.
std::wstring DialogFilter(const std::vector<forms::FileFilter>& filters) {
  std::wstring out;
  for (const auto& f : filters) {
    out += Wide(f.shown);
    out += L'\0';
    out += Wide(f.pattern);
    out += L'\0';
  }
  out += L'\0';
  return out;
}

std::wstring DialogDefaultExtension(const std::string& defaultExtension) {
  std::string s = defaultExtension;
  // The longer prefix is tried first and only one is removed: "*.dat" and ".dat" give "dat", "dat"
  // stays as it is.
  if (s.rfind("*.", 0) == 0)
    s.erase(0, 2);
  else if (s.rfind('.', 0) == 0)
    s.erase(0, 1);
  return Wide(s);
}

Win32Platform::ModalScope::ModalScope(Win32Platform& platform, HWND except) {
  for (WindowView* v : platform.views_)
    if (v->hwnd() != except && ::IsWindowVisible(v->hwnd()) && ::IsWindowEnabled(v->hwnd())) {
      ::EnableWindow(v->hwnd(), FALSE);
      // Only windows this scope itself disabled are remembered. A box over a modal window finds
      // the main window already disabled, skips it, and so leaves it disabled when the box closes.
      disabled_.push_back(v->hwnd());
    }
}

Win32Platform::ModalScope::~ModalScope() {
  for (HWND h : disabled_) ::EnableWindow(h, TRUE);
}

HWND Win32Platform::dialogParent() const {
  if (!modal_.empty()) return modal_.back();
  HWND active = ::GetActiveWindow();
  for (WindowView* v : views_)
    if (v->hwnd() == active) return active;
  // No editor window is active, for instance while another program is in front: the first visible
  // one serves, and null means no owner.
  for (WindowView* v : views_)
    if (::IsWindowVisible(v->hwnd())) return v->hwnd();
  return nullptr;
}

int Win32Platform::box(const std::string& title, const std::string& text, UINT style) {
  HWND parent = dialogParent();
  // The box disables its owner itself; the editor's other windows are disabled here.
  ModalScope scope(*this, parent);
  return ::MessageBoxW(parent, Wide(text).c_str(), Wide(title).c_str(), style | MB_APPLMODAL | MB_SETFOREGROUND);
}

void Win32Platform::informationBox(const std::string& title, const std::string& text) { box(title, text, MB_OK); }

namespace {

// A Yes/No box takes no Escape of its own (it has no Cancel); while one is open, Escape in it
// answers No, as in the other front ends.
LRESULT CALLBACK EscapeAnswersNo(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  // The key goes to the focused button, so the box is found as its root window. It is sent the
  // command a click on No would send, and TRUE keeps the dialog from handling the key as well.
  if (code == MSGF_DIALOGBOX && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    ::PostMessageW(::GetAncestor(msg->hwnd, GA_ROOT), WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
    return TRUE;
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

class EscapeHook {
 public:
  // Hooks this thread alone, which is why no module handle is needed. If the hook fails, the box
  // still opens, without the Escape answer.
  EscapeHook() : hook_(::SetWindowsHookExW(WH_MSGFILTER, EscapeAnswersNo, nullptr, ::GetCurrentThreadId())) {}
  ~EscapeHook() {
    if (hook_) ::UnhookWindowsHookEx(hook_);
  }
  EscapeHook(const EscapeHook&) = delete;
  EscapeHook& operator=(const EscapeHook&) = delete;

 private:
  HHOOK hook_;
};

}  // namespace

bool Win32Platform::confirmationBox(const std::string& text, forms::DefaultAnswer defaultAnswer) {
  const EscapeHook escape;
  // No is the second button of a Yes/No box.
  const UINT start = defaultAnswer == forms::DefaultAnswer::No ? MB_DEFBUTTON2 : MB_DEFBUTTON1;
  return box("Confirm", text, MB_YESNO | MB_ICONQUESTION | start) == IDYES;
}

void Win32Platform::errorBox(const std::string& title, const std::string& text) {
  box(title, text, MB_OK | MB_ICONHAND);
}

std::optional<std::string> Win32Platform::runFileDialog(const forms::FileDialogRequest& request) {
  const std::wstring filter = DialogFilter(request.filters);
  const std::wstring extension = DialogDefaultExtension(request.defaultExtension);
  const std::wstring title = Wide(request.title);
  const std::wstring folder = Wide(request.initialDirectory);
  std::wstring name = Wide(request.fileName);
  std::replace(name.begin(), name.end(), L'/', L'\\');
  // Room for a long path; the dialog writes the chosen one here.
  std::vector<wchar_t> file(32768, L'\0');
  // A name longer than 32767 characters is cut, so the buffer keeps its final null.
  std::copy_n(name.begin(), std::min(name.size(), file.size() - 1), file.begin());

  // The structure only points into the strings above, which must outlive the dialog call.
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dialogParent();
  ofn.lpstrFilter = request.filters.empty() ? nullptr : filter.c_str();
  // Filters count from 1, so 0 or a negative index selects the first.
  ofn.nFilterIndex = request.filters.empty() ? 0 : static_cast<DWORD>(std::max(1, request.filterIndex));
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();  // empty: the dialog's own ("Open", "Save As")
  ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  // The editor asks itself before it replaces a file; the dialog does not.
  ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLESIZING;
  ModalScope scope(*this, ofn.hwndOwner);
  const BOOL chosen =
      request.mode == forms::FileDialogRequest::Mode::Save ? ::GetSaveFileNameW(&ofn) : ::GetOpenFileNameW(&ofn);
  // Cancelling and a failed dialog both end here.
  if (!chosen) return std::nullopt;
  return params::EditorPath(file.data());
}

void Win32Platform::showModal(forms::Window& window) { viewOf(window).runModal(); }

void Win32Platform::showNonModal(forms::Window& window) {
  if (WindowView* view = viewFor(window)) view->showNonModal();
}

// In the editor's form of a path ("C:/x/y"), as the file layer gives it.
std::string Win32Platform::currentDirectory() { return params::CurrentEnv().currentFolder(); }

char Win32Platform::decimalSeparator() {
  wchar_t point[8] = {};
  // The returned length includes the null, so 2 means exactly one character; a longer or non-ASCII
  // separator falls back to the point.
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, point, 8) == 2 && point[0] < 128)
    return static_cast<char>(point[0]);
  return '.';
}

bool Win32Platform::runLoop(const std::function<bool()>& done) {
  MSG msg;
  // The condition is checked between messages only, so a change is noticed once the current
  // message has been handled.
  while (!done()) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));  // the outer loop ends too
      return true;
    }
    if (got < 0) return true;
    bool used = false;
    // Messages are addressed to child controls, while views are known by their top-level window.
    const HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    for (WindowView* v : views_)
      if (v->hwnd() == root) {
        // A key the view uses up is neither translated into a character nor dispatched.
        used = v->translate(msg);
        break;
      }
    if (used) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return false;
}

}  // namespace pakmor_win32

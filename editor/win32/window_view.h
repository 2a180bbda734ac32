#pragma once
// Renders one window of the kit with Windows' own controls, one native window (or a few) per
// control. Every property change of the model is mirrored while the view's notifications are
// muted, and only a person's own actions (typing, clicking, choosing) go back into the model,
// through the kit's user* calls, which enter at the application's event boundary. No exception
// ever leaves a window procedure. The view itself shows, runs modally, closes and scales the
// window; the keyboard (Tab, the window's shortcuts, Enter on a button) is its own, so the tab
// order is the model's.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "forms/control.h"
#include "forms/window.h"

namespace pakmor_win32 {

class Win32Platform;

class WindowView {
 public:
  WindowView(forms::Window& model, Win32Platform& platform);
  ~WindowView();
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  forms::Window& model() const { return model_; }
  HWND hwnd() const { return hwnd_; }
  // The native window that shows a control (the frame of a group box or a radio group, the
  // tab control of a page control, the page's panel of a page); null when unknown, or when the
  // control is on a page not yet shown (a page's controls are made when it is first shown).
  HWND handleFor(const forms::Control& control) const;
  // The radio buttons of a radio group, in item order.
  std::vector<HWND> radioButtons(const forms::Control& radioGroup) const;
  // The control a native window belongs to, looking up through its parents.
  forms::Control* controlAt(HWND hwnd) const;

  // Pixels per model pixel: the monitor's dots per inch over 96.
  double scale() const { return scale_; }
  RECT scaled(const forms::Rect& r) const;

  // When set, hiding this window ends the program (the main window).
  void setEndsProgram(bool on) { endsProgram_ = on; }
  // The window this one belongs to, set before it is first shown: it stays in front of it.
  void setOwner(WindowView* owner);

  // Called by the platform.
  void showNonModal();
  void runModal();  // returns once the model window is hidden

  // The keyboard of this window: true when the message was used here.
  bool translate(const MSG& message);
  // The focusable native windows in the model's tab order (tab stops only).
  std::vector<HWND> tabChain() const;

  // The last guard of every window procedure.
  void safely(const std::function<void()>& action) noexcept;
  LRESULT handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  struct Native;
  void build(forms::Control& control, HWND parent);
  void buildChildren(forms::Control& control, HWND container);
  // Makes controls through make (each at its place, with its text and states), then gives them
  // what takes a message (a font, items, a check mark, a hint) and their names for readers.
  void makeAndFill(const std::function<void()>& make);
  static bool isActivePage(const forms::Control& page);
  void realize(Native& page);  // makes a deferred page's controls
  void apply(forms::Control& control, forms::Property property);
  void applyAll(forms::Control& control);
  void applyHints(forms::Control& control);
  void nameForReaders(const forms::Control& control);
  void mirror(Native& n, forms::Property property);
  void placeWindow();
  void placeStatusBars();
  void placeSheets(Native& pages);
  void placeRadios(Native& n);
  void fitCaption(Native& n);
  // Where a label or check box goes: its place, grown to fit its caption (measured on the
  // window's device context, or the screen's before the window exists).
  RECT captionPlace(const forms::Control& control, HWND hwnd);
  void setHint(HWND tool, const std::string& text);
  void placeTabTools(Native& pages);
  HWND hintWindowAt(POINT screen) const;
  void relayToTooltip(const MSG& message);
  static LRESULT CALLBACK TipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self);
  void showActivePage(Native& pages);
  void shownChanged();
  bool command(HWND from, WORD code);
  bool notify(const NMHDR& header, LRESULT& result);
  void resync(Native& n);
  void rescale(UINT dpi);
  HFONT fontFor(const forms::Font& font);
  Native* find(const forms::Control& control) const;
  Native* nativeOf(HWND hwnd) const;

  forms::Window& model_;
  Win32Platform& platform_;
  HWND hwnd_ = nullptr;
  HWND tooltip_ = nullptr;
  HWND lastFocus_ = nullptr;
  double scale_ = 1.0;
  bool endsProgram_ = false;
  int muted_ = 0;          // > 0 while the view itself changes native controls
  bool building_ = false;  // while the constructor makes and fills the native controls
  WindowView* owner_ = nullptr;
  std::unordered_map<const forms::Control*, std::unique_ptr<Native>> natives_;
  std::unordered_map<HWND, Native*> byHandle_;
  std::vector<forms::Control*> order_;  // creation order (siblings last first; later pages when shown)
  std::vector<std::pair<std::wstring, HFONT>> fonts_;
  std::wstring tabHint_;  // the text a page's tab shows as its tooltip, kept while it shows
};

}  // namespace pakmor_win32

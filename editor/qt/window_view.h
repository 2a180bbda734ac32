#pragma once
// Renders one window of the kit as real Qt widgets, one binder per control. Every property
// change of the model is mirrored with the widgets' signals blocked, and only a person's own
// actions (typing, clicking, choosing) go back into the model, through the kit's user* calls,
// which enter at the application's event boundary. No exception ever returns into Qt from here.
// The view itself shows, runs modally, closes and scales the window.
#include <QWidget>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "forms/control.h"
#include "forms/window.h"
#include "qt/model_font.h"

class QEventLoop;
class QRadioButton;

namespace pakmor_qt {

class Binder;
class QtPlatform;

class WindowView : public QWidget {
 public:
  WindowView(forms::Window& model, QtPlatform& platform);
  ~WindowView() override;
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  forms::Window& model() const { return model_; }
  // The widget that shows a control (the window itself for the window); null when unknown.
  QWidget* widgetFor(const forms::Control& control) const;
  // The control a widget belongs to, looking up through its parents (inner parts of a
  // combo box or of a radio group included).
  forms::Control* controlAt(const QWidget* widget) const;
  // The radio buttons of a radio group, in item order.
  std::vector<QRadioButton*> radioButtons(const forms::Control& radioGroup) const;

  // Pixels per model pixel: the screen's logical dots per inch over 96.
  double scale() const { return scale_; }
  QRect scaled(const forms::Rect& r) const;

  // When set, hiding this window ends the program (the main window).
  void setEndsProgram(bool on) { endsProgram_ = on; }
  // The window this one belongs to, set before it is first shown: it stays in front of it.
  void setOwner(WindowView* owner);

  // Called by the platform.
  void showNonModal();
  void runModal();  // returns once the model window is hidden

  // The focusable widgets in the model's tab order (tab stops only).
  std::vector<QWidget*> tabChain() const;

  // For the binders: the window's own place, the status bars along its bottom edge, the tab
  // order after a control's stops changed, and the last guard of every slot.
  void placeWindow();
  void placeStatusBars();
  void rebuildTabOrder();
  void safely(const std::function<void()>& action) noexcept;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void raiseOwnedWindows();
  void build(forms::Control& control, QWidget* parent);
  void apply(forms::Control& control, forms::Property property);
  void applyAll(forms::Control& control);
  void applyHints(forms::Control& control);
  void nameForReaders(const forms::Control& control);
  void shownChanged();
  void attachToOwner();
  Binder* find(const forms::Control& control) const;

  forms::Window& model_;
  QtPlatform& platform_;
  double scale_ = 1.0;
  bool endsProgram_ = false;
  bool named_ = false;  // every control has its accessible name: changes renew those they touch
  QEventLoop* modalLoop_ = nullptr;
  WindowView* owner_ = nullptr;
  std::unordered_map<const forms::Control*, std::unique_ptr<Binder>> binders_;
  std::vector<forms::Control*> order_;  // creation order
};

}  // namespace pakmor_qt

#pragma once
// Renders one window of the kit as real Qt widgets. Every property change of the model is
// mirrored with the widgets' signals blocked, and only a person's own actions (typing, clicking,
// choosing) go back into the model, through the kit's user* calls, which enter at the
// application's event boundary. No exception ever returns into Qt from here.
#include <QWidget>

#include <functional>
#include <unordered_map>
#include <vector>

#include "forms/control.h"
#include "forms/window.h"

class QButtonGroup;
class QEventLoop;
class QRadioButton;
class QLabel;

namespace pakmor_qt {

class QtPlatform;

// The sans font the windows use, at the model's point size and style.
QFont ModelFont(const forms::Font& font);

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
  // A window that this one belongs to: a window manager keeps this one in front of it.
  void setOwner(QWidget* owner) { owner_ = owner; }

  // Called by the platform.
  void showNonModal();
  void runModal();  // returns once the model window is hidden

  // The focusable widgets in the model's tab order (tab stops only).
  std::vector<QWidget*> tabChain() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Bound {
    forms::Control* control = nullptr;
    QWidget* widget = nullptr;
    QButtonGroup* radios = nullptr;       // radio group
    std::vector<QRadioButton*> buttons;   // radio group
    QLabel* statusText = nullptr;         // status bar
  };

  void build(forms::Control& control, QWidget* parent);
  QWidget* create(forms::Control& control, QWidget* parent, Bound& bound);
  void connectUserActions(Bound& bound);
  void apply(forms::Control& control, forms::Property property);
  void applyAll(forms::Control& control);
  void applyGeometry(Bound& bound);
  void applyFont(Bound& bound);
  void applyHints(forms::Control& control);
  void applyItems(Bound& bound);
  void applyItemIndex(Bound& bound);
  void applyText(Bound& bound);
  void applyVisible(Bound& bound);
  void applyDirectory(Bound& bound);
  void applyHighlight(Bound& bound);
  void layoutRadioButtons(Bound& bound);
  void fitText(Bound& bound, const QRect& place, bool toText);
  void fitItems(Bound& bound);
  void placeStatusBars();
  void rebuildTabOrder();
  void shownChanged();
  void fitOuterSize();
  void attachToOwner();
  // Puts the widget back in line with the model after a person's action that the model may
  // have refused or changed.
  void resync(forms::Control& control);
  Bound* find(const forms::Control& control);
  const Bound* find(const forms::Control& control) const;

  forms::Window& model_;
  QtPlatform& platform_;
  double scale_ = 1.0;
  bool endsProgram_ = false;
  bool outerSizeFitted_ = false;
  QEventLoop* modalLoop_ = nullptr;
  QWidget* owner_ = nullptr;
  std::unordered_map<const forms::Control*, Bound> bound_;
  std::vector<forms::Control*> order_;  // creation order
};

}  // namespace pakmor_qt

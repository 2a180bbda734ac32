// The binders of what frames and names the other controls: the window, its pages and group
// boxes, labels and the status bar.
#include <QGroupBox>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>

#include <algorithm>

#include "forms/controls.h"
#include "forms/window.h"
#include "qt/model_font.h"
#include "qt/qt_text.h"
#include "qt/typed_binder.h"
#include "qt/widgets.h"
#include "qt/window_view.h"

namespace pakmor_qt {
namespace {

using forms::Kind;
using forms::Property;

// The view is itself the widget of the window, so this binder allocates nothing and passes the
// caption and bounds straight to the view.
class WindowBinder : public TypedBinder<Kind::Window, forms::Window, QWidget> {
 public:
  using TypedBinder::TypedBinder;
  QWidget* create(QWidget*) override { return widget_ = &view_; }
  void mirror(Property p) override {
    switch (p) {
      case Property::Caption: view_.setWindowTitle(ToQString(model().caption())); break;
      case Property::Bounds: view_.placeWindow(); break;
      case Property::Enabled:
      case Property::Visible: break;  // a window is shown and hidden through the platform
      default: mirrorCommon(p); break;
    }
  }
};

// Caption, Font and Bounds go through mirrorCaption(), which ends in fit(); everything else goes
// to mirrorCommon(). The label's geometry is therefore set in fit() and has to be worked out again
// after each of the three.
class LabelBinder : public CaptionBinder<Kind::Label, forms::Label, QLabel> {
 public:
  using CaptionBinder::CaptionBinder;
  QWidget* create(QWidget* parent) override {
    auto* label = make(parent);
    // Without this, QLabel would guess the format, and a caption that looks like markup would be
    // rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
  }
  void mirror(Property p) override {
    if (!mirrorCaption(p)) mirrorCommon(p);
  }

 private:
  void fit() override {
    const QRect r = place();
    // The wrap mode is set before measuring, because heightForWidth() depends on it.
    w()->setWordWrap(model().wordWrap());
    if (model().wordWrap()) {
      // A wrapping label grows downwards rather than cut off its last lines.
      const int needed = w()->heightForWidth(r.width());
      // The width stays as laid out. With 26 pixels needed in a place 13 high, the label becomes
      // 26 high; with 13 needed in a place 40 high, it stays 40, or shrinks to 13 when it sizes
      // itself.
      w()->setGeometry(
          QRect(r.topLeft(), QSize(r.width(), model().autoSize() ? needed : std::max(r.height(), needed))));
    } else {
      FitCaption(*w(), model(), view_, r, model().autoSize());
    }
  }
};

class PageControlBinder : public TypedBinder<Kind::PageControl, forms::PageControl, QTabWidget> {
 public:
  using TypedBinder::TypedBinder;
  QWidget* create(QWidget* parent) override { return make<PageTabs>(parent); }
  void mirror(Property p) override {
    if (p == Property::ActivePage)
      w()->setCurrentIndex(model().activePage());
    else
      mirrorCommon(p);
  }
  void forward() override {
    // QTabWidget emits currentChanged for setCurrentIndex() as well as for a click, so the change
    // made in mirror() also arrives here.
    QObject::connect(w(), &QTabWidget::currentChanged, &view_,
                     [this](int index) { userAction([&] { model().userSelectPage(index); }); });
  }
};

// A page: its caption, hint and visibility live on its page control's tab.
class TabSheetBinder : public TypedBinder<Kind::TabSheet, forms::TabSheet, QWidget> {
 public:
  using TypedBinder::TypedBinder;
  // The page starts without a parent; addTab() in placeInParent() gives it one.
  QWidget* create(QWidget*) override { return make(nullptr); }
  void placeInParent() override {
    // The first tab added becomes the current one and emits currentChanged. Blocking the signal
    // keeps this from being forwarded as a person's choice of page.
    const QSignalBlocker block(tabs());
    tabs()->addTab(widget_, ToQString(model().caption()));
  }
  void mirror(Property p) override {
    QTabWidget* t = tabs();
    switch (p) {
      case Property::Caption: {
        const QSignalBlocker block(t);
        t->setTabText(t->indexOf(widget_), ToQString(model().caption()));
        break;
      }
      case Property::Visible: {
        // Hiding the current tab makes Qt move to another one. The signal is blocked so that the
        // model's active page is not changed by it.
        const QSignalBlocker block(t);
        t->setTabVisible(t->indexOf(widget_), model().visible());
        break;
      }
      case Property::Hint:
        t->setTabToolTip(t->indexOf(widget_), ToQString(model().shownHint()));
        mirrorCommon(p);
        break;
      case Property::Bounds: break;  // the page control places its pages
      default: mirrorCommon(p); break;
    }
  }

 private:
  // The cast holds only if the parent is a page control whose widget already exists, so a page
  // control has to be created before its pages.
  QTabWidget* tabs() const { return static_cast<QTabWidget*>(view_.widgetFor(*control_.parent())); }
};

class GroupBoxBinder : public TypedBinder<Kind::GroupBox, forms::GroupBox, QGroupBox> {
 public:
  using TypedBinder::TypedBinder;
  void mirror(Property p) override {
    if (p == Property::Caption)
      w()->setTitle(ToQString(model().caption()));
    else
      mirrorCommon(p);
  }
};

// A bar along the window's bottom edge, whatever the window's size; the view places it.
class StatusBarBinder : public TypedBinder<Kind::StatusBar, forms::StatusBar, QStatusBar> {
 public:
  using TypedBinder::TypedBinder;
  QWidget* create(QWidget* parent) override {
    auto* bar = make(parent);
    // The bar owns this label, and the stretch of 1 lets it fill the free width. mirror() uses
    // text_ unchecked, so create() must have run first.
    text_ = new QLabel(bar);
    text_->setTextFormat(Qt::PlainText);
    bar->addWidget(text_, 1);
    return bar;
  }
  void mirror(Property p) override {
    switch (p) {
      case Property::Text: text_->setText(ToQString(model().text())); break;
      case Property::Font:
        mirrorFont();
        // The label inside the bar is not the binder's own widget, so it is given the font
        // separately.
        text_->setFont(ModelFont(model().font()));
        break;
      case Property::Bounds: view_.placeStatusBars(); break;
      default: mirrorCommon(p); break;
    }
  }

 private:
  QLabel* text_ = nullptr;
};

}  // namespace

std::unique_ptr<Binder> MakeFrameBinder(forms::Control& control, WindowView& view) {
  // The control's kind is compared with the kKind of the binders listed here; a new binder of this
  // family has to join the list to be made.
  return MakeOneOf<WindowBinder, LabelBinder, PageControlBinder, TabSheetBinder, GroupBoxBinder, StatusBarBinder>(
      control, view);
}

}  // namespace pakmor_qt

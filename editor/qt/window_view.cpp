#include "qt/window_view.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QKeySequence>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QWindow>


#include "forms/accessible.h"
#include "forms/application.h"
#include "forms/tab_chain.h"
#include "qt/binder.h"
#include "qt/qt_platform.h"
#include "qt/qt_text.h"

namespace pakmor_qt {

using forms::Property;

WindowView::WindowView(forms::Window& model, QtPlatform& platform)
    : QWidget(nullptr), model_(model), platform_(platform) {
  if (QScreen* s = screen()) scale_ = s->logicalDotsPerInchY() / 96.0;
  setObjectName(ToQString(model_.name()));
  setAttribute(Qt::WA_DeleteOnClose, false);
  build(model_, nullptr);
  for (forms::Control* c : order_) applyAll(*c);
  for (const forms::Control* c : order_) nameForReaders(*c);
  named_ = true;
  rebuildTabOrder();
  placeStatusBars();
  for (const auto& shortcut : model_.shortcuts()) {
    auto* keys = new QShortcut(QKeySequence(ToQString(shortcut.keys)), this);
    keys->setContext(Qt::WindowShortcut);
    const std::string name = shortcut.keys;
    QObject::connect(keys, &QShortcut::activated, this, [this, name] { safely([&] { model_.userShortcut(name); }); });
  }
  model_.onPropertyChanged = [this](forms::Control& c, Property p) { apply(c, p); };
  model_.onShownChanged = [this](forms::Window&) { shownChanged(); };
  platform_.registerView(*this);
}

WindowView::~WindowView() {
  platform_.unregisterView(*this);
  model_.onPropertyChanged = nullptr;
  model_.onShownChanged = nullptr;
}

Binder* WindowView::find(const forms::Control& control) const {
  auto it = binders_.find(&control);
  return it == binders_.end() ? nullptr : it->second.get();
}

QWidget* WindowView::widgetFor(const forms::Control& control) const {
  const Binder* b = find(control);
  return b ? b->widget() : nullptr;
}

forms::Control* WindowView::controlAt(const QWidget* widget) const {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    for (auto& [control, b] : binders_)
      if (b->widget() == w) return &b->control();
    if (w == this) break;
  }
  return nullptr;
}

std::vector<QRadioButton*> WindowView::radioButtons(const forms::Control& radioGroup) const {
  std::vector<QRadioButton*> out;
  if (radioGroup.kind() != forms::Kind::RadioGroup) return out;
  if (const Binder* b = find(radioGroup))
    for (QWidget* w : b->focusStops()) out.push_back(static_cast<QRadioButton*>(w));
  return out;
}

QRect WindowView::scaled(const forms::Rect& r) const {
  const forms::Rect s = forms::ScaledRect(r, scale_);
  return QRect(s.left, s.top, s.width, s.height);
}

void WindowView::safely(const std::function<void()>& action) noexcept {
  forms::LastGuard(model_.application(), action);
}

// ---- Building and mirroring ----

void WindowView::build(forms::Control& control, QWidget* parent) {
  std::unique_ptr<Binder> owned = MakeBinder(control, *this);
  Binder& b = *owned;
  binders_[&control] = std::move(owned);
  QWidget* widget = b.create(parent);
  widget->setObjectName(ToQString(control.name()));
  order_.push_back(&control);
  for (auto& child : control.children()) build(*child, widget);
  b.placeInParent();
  b.forward();
}

void WindowView::applyAll(forms::Control& control) {
  for (Property p : {Property::Caption, Property::Items, Property::Text, Property::ItemIndex, Property::Checked,
                     Property::ReadOnly, Property::Enabled, Property::Visible, Property::Font, Property::Bounds,
                     Property::Hint, Property::ActivePage, Property::Directory})
    apply(control, p);
}

void WindowView::nameForReaders(const forms::Control& control) {
  QWidget* w = widgetFor(control);
  if (!w) return;
  const forms::AccessibleText text = forms::Accessible(control);
  // On Linux Qt reports an editable combo box's text as its name: the field inside carries it too.
  auto* combo = qobject_cast<QComboBox*>(w);
  for (QWidget* named : {w, combo ? static_cast<QWidget*>(combo->lineEdit()) : nullptr}) {
    if (!named) continue;
    named->setAccessibleName(ToQString(text.name));
    named->setAccessibleDescription(ToQString(text.description));
  }
}

void WindowView::apply(forms::Control& control, Property property) {
  Binder* b = find(control);
  if (!b) return;
  if (named_ && forms::ChangesNames(property))
    for (const forms::Control* c : forms::NamedAlongside(control)) nameForReaders(*c);
  switch (property) {
    case Property::Hint:
    case Property::ShowHint:
      applyHints(control);  // a parent's setting reaches its children's hints
      break;
    case Property::TabOrder: rebuildTabOrder(); break;
    case Property::Focus: {
      // As the Tab key would: an edit box's text is selected, ready to be typed over.
      // The window may be inactive behind a box that is closing, where no focus event comes.
      const std::vector<QWidget*> stops = b->focusStops();
      if (stops.empty()) break;
      stops.front()->setFocus(Qt::TabFocusReason);
      if (auto* line = qobject_cast<QLineEdit*>(stops.front())) line->selectAll();
      break;
    }
    default: {
      const QSignalBlocker block(b->widget());
      b->mirror(property);
      break;
    }
  }
}

void WindowView::applyHints(forms::Control& control) {
  if (Binder* b = find(control)) b->mirror(Property::Hint);
  for (auto& child : control.children()) applyHints(*child);
}

// ---- Tab order ----

std::vector<QWidget*> WindowView::tabChain() const {
  std::vector<QWidget*> chain;
  for (const forms::Control* c : forms::TabChain(model_))
    if (const Binder* b = find(*c))
      for (QWidget* w : b->focusStops()) chain.push_back(w);
  return chain;
}

void WindowView::rebuildTabOrder() {
  // Controls that are no tab stop still take the focus when clicked.
  for (auto& [control, b] : binders_) {
    if (!forms::TakesFocus(control->kind())) continue;
    if (control->tabOrder() < 0)
      b->widget()->setFocusPolicy(Qt::ClickFocus);
    else if (control->kind() == forms::Kind::PageControl)
      b->widget()->setFocusPolicy(Qt::TabFocus);
    else
      b->widget()->setFocusPolicy(Qt::StrongFocus);
  }
  std::vector<QWidget*> chain = tabChain();
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) QWidget::setTabOrder(chain[i], chain[i + 1]);
}

// ---- Scaling and placing ----

// The window system adds its own frame (none without a window manager) around the inside, so
// the view sizes only the inside; it never shrinks below it, so nothing overlaps.
void WindowView::placeWindow() {
  const forms::Rect inside = model_.clientBounds();
  const QSize size = scaled({0, 0, inside.width, inside.height}).size();
  if (model_.fixedScreenPosition()) move(scaled({inside.left, inside.top, 0, 0}).topLeft());
  resize(size);
  setMinimumSize(size);
}

void WindowView::placeStatusBars() {
  for (auto& child : model_.children()) {
    if (child->kind() != forms::Kind::StatusBar) continue;
    if (QWidget* bar = widgetFor(*child)) {
      const int h = scaled(child->bounds()).height();
      bar->setGeometry(0, height() - h, width(), h);
    }
  }
}

// ---- Showing, hiding, closing ----

void WindowView::setOwner(WindowView* owner) {
  owner_ = owner;
  // To the window system a window that belongs to another is its dialog: it names its owner
  // (so a window manager keeps it in front of it) and is raised above it.
  if (owner) setWindowFlag(Qt::Dialog);
}

void WindowView::attachToOwner() {
  if (!owner_) return;
  owner_->winId();  // both need their native windows for the link
  winId();
  if (windowHandle() && owner_->windowHandle()) windowHandle()->setTransientParent(owner_->windowHandle());
}

void WindowView::showNonModal() {
  attachToOwner();
  if (isHidden()) show();
  raise();
  activateWindow();
  // A window of this one shown before it (the warning of the start-up read) stays in front;
  // the keyboard stays with this one, as it does under a window manager.
  raiseOwnedWindows();
}

void WindowView::raiseOwnedWindows() {
  for (WindowView* owned : platform_.views())
    if (owned->owner_ == this && owned->isVisible()) owned->raise();
}

void WindowView::runModal() {
  if (!isHidden()) hide();  // a window's modality can change only while it is hidden
  attachToOwner();
  setWindowModality(Qt::ApplicationModal);
  show();
  raise();
  activateWindow();
  if (model_.shown()) {
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
  }
  hide();
  setWindowModality(Qt::NonModal);
}

void WindowView::shownChanged() {
  if (model_.shown()) return;  // the platform shows the window, modally or not
  hide();
  if (modalLoop_) modalLoop_->quit();
  if (endsProgram_) QCoreApplication::quit();
}

void WindowView::closeEvent(QCloseEvent* event) {
  // The close box asks the model; the window goes away only when the model hides it.
  event->ignore();
  if (!model_.shown()) {
    hide();
    return;
  }
  safely([&] { model_.userClose(); });
}

void WindowView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A window manager may map this window only after the raise of showNonModal, and put it on
  // top of the windows it owns; they go back in front whenever it becomes the active one.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) raiseOwnedWindows();
}

void WindowView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeStatusBars();
}

}  // namespace pakmor_qt

#include "qt/window_view.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>

#include "forms/application.h"
#include "forms/caption_room.h"
#include "forms/controls.h"
#include "forms/directory_list.h"
#include "forms/tab_chain.h"
#include "qt/qt_platform.h"

namespace pakmor_qt {
namespace {

using forms::Kind;
using forms::Property;

QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::string bytes(const QString& s) {
  QByteArray b = s.toUtf8();
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// The memo keeps CR LF line breaks; the widget works with "\n".
QString memoDisplay(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return q(out);
}

std::string memoModel(const QString& shown) {
  std::string in = bytes(shown), out;
  out.reserve(in.size() + in.size() / 16);
  for (char c : in) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Last guard of every slot: the kit's user* calls already catch at the event boundary, so
// anything arriving here is a fault of the view itself; it must still not unwind into Qt.
template <class F>
void safely(forms::Window& window, F&& f) noexcept {
  try {
    f();
  } catch (const std::exception& e) {
    try {
      if (window.application())
        window.application()->showError(e.what());
      else
        std::fprintf(stderr, "pakmor: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "pakmor: %s\n", e.what());
    }
  } catch (...) {
    std::fprintf(stderr, "pakmor: unknown error in the user interface\n");
  }
}

// A list of folders: Enter opens the highlighted entry, as a double click does.
class DirectoryListWidget : public QListWidget {
 public:
  using QListWidget::QListWidget;
  std::function<void()> onEnter;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onEnter) {
      onEnter();
      event->accept();
      return;
    }
    QListWidget::keyPressEvent(event);
  }
};

constexpr int kDepthRole = Qt::UserRole + 1;

// Rows of a fixed height, each indented by its folder's depth.
class FolderRowDelegate : public QStyledItemDelegate {
 public:
  FolderRowDelegate(int height, int indent, QObject* parent)
      : QStyledItemDelegate(parent), height_(height), indent_(indent) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width() + offset(index), height_);
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem shifted(option);
    shifted.rect.setLeft(option.rect.left() + offset(index));
    QStyledItemDelegate::paint(painter, shifted, index);
  }

 private:
  int offset(const QModelIndex& index) const { return indent_ * index.data(kDepthRole).toInt(); }
  int height_;
  int indent_;
};

// Tabs with a small margin around their captions, so that all pages show side by side as
// they were laid out; the platform's style draws them otherwise unchanged.
class CompactTabStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_TabBarTabHSpace) {
      const double dpi = widget ? widget->logicalDpiX() : 96.0;
      return static_cast<int>(std::lround(10 * dpi / 96.0));
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// One for the whole program; the application owns it, so it outlives every tab bar.
QStyle* TabStyle() {
  static QPointer<QStyle> style;
  if (!style) {
    style = new CompactTabStyle(QApplication::style()->name());
    style->setParent(qApp);
  }
  return style;
}

class PageTabs : public QTabWidget {
 public:
  explicit PageTabs(QWidget* parent) : QTabWidget(parent) {
    tabBar()->setStyle(TabStyle());
    tabBar()->setUsesScrollButtons(false);
  }
};

QColor modelColor(forms::Color c) {
  switch (c) {
    case forms::Color::Black: return QColor(Qt::black);
    case forms::Color::Maroon: return QColor(128, 0, 0);
    case forms::Color::WindowText: break;
  }
  return QColor();
}

QString SansFamily() {
  static const QString family = [] {
    // Liberation Sans has nearly the widths of the layout's original font; DejaVu is wider.
    for (const char* name : {"Liberation Sans", "DejaVu Sans Condensed", "DejaVu Sans"})
      if (QFontDatabase::hasFamily(QString::fromLatin1(name))) return QString::fromLatin1(name);
    return QString();
  }();
  return family;
}

}  // namespace

QFont ModelFont(const forms::Font& font) {
  QFont f;
  const QString family = SansFamily();
  if (!family.isEmpty()) f.setFamily(family);
  f.setStyleHint(QFont::SansSerif);
  // Plain DejaVu Sans runs about a sixth wider than the texts were laid out for.
  if (family == QLatin1String("DejaVu Sans")) f.setStretch(QFont::SemiCondensed);
  f.setPointSize(font.pointSize);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  return f;
}

WindowView::WindowView(forms::Window& model, QtPlatform& platform) : QWidget(nullptr), model_(model), platform_(platform) {
  if (QScreen* s = screen()) scale_ = s->logicalDotsPerInchY() / 96.0;
  setObjectName(q(model_.name()));
  setAttribute(Qt::WA_DeleteOnClose, false);
  build(model_, nullptr);
  for (forms::Control* c : order_) applyAll(*c);
  rebuildTabOrder();
  placeStatusBars();
  for (const auto& shortcut : model_.shortcuts()) {
    auto* keys = new QShortcut(QKeySequence(q(shortcut.keys)), this);
    keys->setContext(Qt::WindowShortcut);
    const std::string name = shortcut.keys;
    QObject::connect(keys, &QShortcut::activated, this, [this, name] { safely(model_, [&] { model_.userShortcut(name); }); });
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

WindowView::Bound* WindowView::find(const forms::Control& control) {
  auto it = bound_.find(&control);
  return it == bound_.end() ? nullptr : &it->second;
}

const WindowView::Bound* WindowView::find(const forms::Control& control) const {
  auto it = bound_.find(&control);
  return it == bound_.end() ? nullptr : &it->second;
}

QWidget* WindowView::widgetFor(const forms::Control& control) const {
  const Bound* b = find(control);
  return b ? b->widget : nullptr;
}

forms::Control* WindowView::controlAt(const QWidget* widget) const {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    for (auto& [control, b] : bound_)
      if (b.widget == w) return b.control;
    if (w == this) break;
  }
  return nullptr;
}

std::vector<QRadioButton*> WindowView::radioButtons(const forms::Control& radioGroup) const {
  const Bound* b = find(radioGroup);
  return b ? b->buttons : std::vector<QRadioButton*>();
}

QRect WindowView::scaled(const forms::Rect& r) const {
  const forms::Rect s = forms::ScaledRect(r, scale_);
  return QRect(s.left, s.top, s.width, s.height);
}

// ---- Building ----

void WindowView::build(forms::Control& control, QWidget* parent) {
  Bound& b = bound_[&control];
  b.control = &control;
  b.widget = create(control, parent, b);
  b.widget->setObjectName(q(control.name()));
  order_.push_back(&control);
  QWidget* container = b.widget;
  for (auto& child : control.children()) {
    if (control.kind() == Kind::PageControl && child->kind() == Kind::TabSheet) {
      auto* tabs = static_cast<QTabWidget*>(b.widget);
      auto& sheet = static_cast<forms::TabSheet&>(*child);
      build(sheet, nullptr);
      QSignalBlocker block(tabs);
      tabs->addTab(widgetFor(sheet), q(sheet.caption()));
    } else {
      build(*child, container);
    }
  }
  connectUserActions(b);
}

QWidget* WindowView::create(forms::Control& control, QWidget* parent, Bound& b) {
  switch (control.kind()) {
    case Kind::Window:
      return this;
    case Kind::Button: {
      auto* w = new QPushButton(parent);
      w->setAutoDefault(true);  // Enter presses the button that has the focus, and no other
      return w;
    }
    case Kind::Edit:
      return new QLineEdit(parent);
    case Kind::CheckBox:
      return new QCheckBox(parent);
    case Kind::ComboBox: {
      auto* w = new QComboBox(parent);
      w->setEditable(true);
      w->setInsertPolicy(QComboBox::NoInsert);
      w->setCompleter(nullptr);  // what a person types stays as typed
      return w;
    }
    case Kind::RadioGroup: {
      auto* w = new QGroupBox(parent);
      b.radios = new QButtonGroup(w);
      b.radios->setExclusive(true);
      return w;
    }
    case Kind::Label: {
      auto* w = new QLabel(parent);
      w->setTextFormat(Qt::PlainText);
      w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return w;
    }
    case Kind::Memo: {
      auto* w = new QPlainTextEdit(parent);
      w->setTabChangesFocus(true);
      w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // lines wrap
      w->setVerticalScrollBarPolicy(static_cast<forms::Memo&>(control).verticalScrollBar() ? Qt::ScrollBarAlwaysOn
                                                                                          : Qt::ScrollBarAsNeeded);
      return w;
    }
    case Kind::PageControl:
      return new PageTabs(parent);
    case Kind::TabSheet:
      return new QWidget(parent);
    case Kind::GroupBox:
      return new QGroupBox(parent);
    case Kind::StatusBar: {
      auto* w = new QStatusBar(parent);
      b.statusText = new QLabel(w);
      b.statusText->setTextFormat(Qt::PlainText);
      w->addWidget(b.statusText, 1);
      return w;
    }
    case Kind::DirectoryList: {
      auto* w = new DirectoryListWidget(parent);
      w->setUniformItemSizes(true);
      w->setSelectionMode(QAbstractItemView::SingleSelection);
      const int row = static_cast<int>(std::lround(16 * scale_));
      w->setIconSize(QSize(row - 2, row - 2));
      w->setItemDelegate(new FolderRowDelegate(row, static_cast<int>(std::lround(10 * scale_)), w));
      return w;
    }
  }
  return new QWidget(parent);
}

void WindowView::connectUserActions(Bound& b) {
  forms::Control& c = *b.control;
  forms::Window& win = model_;
  switch (c.kind()) {
    case Kind::Button: {
      auto& m = static_cast<forms::Button&>(c);
      QObject::connect(static_cast<QPushButton*>(b.widget), &QPushButton::clicked, this,
                       [&win, &m](bool) { safely(win, [&] { m.userClick(); }); });
      break;
    }
    case Kind::Edit: {
      auto& m = static_cast<forms::Edit&>(c);
      QObject::connect(static_cast<QLineEdit*>(b.widget), &QLineEdit::textEdited, this,
                       [this, &win, &m](const QString& t) {
                         safely(win, [&] {
                           m.userSetText(bytes(t));
                           resync(m);
                         });
                       });
      break;
    }
    case Kind::CheckBox: {
      auto& m = static_cast<forms::CheckBox&>(c);
      QObject::connect(static_cast<QCheckBox*>(b.widget), &QCheckBox::clicked, this, [this, &win, &m](bool) {
        safely(win, [&] {
          m.userClick();
          resync(m);
        });
      });
      break;
    }
    case Kind::ComboBox: {
      auto& m = static_cast<forms::ComboBox&>(c);
      auto* w = static_cast<QComboBox*>(b.widget);
      QObject::connect(w, &QComboBox::activated, this, [this, &win, &m](int index) {
        safely(win, [&] {
          m.userSelect(index);
          resync(m);
        });
      });
      QObject::connect(w->lineEdit(), &QLineEdit::textEdited, this, [this, &win, &m](const QString& t) {
        safely(win, [&] {
          m.userSetText(bytes(t));
          resync(m);
        });
      });
      break;
    }
    case Kind::RadioGroup: {
      auto& m = static_cast<forms::RadioGroup&>(c);
      QObject::connect(b.radios, &QButtonGroup::idClicked, this, [this, &win, &m](int id) {
        safely(win, [&] {
          m.userSelect(id);
          resync(m);
        });
      });
      break;
    }
    case Kind::Memo: {
      auto& m = static_cast<forms::Memo&>(c);
      auto* w = static_cast<QPlainTextEdit*>(b.widget);
      QObject::connect(w, &QPlainTextEdit::textChanged, this, [this, &win, &m, w] {
        safely(win, [&] {
          std::string text = memoModel(w->toPlainText());
          if (text == m.text()) return;
          m.userSetText(std::move(text));
          resync(m);
        });
      });
      break;
    }
    case Kind::PageControl: {
      auto& m = static_cast<forms::PageControl&>(c);
      QObject::connect(static_cast<QTabWidget*>(b.widget), &QTabWidget::currentChanged, this,
                       [this, &win, &m](int index) {
                         safely(win, [&] {
                           m.userSelectPage(index);
                           resync(m);
                         });
                       });
      break;
    }
    case Kind::DirectoryList: {
      auto& m = static_cast<forms::DirectoryList&>(c);
      auto* w = static_cast<DirectoryListWidget*>(b.widget);
      auto entryOf = [w](QListWidgetItem* item) { return item ? w->row(item) : -1; };
      QObject::connect(w, &QListWidget::currentItemChanged, this,
                       [&win, &m, entryOf](QListWidgetItem* current, QListWidgetItem*) {
                         safely(win, [&] {
                           if (current) m.userHighlight(entryOf(current));
                         });
                       });
      QObject::connect(w, &QListWidget::itemDoubleClicked, this,
                       [this, &win, &m, entryOf](QListWidgetItem* item) {
                         const int index = entryOf(item);
                         safely(win, [&] {
                           m.userOpen(index);
                           resync(m);
                         });
                       });
      w->onEnter = [this, &win, &m, w, entryOf] {
        safely(win, [&] {
          int index = m.highlighted();
          if (index < 0) index = entryOf(w->currentItem());
          if (index < 0) return;
          m.userOpen(index);
          resync(m);
        });
      };
      break;
    }
    default:
      break;
  }
}

// ---- Mirroring the model ----

void WindowView::applyAll(forms::Control& control) {
  for (Property p : {Property::Caption, Property::Items, Property::Text, Property::ItemIndex, Property::Checked,
                     Property::ReadOnly, Property::Enabled, Property::Visible, Property::Font, Property::Bounds,
                     Property::Hint, Property::ActivePage, Property::Directory})
    apply(control, p);
}

void WindowView::apply(forms::Control& control, Property property) {
  Bound* b = find(control);
  if (!b) return;
  QWidget* w = b->widget;
  QSignalBlocker block(w);
  switch (property) {
    case Property::Caption:
      switch (control.kind()) {
        case Kind::Window:
          setWindowTitle(q(static_cast<forms::Window&>(control).caption()));
          break;
        case Kind::Button:
          static_cast<QPushButton*>(w)->setText(q(static_cast<forms::Button&>(control).caption()));
          break;
        case Kind::CheckBox:
          static_cast<QCheckBox*>(w)->setText(q(static_cast<forms::CheckBox&>(control).caption()));
          applyGeometry(*b);
          break;
        case Kind::Label:
          static_cast<QLabel*>(w)->setText(q(static_cast<forms::Label&>(control).caption()));
          applyGeometry(*b);
          break;
        case Kind::GroupBox:
          static_cast<QGroupBox*>(w)->setTitle(q(static_cast<forms::GroupBox&>(control).caption()));
          break;
        case Kind::RadioGroup:
          static_cast<QGroupBox*>(w)->setTitle(q(static_cast<forms::RadioGroup&>(control).caption()));
          break;
        case Kind::TabSheet:
          if (auto* pc = find(*control.parent())) {
            auto* tabs = static_cast<QTabWidget*>(pc->widget);
            QSignalBlocker blockTabs(tabs);
            tabs->setTabText(tabs->indexOf(w), q(static_cast<forms::TabSheet&>(control).caption()));
          }
          break;
        default:
          break;
      }
      break;
    case Property::Text:
      applyText(*b);
      break;
    case Property::Items:
      applyItems(*b);
      break;
    case Property::ItemIndex:
      applyItemIndex(*b);
      break;
    case Property::Checked:
      if (control.kind() == Kind::CheckBox)
        static_cast<QCheckBox*>(w)->setChecked(static_cast<forms::CheckBox&>(control).checked());
      break;
    case Property::ReadOnly:
      if (control.kind() == Kind::Edit)
        static_cast<QLineEdit*>(w)->setReadOnly(static_cast<forms::Edit&>(control).readOnly());
      break;
    case Property::Enabled:
      if (control.kind() != Kind::Window) w->setEnabled(control.enabled());
      break;
    case Property::Visible:
      applyVisible(*b);
      break;
    case Property::Hint:
    case Property::ShowHint:
      applyHints(control);
      break;
    case Property::Font:
      applyFont(*b);
      break;
    case Property::Bounds:
      applyGeometry(*b);
      break;
    case Property::TabOrder:
      rebuildTabOrder();
      break;
    case Property::ActivePage:
      if (control.kind() == Kind::PageControl)
        static_cast<QTabWidget*>(w)->setCurrentIndex(static_cast<forms::PageControl&>(control).activePage());
      break;
    case Property::Directory:
      applyDirectory(*b);
      break;
    case Property::Highlight:
      applyHighlight(*b);
      break;
  }
}

void WindowView::applyText(Bound& b) {
  forms::Control& c = *b.control;
  switch (c.kind()) {
    case Kind::Edit: {
      auto* w = static_cast<QLineEdit*>(b.widget);
      QString t = q(static_cast<forms::Edit&>(c).text());
      if (w->text() != t) {
        w->setText(t);
        w->setCursorPosition(0);  // a text set by code shows from its start
      }
      break;
    }
    case Kind::ComboBox:
      applyItemIndex(b);
      break;
    case Kind::Memo: {
      auto* w = static_cast<QPlainTextEdit*>(b.widget);
      QString t = memoDisplay(static_cast<forms::Memo&>(c).text());
      if (w->toPlainText() != t) w->setPlainText(t);
      break;
    }
    case Kind::StatusBar:
      b.statusText->setText(q(static_cast<forms::StatusBar&>(c).text()));
      break;
    default:
      break;
  }
}

void WindowView::applyItems(Bound& b) {
  forms::Control& c = *b.control;
  if (c.kind() == Kind::ComboBox) {
    auto* w = static_cast<QComboBox*>(b.widget);
    QSignalBlocker block(w);
    QSignalBlocker blockEdit(w->lineEdit());
    w->clear();
    for (auto& item : static_cast<forms::ComboBox&>(c).items()) w->addItem(q(item));
    applyItemIndex(b);
    fitItems(b);
  } else if (c.kind() == Kind::RadioGroup) {
    auto& m = static_cast<forms::RadioGroup&>(c);
    for (QRadioButton* r : b.buttons) {
      b.radios->removeButton(r);
      delete r;
    }
    b.buttons.clear();
    for (std::size_t i = 0; i < m.items().size(); ++i) {
      auto* r = new QRadioButton(q(m.items()[i]), b.widget);
      r->setObjectName(q(c.name() + "_" + std::to_string(i)));
      b.radios->addButton(r, static_cast<int>(i));
      b.buttons.push_back(r);
      r->show();
    }
    applyFont(b);
    applyItemIndex(b);
    rebuildTabOrder();
  }
}

void WindowView::applyItemIndex(Bound& b) {
  forms::Control& c = *b.control;
  if (c.kind() == Kind::ComboBox) {
    auto& m = static_cast<forms::ComboBox&>(c);
    auto* w = static_cast<QComboBox*>(b.widget);
    QSignalBlocker block(w);
    QSignalBlocker blockEdit(w->lineEdit());
    const QString before = w->currentText();
    const int cursor = w->lineEdit()->cursorPosition();
    if (w->currentIndex() != m.itemIndex()) w->setCurrentIndex(m.itemIndex());
    const QString t = q(m.text());
    if (w->currentText() != t) w->setEditText(t);
    // A text set by code shows from its start; what a person is typing keeps its cursor.
    w->lineEdit()->setCursorPosition(t == before ? cursor : 0);
  } else if (c.kind() == Kind::RadioGroup) {
    auto& m = static_cast<forms::RadioGroup&>(c);
    QSignalBlocker block(b.radios);
    const int index = m.itemIndex();
    // An exclusive group cannot show "none selected"; lift the rule while clearing.
    b.radios->setExclusive(false);
    for (std::size_t i = 0; i < b.buttons.size(); ++i) {
      QSignalBlocker blockButton(b.buttons[i]);
      b.buttons[i]->setChecked(static_cast<int>(i) == index);
    }
    b.radios->setExclusive(true);
  }
}

void WindowView::applyVisible(Bound& b) {
  forms::Control& c = *b.control;
  if (c.kind() == Kind::Window) return;  // a window is shown and hidden through the platform
  if (c.kind() == Kind::TabSheet) {
    if (Bound* pc = find(*c.parent())) {
      auto* tabs = static_cast<QTabWidget*>(pc->widget);
      QSignalBlocker block(tabs);
      tabs->setTabVisible(tabs->indexOf(b.widget), c.visible());
    }
    return;
  }
  b.widget->setHidden(!c.visible());
}

void WindowView::applyHints(forms::Control& control) {
  if (Bound* b = find(control)) {
    QString tip = q(control.shownHint());
    if (control.kind() == Kind::TabSheet) {
      if (Bound* pc = find(*control.parent())) {
        auto* tabs = static_cast<QTabWidget*>(pc->widget);
        tabs->setTabToolTip(tabs->indexOf(b->widget), tip);
      }
    }
    b->widget->setToolTip(tip);
  }
  for (auto& child : control.children()) applyHints(*child);
}

void WindowView::applyFont(Bound& b) {
  forms::Control& c = *b.control;
  QFont f = ModelFont(c.font());
  b.widget->setFont(f);
  for (QRadioButton* r : b.buttons) r->setFont(f);
  QColor color = modelColor(c.font().color);
  if (color.isValid()) {
    QPalette p = b.widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::ButtonText, color);
    p.setColor(QPalette::Text, color);
    b.widget->setPalette(p);
  }
  if (c.kind() == Kind::Label || c.kind() == Kind::CheckBox || c.kind() == Kind::RadioGroup ||
      c.kind() == Kind::ComboBox)
    applyGeometry(b);
  if (c.kind() == Kind::StatusBar) b.statusText->setFont(f);
}

void WindowView::applyGeometry(Bound& b) {
  forms::Control& c = *b.control;
  const QRect r = scaled(c.bounds());
  switch (c.kind()) {
    case Kind::Window: {
      if (static_cast<forms::Window&>(c).fixedScreenPosition()) move(r.topLeft());
      resize(r.size());
      outerSizeFitted_ = false;
      if (isVisible()) fitOuterSize();
      break;
    }
    case Kind::TabSheet:
      break;  // the page control places its pages
    case Kind::StatusBar:
      placeStatusBars();
      break;
    case Kind::Label: {
      auto& m = static_cast<forms::Label&>(c);
      auto* w = static_cast<QLabel*>(b.widget);
      w->setWordWrap(m.wordWrap());
      if (m.wordWrap()) {
        // A wrapping label grows downwards rather than cut off its last lines.
        const int needed = w->heightForWidth(r.width());
        w->setGeometry(QRect(r.topLeft(), QSize(r.width(), m.autoSize() ? needed : std::max(r.height(), needed))));
      } else {
        fitText(b, r, m.autoSize());
      }
      break;
    }
    case Kind::CheckBox:
      fitText(b, r, false);
      break;
    case Kind::ComboBox:
      b.widget->setGeometry(r);
      fitItems(b);
      break;
    case Kind::RadioGroup:
      b.widget->setGeometry(r);
      layoutRadioButtons(b);
      break;
    default:
      b.widget->setGeometry(r);
      break;
  }
}

// The places were laid out for a narrower font. A caption is never cut off: its control grows
// to the right as far as the next control on its rows (or its parent's edge) allows, and only
// beyond that is its font set a little narrower.
void WindowView::fitText(Bound& b, const QRect& r, bool toText) {
  QWidget* w = b.widget;
  const QFont base = ModelFont(b.control->font());
  w->setFont(base);
  if (b.control->kind() == Kind::CheckBox && static_cast<QCheckBox*>(w)->text().isEmpty()) {
    w->setGeometry(r);
    return;
  }
  QSize hint = w->sizeHint();
  // A label may grow downwards too; a check box keeps its height (its text fits it).
  const int height = b.control->kind() == Kind::Label ? std::max(r.height(), hint.height()) : r.height();
  const int room = forms::CaptionRoom(*b.control, height, scale_);
  if (hint.width() > room && room > 0) {
    const int baseStretch = base.stretch() > 0 ? base.stretch() : 100;
    for (int stretch = baseStretch * room / hint.width(); stretch >= baseStretch * 3 / 4; --stretch) {
      QFont narrow = base;
      narrow.setStretch(stretch);
      w->setFont(narrow);
      hint = w->sizeHint();
      if (hint.width() <= room) break;
    }
  }
  const int width = toText ? hint.width() : std::max(r.width(), hint.width());
  w->setGeometry(QRect(r.topLeft(), QSize(width, height)));
}

// A combo box keeps its place; when its longest item does not fit the text field, its font is
// set a little narrower.
void WindowView::fitItems(Bound& b) {
  auto* combo = static_cast<QComboBox*>(b.widget);
  const QFont base = ModelFont(b.control->font());
  combo->setFont(base);
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = true;
  option.frame = true;
  const int room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                       .width() - static_cast<int>(std::lround(6 * scale_));
  auto widest = [&](const QFont& f) {
    const QFontMetrics fm(f);
    int most = fm.horizontalAdvance(combo->currentText());
    for (int i = 0; i < combo->count(); ++i) most = std::max(most, fm.horizontalAdvance(combo->itemText(i)));
    return most;
  };
  const int needed = widest(base);
  if (needed <= room || room <= 0) return;
  const int baseStretch = base.stretch() > 0 ? base.stretch() : 100;
  for (int stretch = baseStretch * room / needed; stretch >= baseStretch * 3 / 4; --stretch) {
    QFont narrow = base;
    narrow.setStretch(stretch);
    combo->setFont(narrow);
    if (widest(narrow) <= room) break;
  }
}

// Items one below the other, sharing the frame's inside below its caption.
void WindowView::layoutRadioButtons(Bound& b) {
  const int count = static_cast<int>(b.buttons.size());
  if (count == 0) return;
  auto* frame = static_cast<QGroupBox*>(b.widget);
  QStyleOptionGroupBox option;
  option.initFrom(frame);
  option.text = frame->title();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  const QRect inside = frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, frame);
  const int rowHeight = std::max(1, inside.height() / count);
  const int top = inside.top() + (inside.height() % count) / 2;
  const int left = static_cast<int>(std::lround(8 * scale_));
  const int width = frame->width() - static_cast<int>(std::lround(10 * scale_));
  for (int i = 0; i < count; ++i)
    b.buttons[static_cast<std::size_t>(i)]->setGeometry(left, top + i * rowHeight, width, rowHeight);
}

void WindowView::placeStatusBars() {
  for (auto& child : model_.children()) {
    if (child->kind() != Kind::StatusBar) continue;
    if (Bound* b = find(*child)) {
      const int h = scaled(child->bounds()).height();
      b->widget->setGeometry(0, height() - h, width(), h);
    }
  }
}

void WindowView::applyDirectory(Bound& b) {
  if (b.control->kind() != Kind::DirectoryList) return;
  auto& m = static_cast<forms::DirectoryList&>(*b.control);
  auto* w = static_cast<QListWidget*>(b.widget);
  QSignalBlocker block(w);
  w->clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  // Row i is entry i.
  for (const auto& e : m.entries()) {
    auto* item = new QListWidgetItem(e.open ? open : closed, q(e.label), w);
    item->setData(kDepthRole, std::max(0, e.depth));
    item->setToolTip(q(e.path));
  }
  applyHighlight(b);
}

void WindowView::applyHighlight(Bound& b) {
  if (b.control->kind() != Kind::DirectoryList) return;
  auto& m = static_cast<forms::DirectoryList&>(*b.control);
  auto* w = static_cast<QListWidget*>(b.widget);
  QSignalBlocker block(w);
  const int index = m.highlighted();
  if (index >= 0 && index < w->count()) {
    w->setCurrentRow(index);
    w->scrollToItem(w->item(index));
  } else {
    w->setCurrentItem(nullptr);
  }
}

void WindowView::resync(forms::Control& control) {
  if (auto edited = forms::UserEditedProperty(control.kind())) apply(control, *edited);
}

// ---- Tab order ----

std::vector<QWidget*> WindowView::tabChain() const {
  std::vector<QWidget*> chain;
  for (const forms::Control* c : forms::TabChain(model_)) {
    const Bound* b = find(*c);
    if (!b) continue;
    if (c->kind() == Kind::RadioGroup)
      chain.insert(chain.end(), b->buttons.begin(), b->buttons.end());
    else
      chain.push_back(b->widget);
  }
  return chain;
}

void WindowView::rebuildTabOrder() {
  // Controls that are no tab stop still take the focus when clicked.
  for (auto& [control, b] : bound_) {
    if (!forms::TakesFocus(control->kind())) continue;
    if (control->tabOrder() < 0)
      b.widget->setFocusPolicy(Qt::ClickFocus);
    else if (control->kind() == Kind::PageControl)
      b.widget->setFocusPolicy(Qt::TabFocus);
    else
      b.widget->setFocusPolicy(Qt::StrongFocus);
  }
  std::vector<QWidget*> chain = tabChain();
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) QWidget::setTabOrder(chain[i], chain[i + 1]);
}

// ---- Showing, hiding, closing ----

void WindowView::attachToOwner() {
  if (!owner_) return;
  owner_->winId();  // both need their native windows for the link
  winId();
  if (windowHandle() && owner_->windowHandle()) windowHandle()->setTransientParent(owner_->windowHandle());
}

void WindowView::showNonModal() {
  attachToOwner();
  if (isHidden()) {
    show();
    if (!outerSizeFitted_) QTimer::singleShot(0, this, [this] { fitOuterSize(); });
  }
  raise();
  activateWindow();
}

void WindowView::runModal() {
  if (!isHidden()) hide();  // a window's modality can change only while it is hidden
  attachToOwner();
  setWindowModality(Qt::ApplicationModal);
  show();
  if (!outerSizeFitted_) QTimer::singleShot(0, this, [this] { fitOuterSize(); });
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

// The model's size is the outer one; once the frame is known, the inside gives way to it.
void WindowView::fitOuterSize() {
  QWindow* handle = windowHandle();
  if (!handle || !isVisible()) return;
  const QMargins m = handle->frameMargins();
  const QRect r = scaled(model_.bounds());
  if (!m.isNull()) resize(r.width() - m.left() - m.right(), r.height() - m.top() - m.bottom());
  outerSizeFitted_ = true;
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
  safely(model_, [&] { model_.userClose(); });
}

void WindowView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeStatusBars();
}

}  // namespace pakmor_qt

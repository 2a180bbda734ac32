/*
 * Holds the drawing, sizing and input handling by which these widgets differ from the stock Qt
 * ones. Each override changes one case or value and leaves the rest to its base class; PageTabs
 * combines a tab bar that guards the wheel with a shared style.
 */
#include "qt/widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QTabBar>

#include <cmath>

namespace pakmor_qt {
namespace {

class CompactTabStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_TabBarTabHSpace) {
      const double dpi = widget ? widget->logicalDpiX() : 96.0;
      // The 10 pixels hold at 96 dpi and grow with the screen: 144 dpi gives 15.
      return static_cast<int>(std::lround(10 * dpi / 96.0));
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

class PageTabBar : public QTabBar {
 public:
  using QTabBar::QTabBar;

 protected:
  void wheelEvent(QWheelEvent* event) override {
    if (!hasFocus()) return event->ignore();
    QTabBar::wheelEvent(event);
  }
};

// One for the whole program; the application owns it, so it outlives every tab bar.
QStyle* TabStyle() {
  static QPointer<QStyle> style;
  if (!style) {
    // Built from the style's name, the proxy gets a base style of its own; handed the
    // application's style object, it would take ownership of it.
    style = new CompactTabStyle(QApplication::style()->name());
    style->setParent(qApp);
  }
  return style;
}

}  // namespace

void DirectoryListWidget::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onEnter) {
    onEnter();
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

QSize FolderRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Adds the shift that paint applies, or indented texts would be cut short: depth 3 with an
  // indent of 10 adds 30.
  return QSize(QStyledItemDelegate::sizeHint(option, index).width() + offset(index), height_);
}

void FolderRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem shifted(option);
  shifted.rect.setLeft(option.rect.left() + offset(index));
  QStyledItemDelegate::paint(painter, shifted, index);
}

PageTabs::PageTabs(QWidget* parent) : QTabWidget(parent) {
  // Qt requires the tab bar to be replaced before the first page is added.
  setTabBar(new PageTabBar(this));
  tabBar()->setStyle(TabStyle());
  tabBar()->setUsesScrollButtons(false);
}

void FocusWheelComboBox::wheelEvent(QWheelEvent* event) {
  if (!hasFocus()) return event->ignore();
  QComboBox::wheelEvent(event);
}

}  // namespace pakmor_qt

#pragma once
// The few widgets of our own: a folder list that opens its entry on Enter, with indented rows,
// a page control whose tabs all show side by side, and a combo box that the mouse wheel
// changes only while it has the focus.
#include <QComboBox>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>

#include <functional>

namespace pakmor_qt {

// A list of folders: Enter opens the highlighted entry, as a double click does.
class DirectoryListWidget : public QListWidget {
 public:
  using QListWidget::QListWidget;
  std::function<void()> onEnter;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The role of an entry's depth, by which its row is indented.
constexpr int kDepthRole = Qt::UserRole + 1;

// Rows of a fixed height, each indented by its folder's depth.
class FolderRowDelegate : public QStyledItemDelegate {
 public:
  FolderRowDelegate(int height, int indent, QObject* parent)
      : QStyledItemDelegate(parent), height_(height), indent_(indent) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int offset(const QModelIndex& index) const { return indent_ * index.data(kDepthRole).toInt(); }
  int height_;
  int indent_;
};

// Tabs with a small margin around their captions, so that all pages show side by side as
// they were laid out; the platform's style draws them otherwise unchanged. As with a combo
// box, the wheel turns the pages only while the tabs have the focus.
class PageTabs : public QTabWidget {
 public:
  explicit PageTabs(QWidget* parent);
};

// A wheel turn over a combo box that does not have the focus changes nothing (the turn goes on
// to the parent): a pointer passing over a page must not change its values.
class FocusWheelComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  void wheelEvent(QWheelEvent* event) override;
};

}  // namespace pakmor_qt

// The binder of the folder list of the Choose Directory window.
#include <QStyle>

#include <algorithm>

#include "forms/directory_list.h"
#include "qt/qt_text.h"
#include "qt/typed_binder.h"
#include "qt/widgets.h"
#include "qt/window_view.h"

namespace pakmor_qt {
namespace {

using forms::Kind;
using forms::Property;

// Row numbers serve as entry indices in both directions: mirror() writes the model's entries and
// highlight into the rows, and forward() hands a person's row back to the model as an index.
class DirectoryListBinder : public TypedBinder<Kind::DirectoryList, forms::DirectoryList, DirectoryListWidget> {
 public:
  using TypedBinder::TypedBinder;
  QWidget* create(QWidget* parent) override {
    auto* list = make(parent);
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    const int row = Scaled(view_, 16);
    // The icon is two pixels smaller than its row; when Scaled() gives 16, it is 14 by 14.
    list->setIconSize(QSize(row - 2, row - 2));
    // The list is also the delegate's parent and so deletes it, since setItemDelegate() takes no
    // ownership.
    list->setItemDelegate(new FolderRowDelegate(row, Scaled(view_, 10), list));
    return list;
  }
  void mirror(Property p) override {
    switch (p) {
      case Property::Directory: mirrorEntries(); break;
      case Property::Highlight: mirrorHighlight(); break;
      default: mirrorCommon(p); break;
    }
  }
  void forward() override {
    auto entryOf = [this](QListWidgetItem* item) { return item ? w()->row(item) : -1; };
    QObject::connect(w(), &QListWidget::currentItemChanged, &view_,
                     [this, entryOf](QListWidgetItem* current, QListWidgetItem*) {
                       guarded([&] {
                         // There is no current item after the list is emptied or its highlight
                         // removed; the model is then told nothing.
                         if (current) model().userHighlight(entryOf(current));
                       });
                     });
    QObject::connect(w(), &QListWidget::itemDoubleClicked, &view_, [this, entryOf](QListWidgetItem* item) {
      // The row is read before the action starts, because a refill through mirrorEntries() deletes
      // the items.
      const int index = entryOf(item);
      userAction([&] { model().userOpen(index); });
    });
    w()->onEnter = [this, entryOf] {
      guarded([&] {
        int index = model().highlighted();
        // The model's highlight comes first, then the widget's current row; with neither, Enter
        // does nothing.
        if (index < 0) index = entryOf(w()->currentItem());
        if (index < 0) return;
        model().userOpen(index);
        resync();
      });
    };
  }

 private:
  void mirrorEntries() {
    w()->clear();
    const QIcon open = view_.style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = view_.style()->standardIcon(QStyle::SP_DirClosedIcon);
    // Row i is entry i.
    for (const auto& e : model().entries()) {
      auto* item = new QListWidgetItem(e.open ? open : closed, ToQString(e.label), w());
      // The delegate multiplies this depth by its indent, so depth 3 at 10 pixels starts 30 pixels
      // in. A negative depth counts as 0.
      item->setData(kDepthRole, std::max(0, e.depth));
      item->setToolTip(ToQString(e.path));
    }
    // Clearing the list lost the current row, so the highlight is set again once the rows exist.
    mirrorHighlight();
  }
  void mirrorHighlight() {
    const int index = model().highlighted();
    if (index >= 0 && index < w()->count()) {
      w()->setCurrentRow(index);
      w()->scrollToItem(w()->item(index));
    } else {
      w()->setCurrentItem(nullptr);
    }
  }
};

}  // namespace

std::unique_ptr<Binder> MakeDirectoryListBinder(forms::Control& control, WindowView& view) {
  return MakeOneOf<DirectoryListBinder>(control, view);
}

}  // namespace pakmor_qt

/*
 * Carries out the program's requests for message boxes, file dialogs and window display with Qt.
 * The three boxes share runBox(), and they and the file dialog take their parent from
 * dialogParent(), so they open over the window in front. Windows are shown through the views
 * registered with the platform. Texts cross between UTF-8 and QString on the way in and out, and a
 * file dialog's filters and extension are first rewritten into the forms Qt expects.
 */
#include "qt/qt_platform.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <stdexcept>

#include "forms/window.h"
#include "params/env.h"
#include "qt/qt_text.h"
#include "qt/window_view.h"

namespace pakmor_qt {
namespace {

// One box, run modally over the window in front. Texts are plain: a file name with "<" in it
// must not turn into markup.
QMessageBox::StandardButton runBox(QWidget* parent, QMessageBox::Icon icon, const std::string& title,
                                   const std::string& text, QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton, QMessageBox::StandardButton escape) {
  QMessageBox box(icon, ToQString(title), ToQString(text), buttons, parent);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(defaultButton);
  // Pressing Esc or closing the box returns this button, so a dismissed box still gives a definite
  // answer.
  box.setEscapeButton(escape);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

// Rewrites the pattern list for Qt: "Data" with "*.dat;*.*" becomes "Data (*.dat *)".
std::string QtNameFilter(const forms::FileFilter& filter) {
  std::string pattern = filter.pattern;
  std::replace(pattern.begin(), pattern.end(), ';', ' ');
  // "*.*" means every file where the filter comes from; here it would skip names without a dot.
  std::string qtPattern;
  std::size_t start = 0;
  // The end of the pattern also ends a piece: start then becomes size + 1 and the loop stops.
  // Empty pieces, as in "*.dat;;*.txt", are skipped.
  while (start <= pattern.size()) {
    std::size_t end = pattern.find(' ', start);
    if (end == std::string::npos) end = pattern.size();
    std::string one = pattern.substr(start, end - start);
    if (!one.empty()) {
      if (!qtPattern.empty()) qtPattern += ' ';
      qtPattern += one == "*.*" ? "*" : one;
    }
    start = end + 1;
  }
  const std::string tail = "(" + qtPattern + ")";
  // A text that already ends in the same parentheses is kept, so "Data (*.dat)" does not get them
  // twice.
  if (filter.shown.size() >= tail.size() &&
      filter.shown.compare(filter.shown.size() - tail.size(), tail.size(), tail) == 0)
    return filter.shown;
  return filter.shown + " " + tail;
}

// Only the front is trimmed: "*.dat" and ".dat" both give "dat", and "dat" stays as it is.
std::string QtDefaultSuffix(const std::string& defaultExtension) {
  std::string s = defaultExtension;
  if (s.rfind("*.", 0) == 0)
    s.erase(0, 2);
  else if (s.rfind('.', 0) == 0)
    s.erase(0, 1);
  return s;
}

void QtPlatform::informationBox(const std::string& title, const std::string& text) {
  runBox(dialogParent(), QMessageBox::NoIcon, title, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtPlatform::confirmationBox(const std::string& text, forms::DefaultAnswer defaultAnswer) {
  const auto start = defaultAnswer == forms::DefaultAnswer::No ? QMessageBox::No : QMessageBox::Yes;
  // True needs a click on Yes or its key; Esc and closing the box count as No, even when Yes is
  // the default.
  return runBox(dialogParent(), QMessageBox::Question, "Confirm", text, QMessageBox::Yes | QMessageBox::No, start,
                QMessageBox::No) == QMessageBox::Yes;
}

void QtPlatform::errorBox(const std::string& title, const std::string& text) {
  runBox(dialogParent(), QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

std::optional<std::string> QtPlatform::runFileDialog(const forms::FileDialogRequest& request) {
  // An empty title leaves the dialog its own ("Open", "Save As").
  QFileDialog dialog(dialogParent(), ToQString(request.title));
  // The search for the filter combo box below works only in Qt's own dialog; a native one has no
  // such child widget.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // A name that does not exist yet can be chosen, in open mode too, so the caller has to handle a
  // missing file.
  dialog.setFileMode(QFileDialog::AnyFile);
  if (request.mode == forms::FileDialogRequest::Mode::Save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog accepts an existing file without asking, so the path returned for saving may name
    // one.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
  }

  if (!request.filters.empty()) {
    QStringList nameFilters;
    for (auto& f : request.filters) nameFilters << ToQString(QtNameFilter(f));
    dialog.setNameFilters(nameFilters);
    // The request counts filters from 1: 2 selects nameFilters[1]. Zero or a number past the end
    // selects the first.
    int index = request.filterIndex - 1;
    if (index < 0 || index >= nameFilters.size()) index = 0;
    dialog.selectNameFilter(nameFilters[index]);
    // The list shows the filters' own texts; the dialog keeps filtering by the patterns.
    if (auto* combo = dialog.findChild<QComboBox*>("fileTypeCombo"))
      for (int i = 0; i < combo->count() && i < static_cast<int>(request.filters.size()); ++i)
        combo->setItemText(i, ToQString(request.filters[static_cast<std::size_t>(i)].shown));
  }
  std::string suffix = QtDefaultSuffix(request.defaultExtension);
  if (!suffix.empty()) dialog.setDefaultSuffix(ToQString(suffix));

  if (!request.initialDirectory.empty() && QFileInfo(ToQString(request.initialDirectory)).isDir())
    dialog.setDirectory(ToQString(request.initialDirectory));
  // This follows setDirectory() so that a bare file name belongs to the folder just set.
  if (!request.fileName.empty()) dialog.selectFile(ToQString(request.fileName));

  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  // cleanPath() resolves "." and ".." and doubled slashes: "a/../b.dat" becomes "b.dat".
  return ToBytes(QDir::cleanPath(files.first()));
}

void QtPlatform::showModal(forms::Window& window) { viewOf(window).runModal(); }

void QtPlatform::showNonModal(forms::Window& window) {
  // A window without a view is passed over silently.
  if (WindowView* view = viewFor(window)) view->showNonModal();
}

std::string QtPlatform::currentDirectory() { return params::CurrentEnv().currentFolder(); }

char QtPlatform::decimalSeparator() {
  const QString point = QLocale::system().decimalPoint();
  // The result is a single char, so a separator outside ASCII or longer than one unit falls back
  // to a point; a comma is returned as it is.
  if (point.size() == 1 && point[0].unicode() < 128) return static_cast<char>(point[0].unicode());
  return '.';
}

QWidget* QtPlatform::dialogParent() const {
  // The modal widget is asked first: it blocks input to the windows behind it, so a box belongs
  // over it. With no view visible either, the result is null and the box has no parent.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (WindowView* v : views_)
    if (v->isVisible()) return v;
  return nullptr;
}

}  // namespace pakmor_qt

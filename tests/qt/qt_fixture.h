#pragma once
// Small helpers of the widget tests: a temporary folder, running in a folder, and finding the
// widget of a model control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "forms/control.h"
#include "qt/window_view.h"

namespace qt_testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pakmor-qt-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  void write(const std::string& name, const std::string& content) const {
    std::ofstream(path_ / name, std::ios::binary) << content;
  }
  void mkdir(const std::string& name) const { std::filesystem::create_directories(path_ / name); }

 private:
  std::filesystem::path path_;
};

// Runs the test in a folder and goes back afterwards.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InFolder() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }

 private:
  std::filesystem::path old_;
};

template <class W = QWidget>
W* widget(const pakmor_qt::WindowView& view, const forms::Control* control) {
  if (!control) return nullptr;
  return qobject_cast<W*>(view.widgetFor(*control));
}

inline QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A double click as the window system delivers it: press, release, then a press that Qt turns
// into the double click (a widget-level double click alone skips the first press).
inline void doubleClick(QWidget* w, QPoint pos) {
  QTest::mouseDClick(w->window()->windowHandle(), Qt::LeftButton, {}, w->mapTo(w->window(), pos));
}

// Shows a window and waits until it is the active one, so that keys and focus behave.
inline bool showActive(QWidget& w) {
  w.show();
  w.raise();
  w.activateWindow();
  return QTest::qWaitForWindowActive(&w);
}

}  // namespace qt_testing

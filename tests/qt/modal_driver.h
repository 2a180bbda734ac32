#pragma once
// Drives the modal boxes and windows that an action opens: each step runs on the next modal
// widget that comes up. A modal widget that no step expects, or that a step leaves open, is
// dismissed by a watchdog after two seconds so that a test fails instead of hanging.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "forms/window.h"
#include "qt/window_view.h"

namespace qt_testing {

struct SeenBox {
  std::string title;
  std::string text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  std::vector<QMessageBox::StandardButton> buttons;
};

class ModalDriver {
 public:
  using Step = std::function<void(QWidget*)>;

  ModalDriver() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(10);
  }
  ~ModalDriver() { timer_.stop(); }

  ModalDriver& then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  // A message box: records it and presses the button.
  ModalDriver& box(QMessageBox::StandardButton press, std::vector<SeenBox>* seen = nullptr) {
    return then([press, seen](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) return;
      if (seen) {
        SeenBox s{box->windowTitle().toStdString(), box->text().toStdString(), box->icon(), {}};
        for (QAbstractButton* b : box->buttons()) s.buttons.push_back(box->standardButton(b));
        seen->push_back(s);
      }
      if (QAbstractButton* b = box->button(press)) b->click();
    });
  }

  bool allStepsRan() const { return steps_.empty(); }
  const std::vector<std::string>& unexpected() const { return unexpected_; }

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      idle_.invalidate();
      return;
    }
    if (modal != handled_.data() || handled_.isNull()) {
      if (!steps_.empty()) {
        handled_ = modal;
        idle_.start();
        Step step = std::move(steps_.front());
        steps_.pop_front();
        step(modal);
        return;
      }
    }
    if (!idle_.isValid()) idle_.start();
    if (idle_.elapsed() > 2000) dismiss(modal);
  }

  void dismiss(QWidget* modal) {
    unexpected_.push_back(modal->windowTitle().toStdString());
    idle_.invalidate();
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else if (auto* view = dynamic_cast<pakmor_qt::WindowView*>(modal))
      view->model().close();
    else
      modal->hide();
  }

  QTimer timer_;
  std::deque<Step> steps_;
  QPointer<QWidget> handled_;
  QElapsedTimer idle_;
  std::vector<std::string> unexpected_;
};

}  // namespace qt_testing

#pragma once
// A Platform for headless tests: it records every box and dialog in order, answers
// confirmations and file dialogs from queues, and runs a scripted action for each modal show.
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/platform.h"
#include "forms/window.h"

namespace testing_support {

struct ShownBox {
  enum class Kind { Information, Confirmation, Error } kind;
  std::string title;
  std::string text;
  friend bool operator==(const ShownBox&, const ShownBox&) = default;
};

class ScriptedPlatform : public forms::Platform {
 public:
  std::vector<ShownBox> boxes;                                   // every box shown, in order
  std::deque<bool> confirmations;                                // answers to confirmation boxes (Yes = true)
  std::vector<forms::DefaultAnswer> confirmationDefaults;        // the button each confirmation box started on
  std::deque<std::optional<std::string>> fileChoices;            // answers to file dialogs (nullopt = Cancel)
  std::vector<forms::FileDialogRequest> dialogs;                 // every file dialog run, in order
  std::deque<std::function<void(forms::Window&)>> modalScripts;  // what the user does in a modal window
  std::vector<std::string> modalShown;                           // names of the windows shown modally
  std::vector<std::string> nonModalShown;                        // names of the windows shown without blocking
  std::string cwd = "/";
  char separator = '.';

  void informationBox(const std::string& title, const std::string& text) override {
    boxes.push_back({ShownBox::Kind::Information, title, text});
  }
  bool confirmationBox(const std::string& text, forms::DefaultAnswer defaultAnswer) override {
    boxes.push_back({ShownBox::Kind::Confirmation, "Confirm", text});
    confirmationDefaults.push_back(defaultAnswer);
    if (confirmations.empty()) throw std::logic_error("unexpected confirmation box: " + text);
    bool answer = confirmations.front();
    confirmations.pop_front();
    return answer;
  }
  void errorBox(const std::string& title, const std::string& text) override {
    boxes.push_back({ShownBox::Kind::Error, title, text});
  }
  std::optional<std::string> runFileDialog(const forms::FileDialogRequest& request) override {
    dialogs.push_back(request);
    if (fileChoices.empty()) throw std::logic_error("unexpected file dialog: " + request.title);
    auto answer = fileChoices.front();
    fileChoices.pop_front();
    return answer;
  }
  void showModal(forms::Window& window) override {
    modalShown.push_back(window.name());
    if (modalScripts.empty()) throw std::logic_error("unexpected modal window: " + window.name());
    auto script = std::move(modalScripts.front());
    modalScripts.pop_front();
    script(window);
    if (window.shown()) window.close();  // a script that leaves the window open dismisses it
  }
  void showNonModal(forms::Window& window) override { nonModalShown.push_back(window.name()); }
  std::string currentDirectory() override { return cwd; }
  char decimalSeparator() override { return separator; }

  // The texts of the boxes shown so far, for compact expectations.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (auto& b : boxes) out.push_back(b.text);
    return out;
  }
};

}  // namespace testing_support

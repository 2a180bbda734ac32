// The headless editor driven by a script of a person's actions, one per line, so that the page's
// tests can compare what the page writes with what the editor itself writes for the same actions.
// It runs in the current folder (the start-up read takes its input.dat) and prints every box
// shown, one per line: its kind, a tab, its text.
//   separator C         the regional decimal separator (before start)
//   start               the program's start
//   type NAME TEXT      select the box's text and type TEXT one character at a time
//   click NAME          a button or a check box
//   select NAME N       item N of a combo box or a radio group
//   page N              the main window's page N
//   keys KEYS           a shortcut of the main window ("Ctrl+S")
//   answer yes|no       the answer to the next confirmation box
//   choose NAME|cancel  the answer to the next file dialog: NAME in the current folder
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "support/scripted_platform.h"
#include "ui/Pakmor.h"

namespace {

forms::Control* Find(Pakmor& program, const std::string& name) {
  for (forms::Window* w : {static_cast<forms::Window*>(program.main.get()),
                           static_cast<forms::Window*>(program.frmWarning.get()),
                           static_cast<forms::Window*>(program.Fdir.get())})
    if (forms::Control* c = w->find(name)) return c;
  return nullptr;
}

template <class T>
T& As(Pakmor& program, const std::string& name, forms::Kind kind) {
  forms::Control* c = Find(program, name);
  if (!c || c->kind() != kind) throw std::runtime_error("no control " + name + " of that kind");
  return static_cast<T&>(*c);
}

const char* KindName(testing_support::ShownBox::Kind k) {
  switch (k) {
    case testing_support::ShownBox::Kind::Information: return "information";
    case testing_support::ShownBox::Kind::Confirmation: return "confirmation";
    case testing_support::ShownBox::Kind::Error: return "error";
  }
  return "?";
}

}  // namespace

int main() {
  testing_support::ScriptedPlatform platform;
  char cwd[PATH_MAX];
  platform.cwd = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
  Pakmor program(platform);
  std::string line;
  try {
    while (std::getline(std::cin, line)) {
      std::istringstream in(line);
      std::string command, name;
      in >> command;
      if (command.empty()) continue;
      if (command == "separator") {
        in >> platform.separator;
      } else if (command == "start") {
        program.Start();
      } else if (command == "type") {
        in >> name;
        std::string text;
        std::getline(in, text);
        if (!text.empty() && text[0] == ' ') text.erase(0, 1);
        auto& box = As<forms::Edit>(program, name, forms::Kind::Edit);
        // The first key replaces the selected text; each key is one edit of the box.
        if (text.empty()) box.userSetText("");
        for (std::size_t i = 1; i <= text.size(); ++i) box.userSetText(text.substr(0, i));
      } else if (command == "click") {
        in >> name;
        forms::Control* c = Find(program, name);
        if (c && c->kind() == forms::Kind::Button) static_cast<forms::Button*>(c)->userClick();
        else As<forms::CheckBox>(program, name, forms::Kind::CheckBox).userClick();
      } else if (command == "select") {
        int index = 0;
        in >> name >> index;
        forms::Control* c = Find(program, name);
        if (c && c->kind() == forms::Kind::RadioGroup) static_cast<forms::RadioGroup*>(c)->userSelect(index);
        else As<forms::ComboBox>(program, name, forms::Kind::ComboBox).userSelect(index);
      } else if (command == "page") {
        int index = 0;
        in >> index;
        program.main->PageControl1->userSelectPage(index);
      } else if (command == "keys") {
        in >> name;
        program.main->userShortcut(name);
      } else if (command == "answer") {
        in >> name;
        platform.confirmations.push_back(name == "yes");
      } else if (command == "choose") {
        in >> name;
        if (name == "cancel") platform.fileChoices.push_back(std::nullopt);
        else platform.fileChoices.push_back(platform.cwd + "/" + name);
      } else {
        throw std::runtime_error("unknown command: " + command);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pakmor_script: %s (line: %s)\n", e.what(), line.c_str());
    return 2;
  }
  for (const auto& box : platform.boxes) std::printf("%s\t%s\n", KindName(box.kind), box.text.c_str());
  return 0;
}

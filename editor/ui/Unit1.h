#pragma once
// The Choose Directory window, shown modally by the directory Browse buttons.
#include <string>

#include "forms/application.h"
#include "forms/controls.h"
#include "forms/directory_list.h"
#include "forms/window.h"

class Tmain;

class TFdir : public forms::Window {
 public:
  TFdir(forms::Application& app, Tmain& main);

  int mode = 0;  // 1 sends the choice to the input directory box, 2 to the output directory box

  forms::DirectoryList* DirectoryListBox1 = nullptr;
  forms::Edit* Edit1 = nullptr;
  forms::Button* Button1 = nullptr;  // OK
  forms::Button* Button2 = nullptr;  // Cancel

  void FormShow();
  void DirectoryListBox1Change();
  void Button1Click();
  void Button2Click();

 private:
  Tmain& main_;
};

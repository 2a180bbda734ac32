#pragma once
// The missing-variable warning window: lists the required keywords that the last freeform read
// did not find. Not modal.
#include <string>

#include "forms/application.h"
#include "forms/controls.h"
#include "forms/window.h"

class TfrmWarning : public forms::Window {
 public:
  explicit TfrmWarning(forms::Application& app);

  bool WarningActive = false;

  forms::Label* LblWarning = nullptr;
  forms::Memo* Memo1 = nullptr;
  forms::Button* BtnClose = nullptr;

  void FormCreate();
  void ResetWarning();
  void AddLine(const std::string& line);
  void BtnCloseClick();
};

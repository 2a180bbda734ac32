// The missing-variable warning window.
#include "ui/fWarning.h"

TfrmWarning::TfrmWarning(forms::Application& app) : forms::Window(&app, "frmWarning") {
  setCaption("Warning");
  setFixedScreenPosition(true);
  setBounds({192, 107, 280, 382});

  LblWarning = &add<forms::Label>("LblWarning");
  LblWarning->setCaption(
      "Warning: The following variables were not found in the input file and their default values have been "
      "used.");
  LblWarning->setBounds({8, 8, 228, 39});
  LblWarning->setWordWrap(true);
  LblWarning->setFont({8, true, true, forms::Color::Maroon});

  Memo1 = &add<forms::Memo>("Memo1");
  Memo1->setBounds({8, 56, 249, 257});
  Memo1->setVerticalScrollBar(true);
  Memo1->setTabOrder(0);
  // Placeholder text, which ResetWarning clears before a freeform read adds its first keyword.
  Memo1->addLine("Memo1");

  BtnClose = &add<forms::Button>("BtnClose");
  BtnClose->setCaption("Close");
  BtnClose->setBounds({96, 320, 75, 25});
  BtnClose->setTabOrder(1);
  BtnClose->onClick = [this] { BtnCloseClick(); };

  FormCreate();
}

void TfrmWarning::FormCreate() { WarningActive = false; }

// LoadFile2 calls this before its first lookup, so keywords from an earlier read do not mix with
// the new ones and a flag left set cannot show the window again.
void TfrmWarning::ResetWarning() {
  WarningActive = false;
  Memo1->clear();
}

// Adding a line does not show the window: LoadFile2 tests WarningActive once its whole parameter
// table is done, so several missing keywords appear together.
void TfrmWarning::AddLine(const std::string& line) {
  WarningActive = true;
  Memo1->addLine(line);
}

void TfrmWarning::BtnCloseClick() { close(); }

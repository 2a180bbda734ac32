// The Choose Directory window: a folder list, the folder OK will send, OK and Cancel.
#include "ui/Unit1.h"

#include "params/error.h"
#include "ui/pakmorp.h"

TFdir::TFdir(forms::Application& app, Tmain& main) : forms::Window(&app, "Fdir"), main_(main) {
  setCaption("Choose Directory");
  // Opens at its own screen place, not centred over the main window.
  setBounds({233, 146, 306, 257});
  setFixedScreenPosition(true);
  setFont(forms::Font{});  // 8 points, window-text colour

  DirectoryListBox1 = &add<forms::DirectoryList>("DirectoryListBox1");
  DirectoryListBox1->setBounds({24, 16, 241, 121});
  DirectoryListBox1->setTabOrder(0);
  Edit1 = &add<forms::Edit>("Edit1");
  Edit1->setBounds({24, 152, 241, 21});
  Edit1->setTabOrder(1);
  Edit1->setReadOnly(true);
  Button1 = &add<forms::Button>("Button1");
  Button1->setCaption("OK");
  Button1->setBounds({24, 184, 75, 25});
  Button1->setTabOrder(2);
  Button2 = &add<forms::Button>("Button2");
  Button2->setCaption("Cancel");
  Button2->setBounds({192, 184, 75, 25});
  Button2->setTabOrder(3);

  onShow = [this] { FormShow(); };
  DirectoryListBox1->onChange = [this] { DirectoryListBox1Change(); };
  Button1->onClick = [this] { Button1Click(); };
  Button2->onClick = [this] { Button2Click(); };
  // The close box does what Cancel does.
  onCloseQuery = [this] {
    Button2Click();
    return true;
  };

  // Until the first use the list stands at the folder the program started in. A folder that
  // cannot be listed leaves the list empty rather than stopping the program.
  try {
    DirectoryListBox1->setDirectory(app.platform().currentDirectory());
  } catch (const params::Error&) {
  }
}

void TFdir::FormShow() { Edit1->setText(DirectoryListBox1->directory()); }

void TFdir::DirectoryListBox1Change() { Edit1->setText(DirectoryListBox1->directory()); }

void TFdir::Button1Click() {
  if (mode == 1)
    main_.Edit17->setText(DirectoryListBox1->directory());
  else if (mode == 2)
    main_.Edit18->setText(DirectoryListBox1->directory());
  close();
}

void TFdir::Button2Click() { close(); }

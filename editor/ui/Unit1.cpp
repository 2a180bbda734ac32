#include "ui/Unit1.h"

#include "ui/pakmorp.h"

TFdir::TFdir(forms::Application& app, Tmain& main) : forms::Window(&app, "Fdir"), main_(main) {}
void TFdir::FormShow() {}
void TFdir::DirectoryListBox1Change() {}
void TFdir::Button1Click() {}
void TFdir::Button2Click() {}

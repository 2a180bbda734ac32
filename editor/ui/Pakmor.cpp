// The program: the application title and its three windows, created in their fixed order.
#include "ui/Pakmor.h"

Pakmor::Pakmor(forms::Platform& platform) : Application(platform) {
  Application.setTitle("Pakmor");
  main = std::make_unique<Tmain>(Application);
  frmWarning = std::make_unique<TfrmWarning>(Application);
  Fdir = std::make_unique<TFdir>(Application, *main);
  main->attach(*frmWarning, *Fdir);
}

Pakmor::~Pakmor() = default;

void Pakmor::Start() { main->showFirst(); }

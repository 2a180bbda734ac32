// The Browse buttons: directories through the Choose Directory window, files through a dialog.
#include "ui/pakmorp.h"

void Tmain::Button4Click() {}
void Tmain::Button5Click() {}
void Tmain::Button6Click() {}
void Tmain::Button7Click() {}
void Tmain::Button8Click() {}
void Tmain::Button9Click() {}
void Tmain::Button10Click() {}
void Tmain::BrowseDirectory(forms::Edit&, int) {}
void Tmain::BrowseFile(forms::Edit&) {}

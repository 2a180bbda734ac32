// The rules that keep dependent option controls consistent.
#include "ui/pakmorp.h"

void Tmain::Edit2Change() {}
void Tmain::Edit6Change() {}
void Tmain::Edit7Change() {}
void Tmain::CheckBox1Click() {}
void Tmain::CheckBox2Click() {}
void Tmain::CheckBox3Click() {}
void Tmain::CheckBox9Click() {}
void Tmain::CheckBox12Click() {}
void Tmain::CheckBox13Click() {}
void Tmain::CheckBox14Click() {}
void Tmain::CheckBox19Click() {}
void Tmain::CheckBox20Click() {}
void Tmain::cbxAnnealOnClick() {}
void Tmain::cbxHeuroOnClick() {}
void Tmain::cbxItImpOnClick() {}

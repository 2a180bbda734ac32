// The traditional parameter file: 26 values, one per line, in a fixed order.
#include "ui/pakmorp.h"

void Tmain::LoadFile() {}
bool Tmain::SaveFile() { return false; }

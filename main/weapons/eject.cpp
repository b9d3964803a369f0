#include "main/weapons/eject.h"

void primary_drop() {}
void secondary_drop() {}

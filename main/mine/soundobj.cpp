#include "main/mine/soundobj.h"

void sound_kill_for_object(int) {}

#include "main/menus/demo.h"

// Demo files are not written yet: nothing sets Demo_state to recording, and
// the recording operations keep no event.
int Demo_state = DEMO_STATE_NONE;

void demo_record_sound(int) {}
void demo_record_sound_3d(int, fix, fix) {}

#include "main/mine/soundobj.h"

#include "platform/digi.h"

void sound_kill_for_object(int) {}

int Sound_defer_start;

void sound_reset_all() { sound_stop_all_channels(); }

int sound_link_to_position_simple(int, int, int, const vector*, int, fix) { return -1; }

int sound_link_to_object_default(int, int, int, fix) { return -1; }

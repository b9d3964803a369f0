/*
 * Reserves the fixed-size shared sound tables; the count starts at 0 and the data pointer null.
 */
#include "main/sounddata.h"

game_sound Piggy_sounds[MAX_SOUND_FILES];
int32_t Piggy_sound_count;
char Piggy_sound_names[MAX_SOUND_FILES][SOUND_NAME_SLOT];
int32_t Piggy_sound_offsets[MAX_SOUND_FILES];
uint8_t* Piggy_sound_data;

uint8_t Sound_map[MAX_GAME_SOUNDS];
uint8_t Alt_sound_map[MAX_GAME_SOUNDS];

// The player records.
#include "main/game/player.h"

player Player_records[MAX_PLAYERS];
int Player_num;

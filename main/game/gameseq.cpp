// Game sequencing.
#include "main/game/gameseq.h"

int Skill_level = 1;
int Player_is_dead;
int Current_level = 1;
int Next_level = 0;

void level_finish(int) {}

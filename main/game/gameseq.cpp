// Game sequencing.
#include "main/game/gameseq.h"

int Skill_level = 1;

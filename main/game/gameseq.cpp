// Game sequencing.
#include "main/game/gameseq.h"

#include "main/game/player.h"
#include "main/mine/object.h"
#include "main/mine/objpass.h"

int Skill_level = 1;
int Player_is_dead;
int Current_level = 1;
int Next_level = 0;

void level_finish(int) {}

void player_handle_death() {
  player_death_end();
  player_object_reset_ship();
  Player_records[Player_num].shields = Local_player_object->shields = 100 * F1_0;
}

// Damage and bumps.
#include "main/weapons/damage.h"

#include "main/game/paleffect.h"
#include "main/game/player.h"

// The shields and the red flash; the killer and the guide robot's apology
// are not kept now.
void damage_player(object* ship, object*, fix damage) {
  player& p = Player_records[Player_num];
  if (Player_dying || (p.flags & PLAYER_FLAG_INVULNERABLE) || ship->id != Player_num) return;
  p.shields -= damage;
  palette_effect_add(4 * (damage >> 16), -((damage / 2) >> 16), -((damage / 2) >> 16));
  if (p.shields < 0) ship->flags |= OBJECT_FLAG_SHOULD_DIE;
  ship->shields = p.shields;
}

void push_objects_apart(object*, object*, int) {}

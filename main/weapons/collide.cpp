// Collisions between objects.
#include "main/weapons/collide.h"

#include <cstring>

uint8_t Collision_pairs[MAX_OBJECT_TYPES][MAX_OBJECT_TYPES];

namespace {

void pair(uint8_t a, uint8_t b) { Collision_pairs[a][b] = Collision_pairs[b][a] = 1; }

}  // namespace

void collision_table_init() {
  std::memset(Collision_pairs, 0, sizeof Collision_pairs);
  for (uint8_t t : {OBJECT_TYPE_ROBOT, OBJECT_TYPE_PLAYER, OBJECT_TYPE_WEAPON, OBJECT_TYPE_POWERUP})
    pair(OBJECT_TYPE_WALL, t);
  for (uint8_t t : {OBJECT_TYPE_ROBOT, OBJECT_TYPE_PLAYER, OBJECT_TYPE_WEAPON, OBJECT_TYPE_REACTOR})
    pair(OBJECT_TYPE_ROBOT, t);
  for (uint8_t t : {OBJECT_TYPE_PLAYER, OBJECT_TYPE_WEAPON}) pair(OBJECT_TYPE_HOSTAGE, t);
  for (uint8_t t : {OBJECT_TYPE_PLAYER, OBJECT_TYPE_WEAPON, OBJECT_TYPE_POWERUP,
                    OBJECT_TYPE_REACTOR, OBJECT_TYPE_PROP, OBJECT_TYPE_MARKER})
    pair(OBJECT_TYPE_PLAYER, t);
  for (uint8_t t : {OBJECT_TYPE_WEAPON, OBJECT_TYPE_DEBRIS, OBJECT_TYPE_REACTOR, OBJECT_TYPE_PROP})
    pair(OBJECT_TYPE_WEAPON, t);
}

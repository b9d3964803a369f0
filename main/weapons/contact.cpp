// Contacts between solid objects.
#include "main/weapons/contact.h"

#include <cstring>

#include "main/ai/ai.h"
#include "main/ai/aifire.h"
#include "main/ai/awareness.h"
#include "main/ai/escort.h"
#include "main/ai/thief.h"
#include "main/assets/gamedata.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/mine/gameseg.h"
#include "main/mine/soundobj.h"
#include "main/render/endlevel.h"
#include "main/render/hud.h"
#include "main/render/marker.h"
#include "main/render/score.h"
#include "main/weapons/collide.h"
#include "main/weapons/damage.h"
#include "main/weapons/fireball.h"
#include "main/weapons/powerup.h"
#include "main/weapons/reactor.h"
#include "platform/digi.h"

fix Last_thief_contact_time;

namespace {

constexpr fix CLAW_SPARK_SIZE = 5 * F1_0;
// Alert types of a touch and of a hit by the player.
constexpr int ALERT_TOUCH = 3;
constexpr int ALERT_HIT = 4;
constexpr int CLIP_CLAW_SPARK = 1;

bool multiplayer() { return (Game_mode_flags & GAME_MODE_MULTI) != 0; }

bool is_local_ship(const object* obj) {
  return obj->type == OBJECT_TYPE_PLAYER && obj->id == Player_num;
}

void sound_at(int sound, int segnum, const vector* point) {
  sound_link_to_position_simple(sound, segnum, 0, point, 0, F1_0);
}

// Sparks of the first weapon's wall hit where the robot met the ship.
void contact_sparks(const object* ship, const vector* point) {
  // The search starts from the ship's segment. A point outside the mine yields -1 and no sparks,
  // since an explosion needs a segment to be placed in.
  const int segnum = find_point_segment(point, ship->segnum);
  if (segnum == -1) return;
  explosion_create(segnum, point, Weapon_info[0].hit_explosion_size, Weapon_info[0].hit_wall_clip);
}

}  // namespace

void robot_player_collision(object* robot, object* ship, const vector* point) {
  if (robot->flags & OBJECT_FLAG_EXPLODING) return;
  contact_sparks(ship, point);
  const robot_info* r = robot->id < Num_robot_types ? &Robot_info[robot->id] : nullptr;
  // The special robots, the alert and the claw concern the local ship. For other ships, or a robot
  // id outside the table, just the bump and the push below remain.
  if (ship->id == Player_num && r) {
    if (r->companion) return;
    if (r->kamikaze) {
      // One fix unit more than the shields, so the damage exceeds them whatever they are. The
      // function does not return here: the alert, the claw and the push still follow.
      damage_robot(robot, robot->shields + 1);
      if (ship == Local_player_object) score_add_points(r->score_value);
    }
    bool stole = false;
    if (r->thief) {
      if (Robot_ai_state[object_number(robot)].mode == AI_MODE_THIEF_APPROACH) {
        // A theft starts the interval too, so a touch in another mode within 2.0 s of it ends at
        // the return below.
        Last_thief_contact_time = GameTime;
        thief_steal_from_player(robot, ship->id);
        stole = true;
      } else if (GameTime - Last_thief_contact_time < THIEF_CONTACT_INTERVAL) {
        return;
      } else {
        Last_thief_contact_time = GameTime;
      }
    }
    ai_raise_awareness(ship, ALERT_TOUCH);
    robot_claw_attack(robot, ship, point);
    still_robot_hit_reaction(robot, ALERT_HIT);
    // After a theft the robot is pushed off here, before the bump sound further down is reached.
    if (stole) {
      push_objects_apart(robot, ship, 1);
      return;
    }
  }
  // A robot id outside the table has no energy_drain property to read and bumps with the sound.
  if (!r || !r->energy_drain) sound_at(SOUND_ROBOT_BUMP, ship->segnum, point);
  push_objects_apart(robot, ship, 1);
}

void robot_claw_hit_player(object* ship, object* robot, const vector* point) {
  if (robot->id < Num_robot_types) sound_at(Robot_info[robot->id].claw_sound, ship->segnum, point);
  explosion_create(ship->segnum, point, CLAW_SPARK_SIZE, CLIP_CLAW_SPARK);
  push_objects_apart(ship, robot, 0);
  // The damage grows with the skill level: 1.0 at level 0, 3.0 at level 2.
  damage_player(ship, robot, (Skill_level + 1) * F1_0);
}

// A push of strength 0 between the two centres changes nothing: the robot
// is neither moved nor hurt, and the reactor takes no damage.
void robot_reactor_collision(object*, object*) {}

// Another player's ship bounces and makes the sound, but does not mark the player as seen.
void player_reactor_collision(object* ship, object* reactor, const vector* point) {
  if (is_local_ship(ship)) {
    Reactor_player_seen = 1;
    ai_refresh_player_position();
  }
  sound_at(SOUND_ROBOT_BUMP, reactor->segnum, point);
  push_objects_apart(ship, reactor, 1);
}

void player_marker_collision(object* marker, object* ship) {
  collide_log(2, "Collided with marker %d!\n", marker->id);
  if (!is_local_ship(ship)) return;
  const int slot = marker->id;
  int shown = 0;
  // A marker id beyond the slots must not index the messages. It leaves shown at 0, so no sound
  // plays, but the guide robot's goal is still checked at the end.
  if (slot < MARKER_SLOT_COUNT) {
    const char* message = Marker_slots.message[slot];
    // The text may fill its slot without a terminating zero, hence the bounded length here and the
    // %.*s in the messages.
    const int length = static_cast<int>(strnlen(message, MARKER_MESSAGE_LENGTH));
    if (multiplayer()) {
      // In multiplayer the slots are split into equal runs, one per player, so the division gives
      // the owner. An owner outside the player table is shown with an empty name.
      const int owner = slot / MARKERS_PER_PLAYER_MULTI;
      const char* callsign = owner < MAX_PLAYERS ? Player_records[owner].callsign : "";
      shown = hud_message_add("MARKER %.*s: %.*s", CALLSIGN_LEN, callsign, length, message);
    } else if (length == 0) {
      // Slots count from 0 and the player sees them from 1: slot 0 is "MARKER 1".
      shown = hud_message_add("MARKER %d", slot + 1);
    } else {
      shown = hud_message_add("MARKER %d: %.*s", slot + 1, length, message);
    }
  }
  if (shown) sound_play(SOUND_MARKER_HIT, F1_0);
  escort_check_goal_reached(object_number(marker));
}

void player_powerup_collision(object* ship, object* powerup) {
  if (is_local_ship(ship)) {
    // The order of the tests matters: powerup_pick_up has effects of its own and must not run
    // during the exit sequence or while the player is dying.
    if (Endlevel_state == 0 && !Player_dying && powerup_pick_up(powerup))
      powerup->flags |= OBJECT_FLAG_SHOULD_DIE;
    return;
  }
  if (!(Game_mode_flags & GAME_MODE_COOP) || ship->type != OBJECT_TYPE_PLAYER ||
      ship->id >= MAX_PLAYERS)
    return;
  // The key is added to the other player's record and the powerup is not flagged to die here, so
  // it stays for the local player.
  player& other = Player_records[ship->id];
  switch (powerup->id) {
    case POWERUP_KEY_BLUE: other.flags |= PLAYER_FLAG_BLUE_KEY; break;
    case POWERUP_KEY_RED: other.flags |= PLAYER_FLAG_RED_KEY; break;
    case POWERUP_KEY_GOLD: other.flags |= PLAYER_FLAG_GOLD_KEY; break;
    default: break;
  }
}

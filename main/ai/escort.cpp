// The guide robot.
#include "main/ai/escort.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "main/ai/ai.h"
#include "main/assets/gamedata.h"
#include "main/assets/gamefont.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gametime.h"
#include "main/game/paleffect.h"
#include "main/game/pause.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/playerfile.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/menu.h"
#include "main/mine/gameseg.h"
#include "main/mine/segment.h"
#include "main/mine/wall.h"
#include "main/render/frame.h"
#include "main/render/hud.h"
#include "main/render/marker.h"
#include "main/weapons/laser.h"
#include "main/weapons/powerup.h"
#include "main/weapons/reactor.h"
#include "platform/digi.h"
#include "platform/display.h"
#include "platform/key.h"
#include "support/console.h"
#include "support/strutil.h"

// Drives a companion robot that leads the player to keys, the reactor or boss and the exit, or to
// something the player orders. escort_frame is the per-frame step: it decides between returning to
// the player, staying away and leading on, and in the last case passes a goal through
// escort_path_to_goal, which searches the mine and builds a path. Orders arrive from the command
// menu through escort_goal_command and are kept in Escort_ordered_goal, which overrides the
// automatic choice until it is reached, found impossible or replaced. These globals are the state
// shared by all those steps, so escort_level_init has to run before a level's first frame. Speech
// and orders both wait until escort_may_talk finds the robot out of its cage.
int Guidebot_object = -1;
// Latched by escort_may_talk once the robot is free; code that reads it directly sees the result
// of the last such call.
int Escort_may_talk;
int Escort_goal_kind = ESCORT_GOAL_NONE;
// The player's standing order. Escort_goal_kind holds the goal being followed now and is dropped
// every few seconds, while this one survives so that the same order can be planned again.
int Escort_ordered_goal = ESCORT_GOAL_NONE;
// An object number for most goals, but a segment number for the kinds goal_is_segment accepts, so
// the kind must be checked before it is used as an index.
int Escort_goal_number = -1;
int Escort_goal_spare = -1;
// Anything but -1 means digit keys are read as marker numbers instead of ordinary commands.
int Escort_marker_goal = -1;
int Escort_last_key = -1;
int Escort_messages_suppressed;
fix Escort_last_message_time;
// Longest path, in segments, requested towards a goal or the player.
int Escort_path_depth = 200;
fix Guidebot_last_seen_player_time;
fix Guidebot_return_time;
fix Guidebot_last_goal_time;
fix Guidebot_coming_back_message_time;
fix Guidebot_missile_time;
// One second before time zero, so the test in escort_frame (now earlier than this plus one second)
// fails until a fresh time is stored.
fix Guidebot_apology_time = -F1_0;
int Cheat_angry_guidebot;

namespace {

// Indexed by goal kind minus one, so the order must match the ESCORT_GOAL constants, with the nine
// markers last.
constexpr const char* Goal_names[] = {"BLUE KEY", "YELLOW KEY", "RED KEY",  "REACTOR",  "EXIT",
                                      "ENERGY",   "ENERGYCEN",  "SHIELD",   "POWERUP",  "ROBOT",
                                      "HOSTAGES", "SPEW",       "SCRAM",    "EXIT",     "BOSS",
                                      "MARKER 1", "MARKER 2",   "MARKER 3", "MARKER 4", "MARKER 5",
                                      "MARKER 6", "MARKER 7",   "MARKER 8", "MARKER 9"};
constexpr int WEAPON_SMART_MISSILE = 17;
constexpr int WEAPON_MEGA_MISSILE = 18;
constexpr fix MESSAGE_INTERVAL = F1_0;
constexpr fix FAR_FROM_PLAYER = 100 * F1_0;
constexpr fix CLOSE_TO_PLAYER = 40 * F1_0;
constexpr fix PLAYER_UNSEEN_TIME = 4 * F1_0;
constexpr fix GOAL_INTERVAL = 5 * F1_0;
constexpr fix SCRAM_INTERVAL = 3 * F1_0;
constexpr fix MISSILE_INTERVAL = 2 * F1_0;
// Markers of the guide-bot's goals are those a player alone drops.
constexpr int MARKER_GOALS = 9;
constexpr int MARKER_TEXT_SHOWN = 24;

int objnum_of(const object* obj) { return static_cast<int>(obj - Object_table); }

// The id is checked against Num_robot_types before it indexes Robot_info.
bool is_guide_type(const object& o) {
  return o.type == OBJECT_TYPE_ROBOT && o.id < Num_robot_types && Robot_info[o.id].companion;
}

bool valid_segment(int segnum) { return segnum >= 0 && segnum <= Highest_segment_index; }

// Checks only that the remembered slot holds some robot. Callers that need the companion itself
// must also use is_guide_type, as escort_may_talk does before it sets its flag.
object* guidebot() {
  if (Guidebot_object < 0 || Guidebot_object >= MAX_OBJECTS) return nullptr;
  object* o = &Object_table[Guidebot_object];
  return o->type == OBJECT_TYPE_ROBOT ? o : nullptr;
}

// The goal kinds whose number is a segment, not an object.
bool goal_is_segment(int kind) {
  return kind == ESCORT_GOAL_EXIT || kind == ESCORT_GOAL_EXIT_AGAIN ||
         kind == ESCORT_GOAL_ENERGY_CENTER;
}

bool is_marker_goal(int kind) {
  return kind >= ESCORT_GOAL_MARKER_1 && kind <= ESCORT_GOAL_MARKER_9;
}

// A side of the segment still holds an intact blastable wall.
bool caged_by(int segnum) {
  const segment& seg = Segment_table[segnum];
  for (int side = 0; side < MAX_SIDES_PER_SEGMENT; side++) {
    const int w = seg.sides[side].wall;
    if (w < 0 || w >= Num_walls) continue;
    if (Wall_table[w].type == WALL_TYPE_BLASTABLE && !(Wall_table[w].flags & WALL_FLAG_BLASTED))
      return true;
  }
  return false;
}

// The path is a slice of the shared Point_segs array. A missing, empty or out-of-range slice is
// left alone, so this can follow any path builder without checking whether it succeeded.
void trim_path(object* bot) {
  object_ai_control& ai = bot->ctype.ai_info;
  if (ai.path_start < 0 || ai.path_length <= 0 || ai.path_start + ai.path_length > MAX_POINT_SEGS)
    return;
  ai.path_length = static_cast<int16_t>(
      path_trim_visible_start(bot, &Point_segs[ai.path_start], ai.path_length));
}

// Gives -1 when there is no usable path. escort_path_to_goal compares the result with the wanted
// segment to tell a complete path from one that stopped short.
int path_end_segment(const object* bot) {
  const object_ai_control& ai = bot->ctype.ai_info;
  if (ai.path_start < 0 || ai.path_length <= 0 || ai.path_start + ai.path_length > MAX_POINT_SEGS)
    return -1;
  return Point_segs[ai.path_start + ai.path_length - 1].segnum;
}

// Zeroing the time lifts the one-second limit in escort_message, provided the game clock has
// itself passed one second. Suppression and the cage test still apply.
void message_now(const char* format, const char* name) {
  Escort_last_message_time = 0;
  escort_message(format, name);
}

// The goal for a kind from the bot's segment: an object, a segment,
// ESCORT_NOT_IN_MINE or ESCORT_UNREACHABLE.
int find_goal(const object* bot, int kind) {
  const int from = bot->segnum;
  if (is_marker_goal(kind))
    return escort_find_goal_object(from, OBJECT_TYPE_MARKER, kind - ESCORT_GOAL_MARKER_1, kind);
  switch (kind) {
    case ESCORT_GOAL_BLUE_KEY:
      return escort_find_goal_object(from, OBJECT_TYPE_POWERUP, POWERUP_KEY_BLUE, kind);
    case ESCORT_GOAL_GOLD_KEY:
      return escort_find_goal_object(from, OBJECT_TYPE_POWERUP, POWERUP_KEY_GOLD, kind);
    case ESCORT_GOAL_RED_KEY:
      return escort_find_goal_object(from, OBJECT_TYPE_POWERUP, POWERUP_KEY_RED, kind);
    case ESCORT_GOAL_REACTOR: return escort_find_goal_object(from, OBJECT_TYPE_REACTOR, -1, kind);
    case ESCORT_GOAL_EXIT:
    case ESCORT_GOAL_EXIT_AGAIN: return escort_find_exit_segment();
    case ESCORT_GOAL_ENERGY:
      return escort_find_goal_object(from, OBJECT_TYPE_POWERUP, POWERUP_ENERGY, kind);
    case ESCORT_GOAL_ENERGY_CENTER:
      return escort_find_goal_object(from, ESCORT_FIND_ENERGY_CENTER, -1, kind);
    case ESCORT_GOAL_SHIELD:
      return escort_find_goal_object(from, OBJECT_TYPE_POWERUP, POWERUP_SHIELD_BOOST, kind);
    case ESCORT_GOAL_POWERUP: return escort_find_goal_object(from, OBJECT_TYPE_POWERUP, -1, kind);
    case ESCORT_GOAL_ROBOT: return escort_find_goal_object(from, OBJECT_TYPE_ROBOT, -1, kind);
    case ESCORT_GOAL_HOSTAGE: return escort_find_goal_object(from, OBJECT_TYPE_HOSTAGE, -1, kind);
    case ESCORT_GOAL_PLAYER_SPEW: return escort_find_goal_object(from, -1, -1, kind);
    case ESCORT_GOAL_BOSS:
      return escort_find_goal_object(from, OBJECT_TYPE_ROBOT, escort_boss_robot_id(), kind);
    default: return ESCORT_NOT_IN_MINE;
  }
}

// A random path of about factor segments, trimmed.
void random_path(object* bot, int factor) {
  path_random(bot, (rand_next() + 1) * factor, -1);
  trim_path(bot);
}

}  // namespace

object* escort_find_object() {
  for (int i = 0; i <= Highest_object_index && i < MAX_OBJECTS; i++)
    if (is_guide_type(Object_table[i])) return &Object_table[i];
  return nullptr;
}

const char* escort_goal_name(int kind) {
  if (kind < 1 || kind > static_cast<int>(std::size(Goal_names))) return "";
  return Goal_names[kind - 1];
}

// Escort_last_message_time is not reset here; escort_message copes with a value left over from a
// later clock reading.
void escort_level_init() {
  Escort_may_talk = 0;
  Escort_goal_kind = Escort_ordered_goal = Escort_goal_number = ESCORT_GOAL_NONE;
  Escort_messages_suppressed = 0;
  const object* guide = escort_find_object();
  Guidebot_object = guide ? objnum_of(guide) : -1;
  Guidebot_apology_time = -F1_0;
  Escort_marker_goal = Escort_last_key = -1;
}

// The robot counts as free when neither its own segment nor a directly adjoining one has an intact
// blastable wall. Success is latched, so later calls skip the wall scan and wandering past another
// such wall does not silence it. The latch is cleared when the remembered slot no longer holds a
// robot.
int escort_may_talk() {
  object* bot = guidebot();
  if (!bot) {
    Escort_may_talk = 0;
    return 0;
  }
  if (Escort_may_talk) return 1;
  // The slot may now hold a different robot, so the companion is looked up again before its
  // surroundings are judged.
  if (!is_guide_type(*bot)) {
    bot = escort_find_object();
    if (!bot) return 0;
    Guidebot_object = objnum_of(bot);
  }
  const int home = bot->segnum;
  if (!valid_segment(home) || caged_by(home)) return 0;
  for (int side = 0; side < MAX_SIDES_PER_SEGMENT; side++) {
    const int next = Segment_table[home].children[side];
    if (valid_segment(next) && caged_by(next)) return 0;
  }
  Escort_may_talk = 1;
  return 1;
}

// Each prefix is a byte 1 followed by a palette index, an inline colour switch for the text after
// it: red for the speaker, green for the words. The indices are looked up on every call because
// they depend on the palette in use.
void robot_speech_add(const char* speaker, const char* text) {
  const char prefix[] = {1, static_cast<char>(palette_closest_color(56, 0, 0)), 0};
  const char body[] = {1, static_cast<char>(palette_closest_color(0, 62, 0)), 0};
  hud_message_add("%s%s:%s %s", prefix, speaker, body, text);
}

// Messages are dropped, not queued, when suppressed, in multiplayer, while the robot is caged, or
// within a second of the last one. Only a message that is shown restarts that second.
void escort_message(const char* format, ...) {
  if (Escort_messages_suppressed || (Game_mode_flags & GAME_MODE_MULTI)) return;
  // The first half of the test matters when the clock has gone back. With a last time of 300 s and
  // a current time of 5 s, the second half alone would block speech for almost five minutes.
  if (GameTime >= Escort_last_message_time &&
      GameTime < Escort_last_message_time + MESSAGE_INTERVAL)
    return;
  if (!escort_may_talk()) return;
  char text[HUD_MESSAGE_LENGTH];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  robot_speech_add(Guidebot_name, text);
  Escort_last_message_time = GameTime;
}

// A side without a wall is open if a real segment lies beyond it; one with a wall is left to
// ai_door_passable, asked here without a particular robot. A result of 1 also guarantees that the
// child index is valid.
int escort_side_passable(int segnum, int sidenum) {
  if (!valid_segment(segnum) || sidenum < 0 || sidenum >= MAX_SIDES_PER_SEGMENT) return 0;
  const segment& seg = Segment_table[segnum];
  if (!valid_segment(seg.children[sidenum])) return 0;
  return seg.sides[sidenum].wall == -1 || ai_door_passable(nullptr, segnum, sidenum);
}

// Breadth-first search in which the output list is also the queue, so segments come out in order
// of steps from the start, with the start itself first. The caller's list needs room for max
// entries. The visited array is static, which keeps it off the stack but means the function must
// not be entered twice at once.
int escort_reachable_segments(int start, int16_t* list, int max) {
  if (!valid_segment(start) || max <= 0) return 0;
  static uint8_t visited[MAX_SEGMENTS];
  std::fill(visited, visited + Highest_segment_index + 1, 0);
  int count = 0;
  list[count++] = static_cast<int16_t>(start);
  visited[start] = 1;
  for (int head = 0; head < count && count < max; head++) {
    const int segnum = list[head];
    const segment& seg = Segment_table[segnum];
    for (int side = 0; side < MAX_SIDES_PER_SEGMENT && count < max; side++) {
      const int child = seg.children[side];
      // The passability test has to come first: a closed side can have a negative child, which
      // must not index visited.
      if (!escort_side_passable(segnum, side) || visited[child]) continue;
      // Marked when queued rather than when expanded, so a segment reachable from two neighbours
      // is listed once.
      visited[child] = 1;
      list[count++] = static_cast<int16_t>(child);
    }
  }
  return count;
}

// Walks the segment's object list and returns the first match, or -1. For the spew goal only the
// player-dropped flag counts. The companion never matches a search for robots, or it would find
// itself.
int escort_find_in_segment(int segnum, int type, int id, int kind) {
  if (!valid_segment(segnum)) return -1;
  for (int i = Segment_table[segnum].objects; i >= 0 && i < MAX_OBJECTS; i = Object_table[i].next) {
    const object& o = Object_table[i];
    if (kind == ESCORT_GOAL_PLAYER_SPEW) {
      if (o.flags & OBJECT_FLAG_PLAYER_DROPPED) return i;
      continue;
    }
    if (o.type == type && !(type == OBJECT_TYPE_ROBOT && is_guide_type(o)) &&
        (id == -1 || o.id == id))
      return i;
    // An object carrying the wanted powerup counts too: if a robot holds the blue key, a search
    // for that key returns the robot's number, and the path leads to the carrier.
    if (type == OBJECT_TYPE_POWERUP && o.contains_count > 0 &&
        o.contains_type == OBJECT_TYPE_POWERUP && o.contains_id == id)
      return i;
  }
  return -1;
}

// Takes the first hit in breadth-first order, so the result is the one fewest segments away, not
// the shortest in distance. If nothing reachable matches, a second scan over the whole mine tells
// ESCORT_UNREACHABLE from ESCORT_NOT_IN_MINE, which lets the robot say which it is. For energy
// centers the result is a segment number.
int escort_find_goal_object(int start, int type, int id, int kind) {
  static int16_t reachable[MAX_SEGMENTS];
  const int count = escort_reachable_segments(start, reachable, MAX_SEGMENTS);
  if (type == ESCORT_FIND_ENERGY_CENTER) {
    for (int i = 0; i < count; i++)
      if (Segment_extras[reachable[i]].special == SEGMENT_SPECIAL_FUEL) return reachable[i];
    for (int s = 0; s <= Highest_segment_index; s++)
      if (Segment_extras[s].special == SEGMENT_SPECIAL_FUEL) return ESCORT_UNREACHABLE;
    return ESCORT_NOT_IN_MINE;
  }
  for (int i = 0; i < count; i++) {
    const int found = escort_find_in_segment(reachable[i], type, id, kind);
    if (found != -1) return found;
  }
  for (int s = 0; s <= Highest_segment_index; s++)
    if (escort_find_in_segment(s, type, id, kind) != -1) return ESCORT_UNREACHABLE;
  return ESCORT_NOT_IN_MINE;
}

// The exit is recognised by a side whose child is SEGMENT_OUTSIDE; the lowest-numbered such
// segment is used and reachability is not considered.
int escort_find_exit_segment() {
  for (int s = 0; s <= Highest_segment_index; s++)
    for (int side = 0; side < MAX_SIDES_PER_SEGMENT; side++)
      if (Segment_table[s].children[side] == SEGMENT_OUTSIDE) return s;
  return -1;
}

int escort_boss_robot_id() {
  for (int i = 0; i <= Highest_object_index; i++)
    if (boss_kind_of(&Object_table[i]) >= 0) return Object_table[i].id;
  return -1;
}

int marker_exists(int marker) {
  for (int i = 0; i <= Highest_object_index; i++)
    if (Object_table[i].type == OBJECT_TYPE_MARKER && Object_table[i].id == marker) return 1;
  return 0;
}

// Kinds with no entry, or a null one, produce no message. Marker kinds lie beyond the table and
// build their text from the marker's own message, cut to 24 characters.
void escort_announce_goal(int kind) {
  if (Player_dying) return;
  static constexpr const char* Finding[] = {"Finding BLUE KEY",      "Finding YELLOW KEY",
                                            "Finding RED KEY",       "Finding REACTOR",
                                            "Finding EXIT",          "Finding ENERGY",
                                            "Finding ENERGY CENTER", "Finding a SHIELD",
                                            "Finding a POWERUP",     "Finding a ROBOT",
                                            "Finding a HOSTAGE",     "Finding your powerups",
                                            "Staying away...",       nullptr,
                                            "Finding BOSS robot"};
  if (is_marker_goal(kind)) {
    const int marker = kind - ESCORT_GOAL_MARKER_1;
    char text[MARKER_TEXT_SHOWN + 1];
    str_copy(text, sizeof text, "");
    if (marker < MARKER_SLOT_COUNT) {
      // A slot's message need not end within its bytes.
      const char* m = Marker_slots.message[marker];
      const size_t n = std::min<size_t>(strnlen(m, MARKER_MESSAGE_LENGTH), MARKER_TEXT_SHOWN);
      std::copy(m, m + n, text);
      text[n] = 0;
    }
    escort_message("Finding marker %i: '%s'", marker + 1, text);
  } else if (kind >= 1 && kind <= static_cast<int>(std::size(Finding)) && Finding[kind - 1]) {
    escort_message("%s", Finding[kind - 1]);
  }
}

// Chooses the next step of the level: the first key in the order blue, yellow, red that the player
// lacks and could reach, then boss or reactor, then the exit. With the blue key held and the
// yellow one reachable, it gives yellow; a key that is shut off is passed over. While an order
// stands it returns ESCORT_GOAL_NONE, and escort_path_to_goal fills in the order instead.
int escort_pick_goal() {
  if (Escort_ordered_goal != ESCORT_GOAL_NONE) return ESCORT_GOAL_NONE;
  const uint32_t flags = Player_records[Player_num].flags;
  const int from = Local_player_object->segnum;
  if (!(flags & PLAYER_FLAG_BLUE_KEY) &&
      escort_find_goal_object(from, OBJECT_TYPE_POWERUP, POWERUP_KEY_BLUE, -1) >= 0)
    return ESCORT_GOAL_BLUE_KEY;
  if (!(flags & PLAYER_FLAG_GOLD_KEY) &&
      escort_find_goal_object(from, OBJECT_TYPE_POWERUP, POWERUP_KEY_GOLD, -1) >= 0)
    return ESCORT_GOAL_GOLD_KEY;
  if (!(flags & PLAYER_FLAG_RED_KEY) &&
      escort_find_goal_object(from, OBJECT_TYPE_POWERUP, POWERUP_KEY_RED, -1) >= 0)
    return ESCORT_GOAL_RED_KEY;
  // A level with boss teleport segments is taken as a boss level, so the boss replaces the reactor
  // as the target.
  if (!Reactor_destroyed)
    return Num_boss_teleport_segments != 0 ? ESCORT_GOAL_BOSS : ESCORT_GOAL_REACTOR;
  return ESCORT_GOAL_EXIT;
}

// Turns the current goal or order into a path and announces it. A goal that cannot be found
// cancels the order at once. A goal that is found but not reached by the path keeps the order, so
// it is tried again after the goal interval.
void escort_path_to_goal(object* bot) {
  robot_ai_state& s = Robot_ai_state[objnum_of(bot)];
  if (Escort_ordered_goal != ESCORT_GOAL_NONE) Escort_goal_kind = Escort_ordered_goal;
  Escort_goal_spare = -1;
  const int kind = Escort_goal_kind;
  int factor = 0;
  if (kind == ESCORT_GOAL_SCRAM && Escort_marker_goal == -1) {
    Escort_goal_number = ESCORT_GOAL_NUMBER_SCRAM;
    factor = 16;
  } else {
    const int found = find_goal(bot, kind);
    Escort_goal_number = found;
    if (found == ESCORT_NOT_IN_MINE || found == ESCORT_UNREACHABLE) {
      message_now(found == ESCORT_NOT_IN_MINE ? "No %s in mine." : "Can't reach %s.",
                  escort_goal_name(kind));
      Escort_marker_goal = -1;
      Escort_goal_kind = Escort_ordered_goal = ESCORT_GOAL_NONE;
      return;
    }
    const int goal_seg = goal_is_segment(kind) ? found : Object_table[found].segnum;
    // The path can end before the goal, for instance at the depth limit, so its last segment is
    // compared with the goal's before it is accepted.
    path_to_segment(bot, goal_seg, Escort_path_depth, 1);
    trim_path(bot);
    if (bot->ctype.ai_info.path_length <= 0 || path_end_segment(bot) != goal_seg) {
      message_now("Can't reach %s.", escort_goal_name(kind));
      Escort_marker_goal = -1;
      // Storing a kind other than ESCORT_GOAL_NONE stops escort_frame from planning again on the
      // next frame; the five-second reset does that later. The announcement below normally falls
      // within a second of "Can't reach" and is therefore dropped.
      Escort_goal_kind = ESCORT_GOAL_SCRAM;
      const fix way = find_connected_distance(&bot->pos, bot->segnum, &Ai_target_position,
                                              Ai_target_segment, 100, PASS_FLAG_FLY);
      // More than 40 units from the player it heads back; otherwise it wanders nearby. An
      // unsuccessful distance search that gives a small or negative value also leads to wandering.
      if (way > CLOSE_TO_PLAYER) {
        path_to_player(bot, Escort_path_depth, 1);
      } else {
        factor = 8;
      }
    }
  }
  if (factor) random_path(bot, factor);
  s.mode = AI_MODE_GUIDE_TARGET;
  escort_announce_goal(Escort_goal_kind);
}

// If the player was seen in the last 4 seconds, or a return began within the last second, the
// robot carries on while it is already returning, shares the player's segment or is in the first
// half of its path. With a path of 10 points it goes on at index 4 and turns back at 5. In all
// other cases it returns. This makes it lead in stages instead of running far ahead.
int escort_should_return(const object* bot) {
  const robot_ai_state& s = Robot_ai_state[objnum_of(bot)];
  const object_ai_control& ai = bot->ctype.ai_info;
  if (GameTime - Guidebot_last_seen_player_time < PLAYER_UNSEEN_TIME ||
      GameTime - Guidebot_return_time < F1_0) {
    if (s.mode == AI_MODE_GUIDE_RETURN || bot->segnum == Local_player_object->segnum ||
        ai.path_index < ai.path_length / 2)
      return 0;
  }
  return 1;
}

// The order of the tests is the priority: an order to stay away ends the frame early, then comes
// returning to the player, and only then the choice of a new goal. visibility refreshes the
// last-seen time first because the later tests depend on it.
void escort_frame(object* bot, fix dist, int visibility) {
  Guidebot_object = objnum_of(bot);
  robot_ai_state& s = Robot_ai_state[Guidebot_object];
  escort_may_talk();
  if (visibility) {
    Guidebot_last_seen_player_time = GameTime;
    const player& p = Player_records[Player_num];
    // The shift takes the whole units of energy, and the mask makes the reminder come and go in
    // bands of four: 36 to 39 gives 18 or 19, which has bit 2 set, so it speaks; 32 to 35 gives 16
    // or 17, so it is quiet; 28 to 31 speaks again.
    if ((p.flags & PLAYER_FLAG_HEADLIGHT_ON) && p.energy < 40 * F1_0 &&
        ((p.energy >> 16) / 2 & 2) && !Player_dying)
      escort_message("Hey, your headlight's on!");
  }
  if (Cheat_angry_guidebot) escort_fire_weapons();
  if (GameTime < Guidebot_apology_time + F1_0) {
    Escort_last_message_time = 0;
    escort_message("Oops, sorry 'bout that...");
    // Moved far enough back that the test above fails from now on, so one stored time gives one
    // apology.
    Guidebot_apology_time = -2 * F1_0;
  }
  // Caged and far away, it sleeps a quarter of a second at a time.
  if (!Escort_may_talk && dist > FAR_FROM_PLAYER && Last_frame_time > 0)
    ai_skip_count(bot) = static_cast<uint8_t>(std::min<fix>(255, (F1_0 / 4) / Last_frame_time));
  // An idle robot that sees the player starts to wander.
  if (s.mode == AI_MODE_IDLE && visibility) random_path(bot, 16);

  if (Escort_ordered_goal == ESCORT_GOAL_SCRAM) {
    // A new path at most every 3 seconds, and only while the player is in view; out of sight, it
    // is already away.
    if (visibility && GameTime - Guidebot_last_goal_time > SCRAM_INTERVAL) {
      ai_log("Frame %i: Buddy creating new scram path.\n", Frames_rendered);
      path_random(bot, rand_next() * 16 + 10, Local_player_object->segnum);
      Guidebot_last_goal_time = GameTime;
    }
    return;
  }
  // Forgetting the goal every 5 seconds makes the choice follow changes such as a key picked up or
  // a door opened. A standing order is untouched and is simply planned again.
  if (GameTime - Guidebot_last_goal_time > GOAL_INTERVAL) {
    Escort_goal_kind = ESCORT_GOAL_NONE;
    Guidebot_last_goal_time = GameTime;
  }
  if (escort_should_return(bot)) {
    Guidebot_return_time = GameTime;
    s.mode = AI_MODE_GUIDE_RETURN;
    if (!visibility && GameTime - Guidebot_coming_back_message_time > F1_0) {
      escort_message("Coming back to get you.");
      Guidebot_coming_back_message_time = GameTime;
    }
    // While still caged it gets a path of depth 3, since a long one would lead through walls it
    // cannot pass.
    path_to_player(bot, Escort_may_talk ? Escort_path_depth : 3, 1);
    trim_path(bot);
    // Written again after the path calls so that the guide mode holds whatever they leave in the
    // state.
    s.mode = AI_MODE_GUIDE_RETURN;
    return;
  }
  if (GameTime - Guidebot_last_seen_player_time > PLAYER_UNSEEN_TIME) return;
  const bool returning = s.mode == AI_MODE_GUIDE_RETURN;
  // Planning goes ahead in two cases: the robot was returning and is now within 40 units, or it
  // was not returning and has no goal. A robot still returning from farther off keeps coming, and
  // one with a goal keeps to its path.
  if ((!returning || dist > CLOSE_TO_PLAYER) &&
      (Escort_goal_kind != ESCORT_GOAL_NONE || (returning && dist > CLOSE_TO_PLAYER)))
    return;
  Escort_goal_kind = escort_pick_goal();
  s.mode = AI_MODE_GUIDE_TARGET;
  escort_path_to_goal(bot);
  trim_path(bot);
  // A path under 3 points gives almost no movement, so a short random one replaces it.
  if (bot->ctype.ai_info.path_length < 3) path_random(bot, 5, Ai_target_segment);
  s.mode = AI_MODE_GUIDE_TARGET;
}

// Called with the object that was reached, or with ESCORT_REACHED_ENERGY_CENTER in place of an
// object number, which is why the range is checked before the table is indexed. How strict the
// match is depends on the goal: an automatic one accepts the exact object, keys go by colour, and
// an order for any powerup takes whichever was picked up.
void escort_check_goal_reached(int objnum) {
  if (!Escort_may_talk || Escort_ordered_goal == ESCORT_GOAL_SCRAM) return;
  const object* reached = objnum >= 0 && objnum < MAX_OBJECTS ? &Object_table[objnum] : nullptr;
  const int special = Escort_ordered_goal;
  const int kind = special != ESCORT_GOAL_NONE ? special : Escort_goal_kind;
  bool met = false;
  if (special == ESCORT_GOAL_NONE && !goal_is_segment(kind) && reached &&
      Escort_goal_number == objnum) {
    met = true;
  } else if (kind >= ESCORT_GOAL_BLUE_KEY && kind <= ESCORT_GOAL_RED_KEY && reached &&
             reached->type == OBJECT_TYPE_POWERUP) {
    // In the same order as the three key goals, which are used as its index.
    static constexpr int Key_ids[] = {POWERUP_KEY_BLUE, POWERUP_KEY_GOLD, POWERUP_KEY_RED};
    met = reached->id == Key_ids[kind - ESCORT_GOAL_BLUE_KEY];
  } else if (special == ESCORT_GOAL_ENERGY_CENTER) {
    met = objnum == ESCORT_REACHED_ENERGY_CENTER;
  } else if (special == ESCORT_GOAL_POWERUP) {
    met = reached && reached->type == OBJECT_TYPE_POWERUP;
  } else if (special != ESCORT_GOAL_NONE && !goal_is_segment(special) && reached &&
             Escort_goal_number >= 0 && Escort_goal_number < MAX_OBJECTS) {
    // For other orders an equal type and id is enough: with several alike in the mine, reaching a
    // different one from the one planned still fulfils the order.
    const object& goal = Object_table[Escort_goal_number];
    met = reached->type == goal.type && reached->id == goal.id;
  }
  if (!met || !escort_may_talk()) return;
  sound_play_once(ESCORT_SOUND_GOAL_REACHED, F1_0);
  Escort_goal_number = Escort_goal_kind = Escort_ordered_goal = Escort_marker_goal = -1;
}

// Leaves Escort_ordered_goal alone, so escort_frame plans the same order again when one stands and
// otherwise picks a new goal.
void escort_goal_invalidate() {
  Escort_goal_kind = ESCORT_GOAL_NONE;
  Escort_goal_number = -1;
}

// Handles a digit key as an order. The first press gives the ordinary command; pressing the same
// digit again asks for the marker of that number, and a third press goes back to the command. Any
// order also turns suppressed messages back on, so that the reply is heard.
void escort_goal_command(int key) {
  Escort_messages_suppressed = 0;
  if (!escort_may_talk()) {
    // Uses the HUD directly, because escort_message stays silent until the robot is free.
    if (escort_find_object())
      hud_message_add("%s has not been released.", Guidebot_name);
    else
      hud_message_add("No Guide-Bot in mine.");
    return;
  }
  // Shift is removed so that a digit compares equal with or without it.
  const int k = key & ~KEY_MOD_SHIFT;
  if (k == Escort_last_key) {
    if (Escort_marker_goal == -1 && k != KEY_0) {
      if (k >= KEY_1 && k < KEY_1 + MARKER_GOALS && marker_exists(k - KEY_1)) {
        Escort_marker_goal = k - KEY_1;
      } else {
        // The press is not lost when the marker is missing: after this message the digit is still
        // carried out as an ordinary command below.
        Escort_last_message_time = 0;
        escort_message("Marker %i not placed.", k - KEY_1 + 1);
        Escort_marker_goal = -1;
      }
    } else {
      Escort_marker_goal = -1;
    }
  }
  Escort_last_key = k;
  if (k == KEY_0) Escort_marker_goal = -1;
  if (Escort_marker_goal != -1 && k >= KEY_1 && k < KEY_1 + MARKER_GOALS) {
    Escort_ordered_goal = ESCORT_GOAL_MARKER_1 + (k - KEY_1);
  } else {
    switch (k) {
      case KEY_1: Escort_ordered_goal = ESCORT_GOAL_ENERGY; break;
      case KEY_2: Escort_ordered_goal = ESCORT_GOAL_ENERGY_CENTER; break;
      case KEY_3: Escort_ordered_goal = ESCORT_GOAL_SHIELD; break;
      case KEY_4: Escort_ordered_goal = ESCORT_GOAL_POWERUP; break;
      case KEY_5: Escort_ordered_goal = ESCORT_GOAL_ROBOT; break;
      case KEY_6: Escort_ordered_goal = ESCORT_GOAL_HOSTAGE; break;
      case KEY_7: Escort_ordered_goal = ESCORT_GOAL_SCRAM; break;
      case KEY_8: Escort_ordered_goal = ESCORT_GOAL_PLAYER_SPEW; break;
      case KEY_9: Escort_ordered_goal = ESCORT_GOAL_EXIT; break;
      case KEY_0: Escort_ordered_goal = ESCORT_GOAL_NONE; break;
      default: break;
    }
  }
  // Two seconds back is outside the one-second limit, so the announcement gets through even just
  // after another message, including the one above.
  Escort_last_message_time = GameTime - 2 * F1_0;
  escort_announce_goal(Escort_ordered_goal);
  // Clearing the current goal lets escort_frame plan the new order without waiting for the
  // five-second reset.
  Escort_goal_kind = ESCORT_GOAL_NONE;
}

void escort_menu_draw(const char* text) {
  canvas_select(nullptr);
  canvas_set_font(Game_fonts[2 + (Game_fonts_hires ? 1 : 0)]);
  canvas_set_font_colors(palette_closest_color(0, 56, 0), -1);
  int w, h, average;
  font_string_size(text, &w, &h, &average);
  // Centred across, with a quarter of the spare height above. On a canvas 320 wide, text of width
  // 200 starts at x = 60 and the box spans 45 to 274, a margin of 15 pixels on both sides.
  const int x = (Current_canvas->bm.w - w) / 2;
  const int y = (Current_canvas->bm.h - h) / 4;
  menu_draw_box(x - 15, y - 15, x + w + 14, y + h + 14);
  draw_string(x, y, text);
  screen_update();
  cockpit_redraw_request();
}

// The literals are split after \x02 because a hexadecimal escape takes in every hex digit that
// follows; joined, \x023 would be read as one character. The last line names what T will do, not
// the present state.
void escort_menu_text(char* out, size_t size, const char* goal, int suppressed) {
  // Byte 2 and the digit after it set the spacing of the next line; byte
  // 0x84 is the font's own glyph of the digit 1.
  std::snprintf(out, size,
                "Select Guide-Bot Command:\n\n0.  Next Goal: %s\x02"
                "3\n\x84.  Find Energy Powerup\x02"
                "3\n2.  Find Energy Center\x02"
                "3\n3.  Find Shield Powerup\x02"
                "3\n4.  Find Any Powerup\x02"
                "3\n5.  Find a Robot\x02"
                "3\n6.  Find a Hostage\x02"
                "3\n7.  Stay Away From Me\x02"
                "3\n8.  Find My Powerups\x02"
                "3\n9.  Find the exit\n\nT.  %s Messages\n",
                goal, suppressed ? "Enable" : "Suppress");
}

// Runs as a modal loop with game time stopped. Every path after the pause has to reach the
// restoring calls at the end, so the refusals all come before it.
void escort_command_menu() {
  if (Game_mode_flags & GAME_MODE_MULTI) {
    hud_message_add("No Guide-Bot in Multiplayer!");
    return;
  }
  if (!escort_find_object()) {
    hud_message_add("No Guide-Bot present in mine!");
    return;
  }
  if (!escort_may_talk()) {
    hud_message_add("%s has not been released", Guidebot_name);
    return;
  }
  menu_sound_pause_stub(0);
  game_time_pause();
  // Saved because the screen is shown without palette effects; they are cleared and added back on
  // the way out.
  const int red = Palette_effect_red, green = Palette_effect_green, blue = Palette_effect_blue;
  palette_effects_clear();
  inputs_flush();
  screen_mode_set(SCREEN_MODE_MENU);
  screen_palette_set(Game_palette);

  // Opening the menu drops an order, even if the player then leaves with Escape, because
  // escort_pick_goal names a next goal only when none stands. The order to stay away is kept, and
  // the goal is then shown blank.
  if (Escort_ordered_goal != ESCORT_GOAL_SCRAM) Escort_ordered_goal = ESCORT_GOAL_NONE;
  const int next = escort_pick_goal();
  char goal[24];
  switch (next) {
    case ESCORT_GOAL_BLUE_KEY: str_copy(goal, sizeof goal, "blue key"); break;
    case ESCORT_GOAL_GOLD_KEY: str_copy(goal, sizeof goal, "yellow key"); break;
    case ESCORT_GOAL_RED_KEY: str_copy(goal, sizeof goal, "red key"); break;
    case ESCORT_GOAL_REACTOR: str_copy(goal, sizeof goal, "reactor"); break;
    case ESCORT_GOAL_EXIT: str_copy(goal, sizeof goal, "exit"); break;
    case ESCORT_GOAL_BOSS: str_copy(goal, sizeof goal, "boss"); break;
    default:
      if (is_marker_goal(next))
        std::snprintf(goal, sizeof goal, "marker %i", next - ESCORT_GOAL_MARKER_1 + 1);
      else
        goal[0] = 0;
  }
  char text[ESCORT_MENU_TEXT_SIZE];
  escort_menu_text(text, sizeof text, goal, Escort_messages_suppressed);
  escort_menu_draw(text);

  for (bool done = false; !done;) {
    const int key = key_wait_for_key();
    if (key == KEY_ESC || key == KEY_ENTER) {
      boxed_message_clear();
      // A range test works because the key codes run from 1 to 9 with 0 last.
      done = true;
    } else if (key >= KEY_1 && key <= KEY_0) {
      // Resetting both before the call makes a digit chosen here the ordinary command, never the
      // repeated press that selects a marker. The reset afterwards keeps the next press outside
      // the menu from counting as a repeat.
      Escort_marker_goal = Escort_last_key = -1;
      escort_goal_command(key);
      Escort_last_key = -1;
      done = true;
    } else if (key == KEY_T) {
      const bool suppress = !Escort_messages_suppressed;
      // Suppression is lifted first so that the confirmation can be shown, and the new state is
      // stored only afterwards.
      Escort_messages_suppressed = 0;
      escort_message("Messages %s.", suppress ? "suppressed" : "enabled");
      Escort_messages_suppressed = suppress ? 1 : 0;
      done = true;
    } else if (key == KEY_PRSCR) {
      screenshot_save(0);
    }
  }

  inputs_flush();
  palette_effects_clear();
  palette_effect_add(red, green, blue);
  game_time_resume();
  menu_sound_resume_stub(0);
}

// Edits a local copy, so cancelling the menu leaves both stored names and the player file as they
// were. The input length is one less than the buffer to leave room for the terminator.
void escort_rename() {
  char name[GUIDEBOT_NAME_SIZE];
  str_copy(name, sizeof name, Guidebot_name);
  menu_item item{};
  item.type = MENU_ITEM_INPUT;
  item.text = name;
  item.text_len = GUIDEBOT_NAME_SIZE - 1;
  if (menu_run(nullptr, "Enter Guide-bot name:", 1, &item, nullptr) == -1) return;
  name[GUIDEBOT_NAME_SIZE - 1] = 0;
  str_copy(Guidebot_name, sizeof Guidebot_name, name);
  str_copy(Guidebot_name_saved, sizeof Guidebot_name_saved, name);
  player_file_write();
}

// Makes the player the owner of the robot's missile. The signature goes with the object number so
// that a later reuse of that slot can be told from the original object.
void guidebot_weapon_set_parent(object* weapon) {
  weapon->ctype.laser_info.parent_type = OBJECT_TYPE_PLAYER;
  weapon->ctype.laser_info.parent_num = static_cast<int16_t>(Player_records[Player_num].objnum);
  weapon->ctype.laser_info.parent_signature = Local_player_object->signature;
}

// Needs a target under 100 units away, in line of sight and within 60 degrees of straight ahead:
// the dot product of two unit vectors must be at least one half. Returns 1 once it has tried to
// fire, even if no weapon object could be created, and the caller then starts the waiting time.
int guidebot_fire_mega(object* robot) {
  object* bot = guidebot();
  if (!bot) return 0;
  vector to_robot;
  const fix dist = vec_normalized_dir_quick(&to_robot, &robot->pos, &bot->pos);
  if (dist >= 100 * F1_0 || vec_dot(&to_robot, &bot->orient.forward) < F1_0 / 2 ||
      !objects_in_line_of_sight(bot, robot, 0))
    return 0;
  if (WEAPON_MEGA_MISSILE >= Num_weapon_types ||
      Weapon_info[WEAPON_MEGA_MISSILE].render_type == WEAPON_RENDER_NONE) {
    console_print(1, "Buddy can't fire mega (shareware)\n");
    escort_message("CLICK!");
    return 0;
  }
  ai_log("Buddy firing mega in frame %i\n", Frames_rendered);
  escort_message("GAHOOGA!");
  const int n = weapon_create_checked(&bot->orient.forward, &bot->pos, objnum_of(robot),
                                      WEAPON_MEGA_MISSILE, 1);
  if (n != -1) guidebot_weapon_set_parent(&Object_table[n]);
  return 1;
}

// Unlike the mega missile this has no facing test, only a range of 80 units and line of sight, so
// it can serve when the target is off to the side.
int guidebot_fire_smart(object* robot) {
  object* bot = guidebot();
  if (!bot) return 0;
  if (vec_distance_quick(&robot->pos, &bot->pos) >= 80 * F1_0 ||
      !objects_in_line_of_sight(bot, robot, 0))
    return 0;
  ai_log("Buddy firing smart missile in frame %i\n", Frames_rendered);
  escort_message("WHAMMO!");
  const int n = weapon_create_checked(&bot->orient.forward, &bot->pos, objnum_of(robot),
                                      WEAPON_SMART_MISSILE, 1);
  if (n != -1) guidebot_weapon_set_parent(&Object_table[n]);
  return 1;
}

void escort_fire_weapons() {
  if (!Escort_may_talk) return;
  // A time ahead of the clock, as after the clock restarts, would block firing until the clock
  // caught up.
  if (Guidebot_missile_time > GameTime) Guidebot_missile_time = 0;
  if (GameTime - Guidebot_missile_time < MISSILE_INTERVAL) return;
  // The first pass offers every robot to the mega missile and the second to the smart one, so a
  // mega shot at a later robot wins over a smart shot at an earlier one. The first success ends
  // the call, which limits it to one missile every 2 seconds.
  for (int pass = 0; pass < 2; pass++)
    for (int i = 0; i <= Highest_object_index; i++) {
      object& o = Object_table[i];
      if (o.type != OBJECT_TYPE_ROBOT || is_guide_type(o)) continue;
      if (pass == 0 ? guidebot_fire_mega(&o) : guidebot_fire_smart(&o)) {
        Guidebot_missile_time = GameTime;
        return;
      }
    }
}

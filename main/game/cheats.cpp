/*
 * Turns typed keys into cheat effects on the local player, the level's objects and a few global
 * switches. Each key enters a rolling text; its last eight characters are scrambled and looked up
 * in a table whose codes were scrambled the same way at compile time. The kind found selects the
 * effect: the penalty and the display cheats run in every game, the others stop in multiplayer.
 * Effects that cost the score go through one shared note. Homing and the render switch overwrite
 * data owned elsewhere, so they save the old values first and the reset depends on those copies.
 */
#include "main/game/cheats.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "main/ai/ai.h"
#include "main/ai/aifire.h"
#include "main/ai/escort.h"
#include "main/assets/gamedata.h"
#include "main/assets/text.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/levelstart.h"
#include "main/game/mission.h"
#include "main/game/player.h"
#include "main/game/playerfile.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/menus/menu.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "main/render/cockpit.h"
#include "main/render/gauges.h"
#include "main/render/hud.h"
#include "main/render/render.h"
#include "main/weapons/powerup.h"
#include "main/weapons/reactor.h"
#include "main/weapons/select.h"
#include "platform/digi.h"
#include "platform/key.h"
#include "support/console.h"

int Cheats_used;
uint8_t Cheat_monster_mode;
int Cheat_status_picture = 0;
uint8_t Cheat_robots_fight_robots;
uint8_t Cheat_bouncing_weapons;
int32_t Cheat_rapid_fire;
uint8_t Cheat_render_switch_on;
uint8_t Cheat_render_switch_saved;
uint8_t Cheat_homing_weapons;
// Meaningful only while Cheat_homing_weapons is set; before that it holds zeros, which must not be
// copied back into Weapon_info.
uint8_t Cheat_saved_homing_flags[CHEAT_HOMING_RECORDS];
// The filler gives the text its full length from the first key on, so offsets counted back from
// its end always land inside the string.
char Cheat_typed_keys[CHEAT_TYPED_KEYS + 1] = "AAAAAAAAAAAAAAA";

namespace {

constexpr int SOUND_CHEATER = 200;
// Keeps every scrambled character printable: '!' .. '~'.
constexpr int SCRAMBLE_MODULUS = 94;
constexpr int SCRAMBLE_OFFSET = 33;
constexpr fix MAX_SHIELDS = 200 * F1_0;

using scrambled = std::array<char, CHEAT_CODE_LENGTH + 1>;

// Every output position mixes in all the input characters, so one changed letter can alter the
// whole result. "AB" gives "CB": position 0 goes 0, 33, then (66^65^33) % 94 + 33 = 67, and
// position 1 ends at 33 + 33 = 66. Text past eight characters is ignored, and the
// value-initialised array leaves a terminator after the last character written.
constexpr scrambled scramble(std::string_view s) {
  scrambled out{};
  const int n = static_cast<int>(std::min<std::size_t>(s.size(), CHEAT_CODE_LENGTH));
  for (int i = 0; i < n; ++i) {
    int v = 0;
    for (int j = 0; j < n; ++j) {
      // The unsigned casts keep the operands non-negative; a negative char would make the
      // remainder negative and push the result below the printable range.
      const int a = static_cast<unsigned char>(s[j]),
                b = static_cast<unsigned char>(s[i % (j + 1)]);
      v = ((a ^ b ^ v) % SCRAMBLE_MODULUS) + SCRAMBLE_OFFSET;
    }
    out[i] = static_cast<char>(v);
  }
  return out;
}

struct cheat_code {
  scrambled code;
  cheat_kind kind;
};

// The codes; only their scrambled forms are in the program.
constexpr cheat_code Cheat_codes[] = {
    {scramble("lameduck"), CHEAT_PENALTY},          {scramble("cheapguy"), CHEAT_PENALTY},
    {scramble("handouts"), CHEAT_PENALTY},          {scramble("freebies"), CHEAT_PENALTY},
    {scramble("weakling"), CHEAT_PENALTY},          {scramble("noskills"), CHEAT_PENALTY},
    {scramble("sillyone"), CHEAT_PENALTY},          {scramble("cheatsey"), CHEAT_PENALTY},
    {scramble("orvohead"), CHEAT_STATUS_PICTURE},   {scramble("skywards"), CHEAT_RENDER_SWITCH},
    {scramble("fpscount"), CHEAT_FRAME_RATE},       {scramble("buddybot"), CHEAT_ANOTHER_GUIDE_BOT},
    {scramble("madbuddy"), CHEAT_ANGRY_GUIDE_BOT},  {scramble("monsters"), CHEAT_MONSTER_MODE},
    {scramble("bouncers"), CHEAT_BOUNCING_WEAPONS}, {scramble("warpzone"), CHEAT_LEVEL_WARP},
    {scramble("arsenals"), CHEAT_ALL_WEAPONS},      {scramble("keychain"), CHEAT_ALL_KEYS},
    {scramble("ironhide"), CHEAT_INVULNERABILITY},  {scramble("gadgetry"), CHEAT_ACCESSORIES},
    {scramble("mapmaker"), CHEAT_FULL_MAP},         {scramble("homingin"), CHEAT_HOMING_WEAPONS},
    {scramble("scrapall"), CHEAT_KILL_ROBOTS},      {scramble("finished"), CHEAT_LEVEL_DONE},
    {scramble("rabidbot"), CHEAT_ROBOTS_FIGHT},     {scramble("holdfire"), CHEAT_ROBOT_FIRING},
    {scramble("rapidgun"), CHEAT_RAPID_FIRE},
};

// Scrambling can map different words to the same text, and cheat_code_kind stops at the first
// match, so a colliding code would silently lose its effect. Checking at compile time makes a
// newly added code fail the build instead.
constexpr bool codes_distinct() {
  for (std::size_t i = 0; i < std::size(Cheat_codes); ++i)
    for (std::size_t j = i + 1; j < std::size(Cheat_codes); ++j)
      if (Cheat_codes[i].code == Cheat_codes[j].code) return false;
  return true;
}
static_assert(codes_distinct(), "two cheat codes scramble alike");

player& local() { return Player_records[Player_num]; }

bool multiplayer() { return (Game_mode_flags & GAME_MODE_MULTI) != 0; }

// A game text that names one thing ("Your %s is already full!") with the
// name put in its first "%s"; the rest of the text is shown as it is.
void hud_text_with_name(const char* text, const char* name) {
  // The pieces are passed as arguments with explicit lengths, so the game text itself is never
  // used as a format string. "Your %s is already full!" splits at 5 into "Your " and " is already
  // full!". Null text is treated as empty.
  std::string_view t = text ? text : "";
  const std::size_t at = t.find("%s");
  std::string_view before = t.substr(0, at == std::string_view::npos ? t.size() : at);
  std::string_view after = at == std::string_view::npos ? "" : t.substr(at + 2);
  if (at == std::string_view::npos) name = "";
  hud_message_add("%.*s%s%.*s", static_cast<int>(before.size()), before.data(), name,
                  static_cast<int>(after.size()), after.data());
}

void shields_cheat() {
  player& p = local();
  // Leaving here comes before cheats_used_note, so typing the word with full shields costs no
  // score.
  if (p.shields >= MAX_SHIELDS) {
    hud_text_with_name(Game_text[TXT_ALREADY_FULL], Game_text[TXT_SHIELD]);
    return;
  }
  const int skill = std::clamp(Skill_level, 0, 4);
  // Lower skill gives more: 27 units at skill 0, then 15, 12, 9 and 6 for skills 1 to 4. The sum
  // is capped, so 195 at skill 0 becomes 200, not 222.
  p.shields = std::min(p.shields + (skill == 0 ? 27 * F1_0 : (6 - skill) * 3 * F1_0), MAX_SHIELDS);
  powerup_pickup_notice(0, 0, 15, 0, "%s %s %d", Game_text[TXT_SHIELD], Game_text[TXT_NOW_AT],
                        f2i(p.shields + F1_0 / 2));
  cheats_used_note();
}

void level_warp_cheat() {
  char answer[11] = "";
  menu_item item = {};
  item.type = MENU_ITEM_INPUT;
  // One less than the size of answer, leaving room for the terminator.
  item.text_len = 10;
  item.text = answer;
  // Neither cancelling nor an answer that cheat_warp_level turns into 0 has any effect or costs
  // the score.
  if (menu_run(nullptr, Game_text[TXT_WARP_TO_WHICH_LEVEL], 1, &item, nullptr) < 0) return;
  if (const int level = cheat_warp_level(answer)) {
    level_start_new(level, 0);
    cheats_used_note();
  }
}

void all_weapons_cheat() {
  player& p = local();
  hud_message_add("%s", Game_text[TXT_CHEAT_ALL_WEAPONS]);
  cheats_used_note();
  // With older data, primary bits 4, 5, 8 and 9 and secondary bits 4, 8 and 9 stay clear in the
  // masks; with newer data only primary bit 5 does.
  const bool full_set = Piggy_ham_version >= 3;
  p.primary_weapon_flags = full_set ? 0xFFDF : 0xFCCF;
  p.secondary_weapon_flags = full_set ? 0xFFFF : 0xFCEF;
  for (int i = 0; i < WEAPON_SLOTS; ++i) {
    p.primary_ammo[i] = static_cast<uint16_t>(Primary_slot_max_ammo[i]);
    p.secondary_ammo[i] = Secondary_slot_max_ammo[i];
  }
  // The loop filled every slot, so the secondaries withheld by the mask must be emptied
  // afterwards. The override for slot 2 below has to follow the loop for the same reason.
  if (!full_set) p.secondary_ammo[4] = p.secondary_ammo[8] = p.secondary_ammo[9] = 0;
  if (Game_mode_flags & GAME_MODE_GLOWING_PLAYERS) p.secondary_ammo[2] = 12;
  if (Demo_state == DEMO_STATE_RECORDING) demo_record_laser_level(p.laser_level, 3);
  p.energy = MAX_SHIELDS;
  p.laser_level = 5;
  p.flags |= PLAYER_FLAG_QUAD_LASERS;
  gauges_invalidate_primary_box();
}

// Both directions cost the score. The order of message and renaming matters: turning it on
// announces the old name before it is overwritten, turning it off restores the name first and then
// announces it.
void angry_guide_bot_cheat() {
  cheats_used_note();
  Cheat_angry_guidebot = !Cheat_angry_guidebot;
  if (Cheat_angry_guidebot) {
    hud_message_add("%s gets angry!", Guidebot_name);
    std::snprintf(Guidebot_name, sizeof Guidebot_name, "%s", "Daveved");
  } else {
    std::snprintf(Guidebot_name, sizeof Guidebot_name, "%s", Guidebot_name_saved);
    hud_message_add("%s calms down", Guidebot_name);
  }
}

// Runs the single-player cheats. Some toggles, such as monster mode and invulnerability, cost the
// score in both directions; robots fighting, robot firing and rapid fire cost it only when the
// cheat is switched on, not when normal play returns.
void effect(cheat_kind kind) {
  player& p = local();
  switch (kind) {
    case CHEAT_ANOTHER_GUIDE_BOT:
      cheats_used_note();
      hud_message_add("What's this? Another buddy bot!");
      create_companion_robot();
      break;
    case CHEAT_ANGRY_GUIDE_BOT: angry_guide_bot_cheat(); break;
    case CHEAT_MONSTER_MODE:
      Cheat_monster_mode = !Cheat_monster_mode;
      cheats_used_note();
      hud_message_add(Cheat_monster_mode ? "Oh no, there goes Tokyo!"
                                         : "What have you done, I'm shrinking!!");
      break;
    case CHEAT_BOUNCING_WEAPONS:
      cheats_used_note();
      hud_message_add("Bouncing weapons!");
      Cheat_bouncing_weapons = 1;
      break;
    case CHEAT_LEVEL_WARP: level_warp_cheat(); break;
    case CHEAT_ALL_WEAPONS: all_weapons_cheat(); break;
    case CHEAT_ALL_KEYS:
      cheats_used_note();
      hud_message_add("%s", Game_text[TXT_CHEAT_ALL_KEYS]);
      p.flags |= PLAYER_FLAG_ALL_KEYS;
      break;
    case CHEAT_INVULNERABILITY:
      cheats_used_note();
      p.flags ^= PLAYER_FLAG_INVULNERABLE;
      hud_message_add("%s %s!", Game_text[TXT_INVULNERABILITY],
                      Game_text[(p.flags & PLAYER_FLAG_INVULNERABLE) ? TXT_ON : TXT_OFF]);
      p.invulnerable_time = GameTime + 1000 * F1_0;
      break;
    case CHEAT_ACCESSORIES:
      cheats_used_note();
      p.flags |= PLAYER_FLAG_AMMO_RACK | PLAYER_FLAG_CONVERTER | PLAYER_FLAG_AFTERBURNER |
                 PLAYER_FLAG_HEADLIGHT;
      hud_message_add("Accessories!!");
      break;
    case CHEAT_FULL_MAP:
      cheats_used_note();
      p.flags |= PLAYER_FLAG_MAP_ALL;
      hud_message_add("Full Map!!");
      break;
    case CHEAT_HOMING_WEAPONS:
      // A second pass would save the flags already forced to 1 over the original ones, and
      // cheats_reset could no longer restore them. The cheat therefore cannot be toggled off by
      // typing it again.
      if (Cheat_homing_weapons) break;
      cheats_used_note();
      Cheat_homing_weapons = 1;
      for (int i = 0; i < CHEAT_HOMING_RECORDS; ++i) {
        Cheat_saved_homing_flags[i] = Weapon_info[i].homing;
        Weapon_info[i].homing = 1;
      }
      hud_message_add("Homing weapons!");
      break;
    case CHEAT_KILL_ROBOTS:
      cheats_used_note();
      robots_kill_all();
      break;
    case CHEAT_LEVEL_DONE:
      cheats_used_note();
      cheat_level_done();
      break;
    case CHEAT_ROBOTS_FIGHT:
      Cheat_robots_fight_robots = !Cheat_robots_fight_robots;
      if (Cheat_robots_fight_robots) {
        hud_message_add("Rabid robots!");
        cheats_used_note();
      } else {
        hud_message_add("Kill the player!");
      }
      break;
    case CHEAT_ROBOT_FIRING:
      Robots_may_fire = !Robots_may_fire;
      if (!Robots_may_fire) {
        hud_message_add("Robot firing OFF!");
        cheats_used_note();
      } else {
        hud_message_add("Robot firing ON!");
      }
      break;
    case CHEAT_RAPID_FIRE:
      Cheat_rapid_fire = Cheat_rapid_fire ? 0 : CHEAT_RAPID_FIRE_ON;
      if (Cheat_rapid_fire) {
        cheats_used_note();
        hud_message_add("Rapid fire ON!");
      } else {
        hud_message_add("Rapid fire OFF!");
      }
      break;
    default: break;
  }
}

// The cheats that work in every game.
bool any_game_effect(cheat_kind kind) {
  switch (kind) {
    case CHEAT_STATUS_PICTURE:
      // Flipped before the bitmap is loaded and the border filled, so both run with the new
      // setting.
      Cheat_status_picture = !Cheat_status_picture;
      background_bitmap_load();
      game_window_border_fill();
      hud_message_add(Cheat_status_picture ? "Hi Orvo!!" : "Bye Orvo!!");
      return true;
    case CHEAT_RENDER_SWITCH:
      Cheat_render_switch_on = !Cheat_render_switch_on;
      if (Cheat_render_switch_on) {
        // Saved only when switching on, while the mode is still the original. A negative mode
        // survives the trip through uint8_t because reading it back casts to int8_t: -1 is kept as
        // 255 and returns as -1.
        Cheat_render_switch_saved = static_cast<uint8_t>(Render_override_mode);
        Render_override_mode = 1;
        hud_message_add("Going up!");
      } else {
        Render_override_mode = static_cast<int8_t>(Cheat_render_switch_saved);
        hud_message_add("Coming down...");
      }
      return true;
    case CHEAT_FRAME_RATE: r_framerate.value = r_framerate.value != 0 ? 0.0f : 1.0f; return true;
    default: return false;
  }
}

}  // namespace

// The result stays valid only until the next call, which overwrites the same buffer. Null text
// gives an empty string.
const char* cheat_text_scramble(const char* text) {
  static scrambled out;
  out = scramble(text ? std::string_view(text) : std::string_view());
  return out.data();
}

// CHEAT_PENALTY is 0, so callers must test for a negative result rather than for zero to detect
// "no code".
int cheat_code_kind(const char* s) {
  for (const cheat_code& c : Cheat_codes)
    if (std::strcmp(c.code.data(), s) == 0) return c.kind;
  return -1;
}

void cheats_used_note() {
  sound_play(SOUND_CHEATER, F1_0);
  Cheats_used = 1;
  local().score = 0;
}

// Drops the oldest character, appends the new one and checks only the tail, so a word takes effect
// on the key that completes it, whatever was typed before. The next key shifts the tail on, so
// nothing has to be cleared after a match.
void cheat_keys(int key) {
  std::memmove(Cheat_typed_keys, Cheat_typed_keys + 1, CHEAT_TYPED_KEYS - 1);
  Cheat_typed_keys[CHEAT_TYPED_KEYS - 1] = static_cast<char>(key_to_ascii(key));
  // Starts at 15 - 8 = 7, which leaves exactly the last eight characters.
  const char* s = cheat_text_scramble(Cheat_typed_keys + CHEAT_TYPED_KEYS - CHEAT_CODE_LENGTH);
  const int kind = cheat_code_kind(s);

  // Stands before the multiplayer test, so these codes punish in every game; shields and energy
  // both drop to one unit.
  if (kind == CHEAT_PENALTY) {
    player& p = local();
    cheats_used_note();
    p.shields = p.energy = F1_0;
    hud_message_add("Take that...cheater!");
  }
  // Must precede the multiplayer test, or the display cheats would stop working there.
  if (kind >= 0 && any_game_effect(static_cast<cheat_kind>(kind))) return;
  if (multiplayer()) return;
  const std::size_t word = std::strlen(CHEAT_SHIELDS_WORD);
  // This word is seven letters, too short for the eight-character table, so it is compared
  // unscrambled with the text from offset 8.
  if (std::strcmp(Cheat_typed_keys + CHEAT_TYPED_KEYS - word, CHEAT_SHIELDS_WORD) == 0)
    shields_cheat();
  if (kind > CHEAT_PENALTY) effect(static_cast<cheat_kind>(kind));
}

// Accepts what strtol does, including leading blanks and a sign, then allows only trailing blanks:
// " 7 " gives 7, while "7a", "-1" and an empty answer give 0. Zero can mean failure because levels
// count from 1.
int cheat_warp_level(const char* text) {
  if (!text) return 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (end == text) return 0;
  while (*end == ' ') ++end;
  if (*end) return 0;
  return n >= 1 && n <= Mission_last_level ? static_cast<int>(n) : 0;
}

void robots_kill_all() {
  int count = 0;
  for (int i = 0; i <= Highest_object_index; ++i) {
    object& o = Object_table[i];
    // The type is tested first because id is used as an index into Robot_info only for robots.
    if (o.type != OBJECT_TYPE_ROBOT) continue;
    const robot_info& r = Robot_info[o.id];
    if (r.boss_flag || r.companion) continue;
    // Robots are only marked here, not removed, so the object table keeps its layout during the
    // loop.
    o.flags |= OBJECT_FLAG_EXPLODING | OBJECT_FLAG_SHOULD_DIE;
    ++count;
  }
  // A guide-bot is reached only when the first pass found nothing else to mark, and is then
  // included in the final count. With only bosses left, the message reports 0.
  if (count == 0) {
    for (int i = 0; i <= Highest_object_index; ++i) {
      object& o = Object_table[i];
      if (o.type != OBJECT_TYPE_ROBOT || !Robot_info[o.id].companion) continue;
      o.flags |= OBJECT_FLAG_EXPLODING | OBJECT_FLAG_SHOULD_DIE;
      hud_message_add("Toasted the Buddy! *sniff*");
      ++count;
    }
  }
  hud_message_add("%i robots toasted!", count);
}

void cheat_level_done() {
  hud_message_add("Killing, awarding, etc.!");
  for (int i = 0; i <= Highest_object_index; ++i) {
    object& o = Object_table[i];
    // Unlike robots_kill_all, this spares neither bosses nor guide-bots.
    if (o.type == OBJECT_TYPE_ROBOT)
      o.flags |= OBJECT_FLAG_EXPLODING | OBJECT_FLAG_SHOULD_DIE;
    else if (o.type == OBJECT_TYPE_POWERUP)
      powerup_pick_up(&o);
  }
  reactor_destroyed(nullptr);
  for (int i = 0; i < Num_walls; ++i) {
    const wall& w = Wall_table[i];
    // A wall without a valid trigger must be rejected before Trigger_table is indexed; the
    // short-circuit order ensures that.
    if (w.trigger < 0 || w.trigger >= Num_triggers ||
        Trigger_table[w.trigger].type != TRIGGER_TYPE_EXIT)
      continue;
    // Only the first exit wall counts: if its segment number is out of range, the search ends and
    // the ship stays where it is.
    if (w.segnum < 0 || w.segnum >= Num_segments) break;
    segment_center_point(&Local_player_object->pos, &Segment_table[w.segnum]);
    // Moving the position alone would leave the ship listed in its old segment, so it is relinked
    // to match.
    object_relink(object_number(Local_player_object), w.segnum);
    break;
  }
}

void cheats_reset() {
  // The saved flags are copied back only if the cheat was on; otherwise the zeros in the array
  // would strip homing from weapons that have it by default. This must happen before the switch is
  // cleared below.
  if (Cheat_homing_weapons)
    for (int i = 0; i < CHEAT_HOMING_RECORDS; ++i)
      Weapon_info[i].homing = Cheat_saved_homing_flags[i];
  // Guarded likewise, since the saved mode means nothing unless the switch is on.
  if (Cheat_render_switch_on) {
    Cheat_render_switch_on = 0;
    Render_override_mode = static_cast<int8_t>(Cheat_render_switch_saved);
  }
  Cheat_angry_guidebot = 0;
  Cheat_bouncing_weapons = 0;
  Cheat_homing_weapons = 0;
  robot_firing_override_off();
  Cheat_rapid_fire = 0;
  Cheat_monster_mode = 0;
  Cheat_robots_fight_robots = 0;
  Robots_may_fire = 1;
}

void cheats_reset_all() {
  cheats_reset();
  Cheats_used = 0;
}

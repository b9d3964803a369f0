// The kit's game content, a table per kind. Sound numbers are the game's
// (sounds.cpp maps them to samples); clips are indices into Clips.
#include "gamedata_tables.h"

#include <array>

#include "kit.h"

namespace kit {

// Wall textures: bitmap, flags (1 volatile, 2 water, 4 force field), light,
// damage per second, effect clip, texture when destroyed, slide u, slide v.
const std::vector<TextureDef> Textures = [] {
  std::vector<TextureDef> t = {
      /* 0 */ {"metl01", 0, 0, 0, -1, -1, 0, 0},
      /* 1 */ {"metl02", 0, 0, 0, -1, -1, 0, 0},
      /* 2 */ {"metl03", 0, 0, 0, -1, -1, 0, 0},
      /* 3 */ {"metl04", 0, 0, 0, -1, -1, 0, 0},
      /* 4 */ {"rock01", 0, 0, 0, -1, -1, 0, 0},
      /* 5 */ {"rock02", 0, 0, 0, -1, -1, 0, 0},
      /* 6 */ {"rock03", 0, 0, 0, -1, -1, 0, 0},
      /* 7 */ {"floor01", 0, 0, 0, -1, -1, 0, 0},
      /* 8 */ {"ceil01", 0, 0, 0, -1, -1, 0, 0},
      /* 9 */ {"grate01", 0, 0, 0, -1, -1, 0, 0},
      /* 10 */ {"light01", 0, 0.75, 0, -1, 12, 0, 0},
      /* 11 */ {"light02", 0, 0.5, 0, -1, 50, 0, 0},
      /* 12 */ {"lightd", 0, 0, 0, -1, -1, 0, 0},
      /* 13 */ {"door01#0", 0, 0, 0, -1, -1, 0, 0},
      /* 14 */ {"door01#1", 0, 0, 0, -1, -1, 0, 0},
      /* 15 */ {"door01#2", 0, 0, 0, -1, -1, 0, 0},
      /* 16 */ {"door01#3", 0, 0, 0, -1, -1, 0, 0},
      /* 17 */ {"door01#4", 0, 0, 0, -1, -1, 0, 0},
      /* 18 */ {"door02#0", 0, 0, 0, -1, -1, 0, 0},
      /* 19 */ {"door02#1", 0, 0, 0, -1, -1, 0, 0},
      /* 20 */ {"door02#2", 0, 0, 0, -1, -1, 0, 0},
      /* 21 */ {"door02#3", 0, 0, 0, -1, -1, 0, 0},
      /* 22 */ {"door02#4", 0, 0, 0, -1, -1, 0, 0},
      /* 23 */ {"doorb#0", 0, 0, 0, -1, -1, 0, 0},
      /* 24 */ {"doorb#1", 0, 0, 0, -1, -1, 0, 0},
      /* 25 */ {"doorb#2", 0, 0, 0, -1, -1, 0, 0},
      /* 26 */ {"doorb#3", 0, 0, 0, -1, -1, 0, 0},
      /* 27 */ {"doorb#4", 0, 0, 0, -1, -1, 0, 0},
      /* 28 */ {"doorr#0", 0, 0, 0, -1, -1, 0, 0},
      /* 29 */ {"doorr#1", 0, 0, 0, -1, -1, 0, 0},
      /* 30 */ {"doorr#2", 0, 0, 0, -1, -1, 0, 0},
      /* 31 */ {"doorr#3", 0, 0, 0, -1, -1, 0, 0},
      /* 32 */ {"doorr#4", 0, 0, 0, -1, -1, 0, 0},
      /* 33 */ {"doory#0", 0, 0, 0, -1, -1, 0, 0},
      /* 34 */ {"doory#1", 0, 0, 0, -1, -1, 0, 0},
      /* 35 */ {"doory#2", 0, 0, 0, -1, -1, 0, 0},
      /* 36 */ {"doory#3", 0, 0, 0, -1, -1, 0, 0},
      /* 37 */ {"doory#4", 0, 0, 0, -1, -1, 0, 0},
      /* 38 */ {"ffield#0", 4, 0.5, 0, 0, -1, 0, 0},
      /* 39 */ {"lava#0", 1, 0.75, 8.0, 1, -1, 32, 16},
      /* 40 */ {"water#0", 2, 0.1, 0, 2, -1, -24, 8},
      /* 41 */ {"screen#0", 0, 0.25, 0, 3, 42, 0, 0},
      /* 42 */ {"screenx", 0, 0, 0, -1, -1, 0, 0},
      /* 43 */ {"glass", 0, 0, 0, -1, 44, 0, 0},
      /* 44 */ {"glassx", 0, 0, 0, -1, -1, 0, 0},
      /* 45 */ {"gratex", 0, 0, 0, -1, -1, 0, 0},
      /* 46 */ {"alert#0", 0, 0.5, 0, 4, -1, 0, 0},
      /* 47 */ {"alarm#0", 0, 0.5, 0, 5, -1, 0, 0},
      /* 48 */ {"screenb#0", 0, 0.25, 0, 6, -1, 0, 0},
      /* 49 */ {"switch#0", 0, 0, 0, 7, -1, 0, 0},
      /* 50 */ {"lampd", 0, 0, 0, -1, -1, 0, 0},
  };
  // Textures 51 to 147 stand for the first game's: a first-generation level's
  // numbers are converted to these. The four that the kit's
  // first-generation level shows from the first game's archive have
  // pictures of their own (the archive loader replaces those pictures);
  // the others repeat the plain plates.
  const std::pair<int, const char*> own[] = {
      {140, "fgwall"}, {143, "fgfloor"}, {144, "fgceil"}, {145, "fgpanel"}};
  const char* plates[] = {"metl01", "metl02", "metl03",  "metl04", "rock01",
                          "rock02", "rock03", "floor01", "ceil01"};
  for (int n = static_cast<int>(t.size()); n <= 147; n++) {
    const char* bitmap = plates[n % 9];
    for (const auto& [number, name] : own)
      if (n == number) bitmap = name;
    t.push_back({bitmap, 0, 0, 0, -1, -1, 0, 0});
  }
  // 148: a wall switch thrown (its lever down), which a shot switch shows.
  t.push_back({"switch#1", 0, 0, 0, -1, -1, 0, 0});
  return t;
}();

// Video clips: frames (name of an animation), frame count, play time, flags
// (1 drawn as a rod), sound, light. The game names clips 1 (a ship hit), 2,
// 3 (an overlay blown up), 5 (a shot in lava), 10, 61, 62, 84, 95 and 99.
const std::vector<ClipDef> Clips = [] {
  std::vector<ClipDef> c = {
      /* 0 small explosion */ {"exp01", 8, 0.6, 0, 11, 0.5},
      /* 1 muzzle flash */ {"flash", 4, 0.2, 0, -1, 0.5},
      /* 2 explosion */ {"exp02", 8, 0.9, 0, 11, 0.75},
      /* 3 big explosion */ {"exp02", 8, 1.4, 0, 31, 1.0},
      /* 4 ship explosion */ {"exp02", 8, 1.6, 0, 31, 1.0},
      /* 5 spark */ {"spark", 4, 0.3, 0, -1, 0.25},
      /* 6 plasma */ {"plasma", 4, 0.4, 0, -1, 0.5},
      /* 7 charge */ {"fusion", 4, 0.4, 0, -1, 0.75},
      /* 8 blue explosion */ {"exp03", 6, 0.7, 0, 11, 0.5},
      /* 9 hostage, a rod */ {"hostage", 4, 1.0, 1, -1, 0},
      /* 10 warp (a boss gates in a robot, teleports) */ {"warp", 6, 1.0, 0, 58, 0.5},
      /* 11.. powerups, in the order of the powerup sprites */
      {"pwlife", 4, 1.2, 0, -1, 0.25},
      {"pwnrg", 4, 1.2, 0, -1, 0.25},
      {"pwshld", 4, 1.2, 0, -1, 0.25},
      {"pwlasr", 4, 1.2, 0, -1, 0.25},
      {"keyblue", 4, 1.2, 0, -1, 0.25},
      {"keyred", 4, 1.2, 0, -1, 0.25},
      {"keygold", 4, 1.2, 0, -1, 0.25},
      {"pwmsl1", 4, 1.2, 0, -1, 0.25},
      {"pwmsl4", 4, 1.2, 0, -1, 0.25},
      {"pwquad", 4, 1.2, 0, -1, 0.25},
      {"pwvulc", 4, 1.2, 0, -1, 0.25},
      {"pwsctr", 4, 1.2, 0, -1, 0.25},
      {"pwplas", 4, 1.2, 0, -1, 0.25},
      {"pwchrg", 4, 1.2, 0, -1, 0.25},
      {"pwprox", 4, 1.2, 0, -1, 0.25},
      {"pwhmng", 4, 1.2, 0, -1, 0.25},
      {"pwsmrt", 4, 1.2, 0, -1, 0.25},
      {"pwmega", 4, 1.2, 0, -1, 0.25},
      {"pwammo", 4, 1.2, 0, -1, 0.25},
      {"pwcloak", 4, 1.2, 0, -1, 0.25},
      {"pwinvul", 4, 1.2, 0, -1, 0.25},
      {"pwall", 4, 1.2, 0, -1, 0.25},
      {"pwrail", 4, 1.2, 0, -1, 0.25},
      {"pwhelx", 4, 1.2, 0, -1, 0.25},
      {"pwembr", 4, 1.2, 0, -1, 0.25},
      {"pwomga", 4, 1.2, 0, -1, 0.25},
      {"pwslas", 4, 1.2, 0, -1, 0.25},
      {"pwmap", 4, 1.2, 0, -1, 0.25},
      {"pwconv", 4, 1.2, 0, -1, 0.25},
      {"pwrack", 4, 1.2, 0, -1, 0.25},
      {"pwburn", 4, 1.2, 0, -1, 0.25},
      {"pwhead", 4, 1.2, 0, -1, 0.25},
      {"pwflsh", 4, 1.2, 0, -1, 0.25},
      {"pwguid", 4, 1.2, 0, -1, 0.25},
      {"pwsmin", 4, 1.2, 0, -1, 0.25},
      {"pwmerc", 4, 1.2, 0, -1, 0.25},
      {"pwshkr", 4, 1.2, 0, -1, 0.25},
      /* 48 robot death, small */ {"exp01", 8, 0.8, 0, 31, 0.5},
      /* 49 reactor explosion */ {"exp02", 8, 2.0, 0, 31, 1.0},
      /* 50 mine explosion */ {"exp03", 6, 0.9, 0, 11, 0.75},
      /* 51 flare sparks */ {"spark", 4, 0.5, 0, -1, 0.5},
      /* 52 mega explosion */ {"exp02", 8, 1.8, 0, 31, 1.0},
      /* 53 smart blob */ {"exp03", 6, 0.5, 0, -1, 0.5},
      /* 54 wall blast */ {"exp02", 8, 1.2, 0, 31, 0.75},
      /* 55 vulcan hit */ {"spark", 4, 0.2, 0, -1, 0.1},
      /* 56 laser hit */ {"exp01", 8, 0.4, 0, -1, 0.25},
      /* 57 plasma hit */ {"exp03", 6, 0.5, 0, -1, 0.5},
      /* 58 robot shot hit */ {"exp01", 8, 0.5, 0, -1, 0.25},
      /* 59 debris smoke */ {"exp03", 6, 1.0, 0, -1, 0},
      /* 60 monitor blast */ {"exp01", 8, 0.7, 0, 11, 0.5},
      /* 61 ship materialises */ {"warp", 6, 1.2, 0, 59, 0.5},
      /* 62 powerup vanishes */ {"exp03", 6, 0.6, 0, 57, 0.25},
  };
  // 63..94 spare blasts that no table names but 84, an energy shot fizzling
  // in water; then 95 the trail blob of the afterburner and of missiles.
  while (c.size() < 95) c.push_back({"exp01", 8, 0.6, 0, -1, 0.25});
  c[84] = {"spark", 4, 0.4, 0, -1, 0.1};
  c.push_back({"exp03", 6, 0.5, 0, -1, 0.1});
  // 96..98 spare, 99 the monitor static a cockpit window plays once when
  // its view ends.
  while (c.size() < 99) c.push_back({"exp01", 8, 0.6, 0, -1, 0.25});
  c.push_back({"static", 4, 0.5, 0, -1, 0});
  return c;
}();
constexpr int CLIP_POWERUP = 11;

// Effect clips (animated wall textures): frames, count, play time, wall
// texture animated, object bitmap animated, flags, critical clip, bitmap when
// destroyed, clip and effect when destroyed, explosion size, sound.
const std::vector<EffectDef> Effects = {
    /* 0 */ {"ffield", 4, 0.5, 38, -1, 0, -1, nullptr, -1, -1, 0, 42},
    /* 1 */ {"lava", 4, 2.0, 39, -1, 0, -1, nullptr, -1, -1, 0, 222},
    /* 2 */ {"water", 4, 2.0, 40, -1, 0, -1, nullptr, -1, -1, 0, 223},
    // A monitor: shot, it breaks through clip 6 once and is left broken.
    /* 3 */ {"screen", 4, 1.0, 41, -1, 0, -1, "screenx", 60, 6, 20.0, -1},
    // A status light that turns to the alarm of clip 5 once the reactor blows.
    /* 4 */ {"alert", 4, 1.0, 46, -1, 0, 5, nullptr, -1, -1, 0, -1},
    /* 5 critical */ {"alarm", 4, 0.5, 47, -1, 1, -1, nullptr, -1, -1, 0, -1},
    /* 6 one-shot */ {"screenb", 4, 0.8, 48, -1, 0, -1, "screenx", -1, -1, 0, -1},
    // A switch plate: its clip stands still on its first frame; a shot
    // throws it (texture 148), which is what sets off its trigger.
    /* 7 stopped */ {"switch", 2, 0.0, 49, -1, 4, -1, "switch#1", -1, -1, 0, -1},
};

// Door and wall animations: frames (animation name, 5 frames each as wall
// textures), play time, open and close sounds, flags (1 explodes, 4 base
// texture, 8 hidden), file name.
const std::vector<DoorDef> Doors = {
    /* 0 */ {"door01", 1.0, 47, 48, 0, "door01.bbm"},
    /* 1 */ {"door02", 1.0, 47, 48, 0, "door02.bbm"},
    /* 2 */ {"doorb", 1.0, 47, 48, 0, "doorb.bbm"},
    /* 3 */ {"doorr", 1.0, 47, 48, 0, "doorr.bbm"},
    /* 4 */ {"doory", 1.0, 47, 48, 0, "doory.bbm"},
    /* 5 blastable grate */ {"grate", 0.5, -1, -1, 1, "grate01.bbm"},
};

// Weapons by id. render: 1 blob (look = bitmap), 2 model (look = model), 3
// clip (look = clip number). Strength and speed are those of the middle
// skill level; the writer spreads them over the five levels.
#define W(...) \
  WeaponDef { __VA_ARGS__ }
const std::vector<WeaponDef> Weapons = {
    //  id what             rnd look       flash hitO hitW fire hitOs hitWs shots ammo mat bnc hom
    //  des per child fl  energy reload strength speed mass drag thrust light life blast size pic
    W(0, "laser 1", 1, "laser1", 1, 56, 56, 60, 35, 30, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0.5, 0.25, 10,
      120, 1, 0, 0, 0.5, 3, 0, 1.0, 0),
    W(1, "laser 2", 1, "laser2", 1, 56, 56, 60, 35, 30, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0.5, 0.25, 12,
      125, 1, 0, 0, 0.5, 3, 0, 1.0, 0),
    W(2, "laser 3", 1, "laser3", 1, 56, 56, 60, 35, 30, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0.5, 0.25, 14,
      130, 1, 0, 0, 0.5, 3, 0, 1.0, 0),
    W(3, "laser 4", 1, "laser4", 1, 56, 56, 60, 35, 30, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0.5, 0.25, 16,
      135, 1, 0, 0, 0.5, 3, 0, 1.0, 0),
    W(4, "robot laser", 1, "robshot", 1, 58, 58, 66, 35, 30, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0, 1.0, 3,
      70, 1, 0, 0, 0.5, 5, 0, 1.2, -1),
    W(5, "robot laser, strong", 1, "robshot", 1, 58, 58, 66, 35, 30, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0,
      1.0, 5, 80, 1, 0, 0, 0.5, 5, 0, 1.4, -1),
    W(6, "robot red bolt", 1, "laser1", 1, 58, 58, 66, 35, 30, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0.8,
      6, 90, 1, 0, 0, 0.5, 5, 0, 1.2, -1),
    W(7, "robot green bolt", 1, "laser3", 1, 58, 58, 66, 35, 30, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0.8,
      7, 90, 1, 0, 0, 0.5, 5, 0, 1.2, -1),
    W(8, "concussion missile", 2, "missile", 1, 2, 2, 65, 11, 11, 1, 1, 1, 0, 0, 1, 0, -1, 0, 0,
      0.5, 60, 90, 1, 0, 0, 1.0, 6, 20, 0, 10),
    W(9, "flare", 1, "flare", 1, 51, 51, 67, 30, 30, 1, 0, 0, 0, 0, 0, 0, -1, 0, 1.0, 0.25, 1, 60,
      1, 0, 0, 2.0, 6, 0, 1.5, -1),
    W(10, "robot blue bolt", 1, "laser4", 1, 58, 58, 66, 35, 30, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0.8,
      8, 90, 1, 0, 0, 0.5, 5, 0, 1.2, -1),
    W(11, "vulcan", 1, "vulcan", 1, 55, 55, 61, 35, 30, 1, 13, 1, 0, 0, 0, 0, -1, 0, 0, 0.07, 6,
      400, 1, 0, 0, 0, 2, 0, 0.5, 1),
    W(12, "scatter", 1, "laser2", 1, 56, 56, 60, 35, 30, 3, 0, 0, 0, 0, 0, 0, -1, 0, 0.5, 0.25, 9,
      110, 1, 0, 0, 0.5, 3, 0, 1.0, 2),
    W(13, "plasma", 3, "6", 1, 57, 57, 63, 35, 30, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0.6, 0.15, 14, 150,
      1, 0, 0, 0.75, 3, 0, 1.4, 3),
    W(14, "charge", 3, "7", 1, 8, 8, 64, 35, 30, 1, 0, 0, 0, 0, 0, 1, -1, 0, 2.0, 0.75, 40, 120, 1,
      0, 0, 1.0, 3, 0, 1.8, 4),
    W(15, "homing missile", 2, "missile", 1, 2, 2, 65, 11, 11, 1, 1, 1, 0, 1, 1, 0, -1, 0, 0, 0.5,
      60, 80, 1, 0, 0, 1.0, 6, 20, 0, 11),
    W(16, "proximity bomb", 2, "mine", 1, 50, 50, 68, 11, 11, 1, 1, 1, 0, 0, 1, 0, -1, 0, 0, 0.25,
      60, 0, 1, 0, 0, 0.5, 60, 30, 0, 12),
    W(17, "smart missile", 2, "smartmsl", 1, 2, 2, 65, 11, 11, 1, 1, 1, 0, 0, 1, 0, 19, 0, 0, 0.5,
      80, 80, 1, 0, 0, 1.0, 6, 25, 0, 13),
    W(18, "mega missile", 2, "megamsl", 1, 52, 52, 65, 31, 31, 1, 1, 1, 0, 0, 1, 0, -1, 0, 0, 1.0,
      200, 70, 1, 0, 0, 1.5, 6, 50, 0, 14),
    W(19, "smart blob", 1, "laser5", 1, 53, 53, -1, 35, 30, 1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0.25, 20,
      90, 1, 0, 0, 1.0, 4, 10, 1.0, -1),
    W(20, "robot scatter", 1, "laser2", 1, 58, 58, 66, 35, 30, 3, 0, 0, 0, 0, 0, 0, -1, 0, 0, 1.0,
      4, 80, 1, 0, 0, 0.5, 5, 0, 1.0, -1),
    W(21, "robot homing missile", 2, "missile", 1, 2, 2, 65, 11, 11, 1, 0, 1, 0, 1, 1, 0, -1, 0, 0,
      2.0, 30, 60, 1, 0, 0, 1.0, 8, 15, 0, -1),
    W(22, "robot missile", 2, "missile", 1, 2, 2, 65, 11, 11, 1, 0, 1, 0, 0, 1, 0, -1, 0, 0, 2.0,
      30, 70, 1, 0, 0, 1.0, 8, 15, 0, -1),
    W(23, "robot silent scatter", 1, "laser2", -1, 58, 58, -1, 35, 30, 3, 0, 0, 0, 0, 0, 0, -1, 0,
      0, 1.0, 4, 80, 1, 0, 0, 0.5, 5, 0, 1.0, -1),
    W(24, "robot laser, medium", 1, "robshot", 1, 58, 58, 66, 35, 30, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0,
      0.8, 4, 85, 1, 0, 0, 0.5, 5, 0, 1.2, -1),
    W(25, "robot fireball", 3, "6", 1, 57, 57, 66, 35, 30, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0, 1.5, 10,
      60, 1, 0, 0, 0.75, 6, 0, 2.0, -1),
    W(26, "robot plasma", 3, "6", 1, 57, 57, 63, 35, 30, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0.5, 8, 110,
      1, 0, 0, 0.75, 5, 0, 1.4, -1),
    W(27, "robot blob", 1, "robshot", 1, 53, 53, 66, 35, 30, 1, 0, 0, 1, 0, 0, 0, -1, 0, 0, 1.0, 6,
      70, 1, 0, 0, 0.5, 6, 0, 1.2, -1),
    W(28, "robot vulcan", 1, "vulcan", 1, 55, 55, 61, 35, 30, 1, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0.2, 4,
      300, 1, 0, 0, 0, 2, 0, 0.5, -1),
    W(29, "robot smart blob", 1, "laser5", -1, 53, 53, -1, 35, 30, 1, 0, 0, 0, 1, 0, 0, -1, 0, 0,
      0.25, 10, 80, 1, 0, 0, 1.0, 4, 8, 1.0, -1),
    W(30, "super laser 5", 1, "laser5", 1, 56, 56, 60, 35, 30, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0.5,
      0.25, 20, 140, 1, 0, 0, 0.75, 3, 0, 1.0, 5),
    W(31, "super laser 6", 1, "laser5", 1, 56, 56, 60, 35, 30, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0.5,
      0.25, 24, 145, 1, 0, 0, 0.75, 3, 0, 1.1, 5),
    W(32, "rail", 1, "vulcan", 1, 55, 55, 61, 35, 30, 1, 13, 1, 0, 0, 0, 0, -1, 0, 0, 0.2, 18, 600,
      1, 0, 0, 0, 2, 0, 0.6, 6),
    W(33, "helix", 1, "laser3", 1, 56, 56, 60, 35, 30, 5, 0, 0, 0, 0, 0, 0, -1, 0, 0.8, 0.25, 10,
      120, 1, 0, 0, 0.5, 3, 0, 1.0, 7),
    W(34, "ember", 1, "laser1", 1, 56, 56, 63, 35, 30, 1, 0, 0, 2, 0, 0, 0, -1, 0, 1.0, 0.33, 20,
      110, 1, 0, 0, 0.75, 3, 0, 1.3, 8),
    W(35, "omega", 3, "5", 1, 5, 5, 64, 35, 30, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0.3, 0.1, 8, 500, 1, 0,
      0, 0.5, 0.3, 0, 0.8, 9),
    W(36, "flash missile", 2, "missile", 1, 8, 8, 65, 11, 11, 1, 1, 1, 0, 0, 1, 0, -1, 0, 0, 0.5,
      40, 100, 1, 0, 0, 1.0, 6, 15, 0, 15),
    W(37, "guided missile", 2, "missile", 1, 2, 2, 65, 11, 11, 1, 1, 1, 0, 0, 1, 0, -1, 0, 0, 0.5,
      80, 60, 1, 0, 0, 1.0, 30, 20, 0, 16),
    W(38, "smart mine", 2, "mine", 1, 50, 50, 68, 11, 11, 1, 1, 1, 0, 0, 1, 0, 47, 0, 0, 0.25, 60,
      0, 1, 0, 0, 0.5, 60, 30, 0, 17),
    W(39, "mercury missile", 2, "missile", 1, 2, 2, 65, 11, 11, 1, 1, 1, 0, 0, 1, 0, -1, 0, 0, 0.4,
      70, 180, 1, 0, 0, 1.0, 6, 20, 0, 18),
    W(40, "shaker missile", 2, "megamsl", 1, 52, 52, 65, 31, 31, 1, 1, 1, 0, 0, 1, 0, 54, 0, 0, 1.0,
      250, 60, 1, 0, 0, 1.5, 8, 60, 0, 19),
    W(41, "robot charge", 3, "7", 1, 8, 8, 64, 35, 30, 1, 0, 0, 0, 0, 0, 1, -1, 0, 0, 1.5, 15, 100,
      1, 0, 0, 1.0, 5, 0, 1.8, -1),
    W(42, "robot ember", 1, "laser1", 1, 58, 58, 63, 35, 30, 1, 0, 0, 1, 0, 0, 0, -1, 0, 0, 1.2, 8,
      90, 1, 0, 0, 0.75, 5, 0, 1.3, -1),
    W(43, "robot helix", 1, "laser3", 1, 58, 58, 60, 35, 30, 3, 0, 0, 0, 0, 0, 0, -1, 0, 0, 1.0, 5,
      100, 1, 0, 0, 0.5, 5, 0, 1.0, -1),
    W(44, "robot rail", 1, "vulcan", 1, 55, 55, 61, 35, 30, 1, 0, 1, 0, 0, 0, 0, -1, 0, 0, 1.0, 10,
      500, 1, 0, 0, 0, 2, 0, 0.6, -1),
    W(45, "robot flash missile", 2, "missile", 1, 8, 8, 65, 11, 11, 1, 0, 1, 0, 0, 1, 0, -1, 0, 0,
      2.5, 20, 90, 1, 0, 0, 1.0, 8, 10, 0, -1),
    W(46, "robot smart missile", 2, "smartmsl", 1, 2, 2, 65, 11, 11, 1, 0, 1, 0, 0, 1, 0, 29, 0, 0,
      3.0, 40, 70, 1, 0, 0, 1.0, 8, 20, 0, -1),
    W(47, "smart mine blob", 1, "laser5", 1, 53, 53, -1, 35, 30, 1, 0, 0, 0, 1, 0, 0, -1, 0, 0,
      0.25, 20, 90, 1, 0, 0, 1.0, 4, 10, 1.0, -1),
    W(48, "robot guided missile", 2, "missile", 1, 2, 2, 65, 11, 11, 1, 0, 1, 0, 1, 1, 0, -1, 0, 0,
      3.0, 40, 50, 1, 0, 0, 1.0, 10, 20, 0, -1),
    W(49, "robot smart mine blob", 1, "laser5", -1, 53, 53, -1, 35, 30, 1, 0, 0, 0, 1, 0, 0, -1, 0,
      0, 0.25, 15, 90, 1, 0, 0, 1.0, 4, 10, 1.0, -1),
    W(50, "robot shaker missile", 2, "megamsl", 1, 52, 52, 65, 31, 31, 1, 0, 1, 0, 0, 1, 0, -1, 0,
      0, 4.0, 120, 50, 1, 0, 0, 1.5, 8, 40, 0, -1),
    W(51, "level mine", 2, "mine", -1, 50, 50, -1, 11, 11, 1, 0, 1, 0, 0, 1, 0, -1, 0, 0, 1.0, 40,
      0, 1, 0, 0, 0.5, 3600, 20, 0, -1),
    // The boss's missile costs a ship about half its shields at the middle
    // skill, with its blast; it can be shot down on its way.
    W(52, "boss missile", 2, "megamsl", 1, 52, 52, 65, 31, 31, 1, 0, 1, 0, 1, 1, 0, -1, 0, 0, 2.0,
      40, 60, 1, 0, 0, 1.5, 8, 25, 0, -1),
    W(53, "robot mine", 2, "mine", 1, 50, 50, 68, 11, 11, 1, 0, 1, 0, 0, 1, 0, -1, 0, 0, 1.0, 30, 0,
      1, 0, 0, 0.5, 30, 20, 0, -1),
    W(54, "shaker child", 2, "missile", 1, 52, 52, -1, 31, 31, 1, 0, 1, 0, 1, 0, 0, -1, 0, 0, 0.5,
      100, 80, 1, 0, 0, 1.0, 6, 30, 0, -1),
    W(55, "robot flare", 1, "flare", 1, 51, 51, 67, 30, 30, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0, 1.0, 1,
      60, 1, 0, 0, 2.0, 6, 0, 1.5, -1),
    W(56, "robot laser, fast", 1, "robshot", 1, 58, 58, 66, 35, 30, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0,
      0.4, 3, 120, 1, 0, 0, 0.5, 4, 0, 1.0, -1),
    W(57, "robot blob, bouncing", 1, "robshot", 1, 53, 53, 66, 35, 30, 1, 0, 0, 1, 0, 0, 0, -1, 0,
      0, 1.2, 6, 70, 1, 0, 0, 0.5, 6, 0, 1.2, -1),
    W(58, "robot plasma, twin", 3, "6", 1, 57, 57, 63, 35, 30, 2, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0.7,
      8, 110, 1, 0, 0, 0.75, 5, 0, 1.4, -1),
    W(59, "robot charge, slow", 3, "7", 1, 8, 8, 64, 35, 30, 1, 0, 0, 0, 0, 0, 1, -1, 0, 0, 2.0, 25,
      80, 1, 0, 0, 1.0, 6, 0, 2.0, -1),
    W(60, "robot vulcan, heavy", 1, "vulcan", 1, 55, 55, 61, 35, 30, 1, 0, 1, 0, 0, 0, 0, -1, 0, 0,
      0.15, 5, 350, 1, 0, 0, 0, 2, 0, 0.6, -1),
    W(61, "robot smart blob", 1, "laser5", 1, 53, 53, -1, 35, 30, 1, 0, 0, 0, 1, 0, 0, -1, 0, 0,
      0.3, 10, 80, 1, 0, 0, 1.0, 4, 8, 1.0, -1),
};
#undef W

// Robot types; the index is the type's id, which the game reads for some
// rules: 7 opens doors and makes robots near the player snipe, but never
// fires. Per skill level the tables of the file get: fire waits and turn
// times 15% and 10% shorter a level, speeds 10% higher, fields of view
// wider and circle distances closer, one more shot a burst and one more
// evasion from level 3 (written by write_game_data). The boss (6) spews the
// types its kind names, 38 and 40, so the table runs to 40: between the
// kit's own types and those, plain variants of the drone, claw and hulk.
const std::vector<RobotDef> Robots = [] {
  std::vector<RobotDef> types = {
      // name     model     wpn w2  cid cn pr ctype kam score bad drn  str   mass drag fov  wait
      // turn speed circ rf ev cl at see atk claw boss comp thief purs lc roll behav aim exp1 snd
      // exp2 snd
      {"drone", "drone", 4,   -1,  1,   1,  4,  7,   0,   150, 0,  0,   20,
       4,       0.06,    0.4, 1.5, 0.8, 40, 20, 1,   1,   0,   0,  180, 181,
       182,     0,       0,   0,   4,   0,  0,  129, 200, 0,   11, 48,  31},
      {"hulk", "hulk", 22, 5, 2,   1,   6,   7, 0, 400, 5, 0, 60, 8,   0.08, 0.3, 2.0, 1.2, 30, 30,
       1,      0,      0,  0, 180, 181, 182, 0, 0, 0,   6, 0, 0,  129, 220,  2,   11,  3,   31},
      {"claw", "claw", 4, -1, 2,   1,   4,   7, 0, 250, 0, 2, 40, 5,   0.05, 0.5, 1.0, 0.5, 60, 0,
       1,      2,      0, 1,  180, 181, 182, 0, 0, 0,   6, 0, 0,  129, 180,  0,   11,  48,  31},
      {"sniper", "sniper", 13,  -1,  10,  1,  6,  7,   0,   300, 0,  0,   30,
       4,        0.06,     0.7, 1.8, 0.9, 30, 60, 2,   1,   0,   0,  183, 181,
       182,      0,        0,   0,   4,   0,  0,  132, 240, 0,   11, 48,  31},
      {"guide", "guide", 4, -1, -1, 0,  0,  7, 0, 0, 0, 0, 100, 4,   0.05, 0.2, 10.0, 0.5, 50, 10,
       0,       0,       0, 0,  51, 51, 51, 0, 1, 0, 0, 2, 0,   129, 0,    0,   11,   48,  31},
      {"thief", "thief", 4,   -1,   -1,  0,  0,  7,   0, 500, 0,  0,   35,
       4,       0.04,    0.2, 10.0, 0.4, 70, 10, 0,   3, 0,   0,  244, 244,
       182,     0,       0,   1,    8,   0,  2,  129, 0, 0,   11, 48,  31},
      {"boss", "boss", 41,  52,  2,   3,  16, 7,   0,   10000, 20, 0,   900,
       20,     0.1,    0.0, 1.0, 1.5, 25, 60, 2,   0,   1,     0,  180, 181,
       182,    21,     0,   0,   8,   3,  1,  129, 230, 3,     31, 52,  31},
      {"gunner", "gunner", 28,  -1,  22,  1,  4,  7,   0,   350, 0,  0,   45,
       6,        0.07,     0.4, 0.3, 1.0, 35, 30, 3,   0,   0,   0,  180, 181,
       182,      0,        0,   0,   4,   0,  0,  133, 210, 2,   11, 3,   31},
      // 8: a suicide robot that rams the ship; 9: a claw that drains energy
      // and dies in a roll with its own sound.
      {"bomber", "drone", 4,   -1,  -1,  0,  0, 7,   1,   200, 0,  0,   15,
       3,        0.04,    0.3, 3.0, 0.4, 55, 0, 1,   0,   0,   0,  180, 181,
       182,      0,       0,   0,   8,   0,  0, 129, 100, 0,   11, 48,  31},
      {"grabber", "claw", 4,   -1,  -1,  0,  0, 7,   0,   300, 0,  4,   50,
       5,         0.05,   0.5, 1.2, 0.5, 50, 0, 1,   2,   0,   1,  180, 181,
       182,       0,      0,   0,   6,   0,  2, 129, 190, 0,   11, 48,  31},
  };
  // 38: a small fast spawn that the boss flings out; 40: a heavier one
  // with a death roll.
  const RobotDef spawn = {"spawn", "drone", 24,  -1,  -1,  0,  0,  7,   0,   100, 0,  0,   12,
                          2,       0.04,    0.3, 1.0, 0.4, 70, 10, 1,   1,   0,   0,  180, 181,
                          182,     0,       0,   0,   6,   0,  0,  129, 200, 0,   11, 48,  31};
  const RobotDef brute = {"brute", "hulk", 5,   -1,  2,   1,  4,  7,   0,   250, 0,  0,   30,
                          6,       0.06,   0.4, 1.5, 0.8, 50, 20, 1,   0,   0,   0,  180, 181,
                          182,     0,      0,   0,   6,   0,  4,  129, 210, 2,   11, 3,   31};
  while (types.size() < 38) {
    RobotDef v = types[static_cast<size_t>(std::array{0, 2, 1}[types.size() % 3])];
    v.name = "variant";
    v.contains_count = 0;
    types.push_back(v);
  }
  types.push_back(spawn);
  types.push_back(types[0]);
  types.back().name = "variant";
  types.push_back(brute);
  return types;
}();

// Powerups by id: clip, pick-up sound, size, light.
const std::vector<PowerupDef> Powerups = [] {
  // Sprite of each powerup id in Clips (index from CLIP_POWERUP); -1 marks
  // ids the game does not use, which show the energy sprite.
  static const int sprite[46] = {0,  1,  2,  3,  4,  5,  6,  -1, -1, -1, 7,  8,  9,  10, 11, 12,
                                 13, 14, 15, 15, 16, 17, 18, 19, -1, 20, -1, 21, 22, 23, 24, 25,
                                 26, 27, 28, 29, 30, 31, 32, 32, 33, 33, 34, 35, 35, 36};
  std::vector<PowerupDef> p;
  for (int id = 0; id < 46; id++) {
    int s = sprite[id] < 0 ? 1 : sprite[id];
    int sound = id == 0 ? 56 : id == 1 ? 52 : id == 2 ? 53 : (id >= 4 && id <= 6) ? 54 : 55;
    p.push_back({CLIP_POWERUP + s, sound, id >= 4 && id <= 6 ? 2.5 : 3.0, 0.25});
  }
  return p;
}();

// Dying and dead models.
const std::vector<ModelFateDef> Model_fates = {
    {"hulk", "hulkd", nullptr},
    {"gunner", nullptr, "gunnerx"},
    {"reactor", nullptr, "reactorx"},
};

const std::vector<std::pair<const char*, const char*>> Substitutes = {
    {"metl03", "metl01"},     {"rock02", "rock01"},     {"robskin3", "robskin1"},
    {"door02#0", "door01#0"}, {"door02#1", "door01#1"}, {"door02#2", "door01#2"},
    {"door02#3", "door01#3"}, {"door02#4", "door01#4"},
};

int texture_number(const std::string& bitmap) {
  for (size_t i = 0; i < Textures.size(); i++)
    if (bitmap == Textures[i].bitmap) return static_cast<int>(i);
  die("no wall texture shows " + bitmap);
}

std::vector<int> wall_anim_frames(const DoorDef& d) {
  if (std::string(d.frames) == "grate")
    return {texture_number("grate01"), texture_number("gratex")};
  std::vector<int> frames;
  for (int f = 0; f < 5; f++)
    frames.push_back(texture_number(std::string(d.frames) + "#" + std::to_string(f)));
  return frames;
}

}  // namespace kit

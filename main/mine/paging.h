#pragma once
// Level texture paging: every bitmap a level can show is made resident in
// one pass when the level starts (textures of the drawn sides with their
// animations, the models and clips of every object, robots a robot maker
// can make, door animations, powerups, weapons and gauges), so that play
// reads no bitmap from disk. Each routine makes resident only bitmaps that
// are paged out.
#include "main/assets/gamedata.h"
#include "main/mine/object.h"

void page_in_vclip(const vclip* vc);
// The clips animating wall texture t, with what they leave when destroyed.
void page_in_effect(int texture);
// The clips animating object bitmap b.
void page_in_object_effects(int object_bitmap);
void page_in_model(int model_num);
void page_in_weapon(int weapon_type);
void page_in_robot(int robot_type);
void page_in_object(const object* obj);
// The side's textures, only when it is drawn.
void page_in_side(int segnum, int sidenum);
// A robot maker's clip and robots.
void page_in_robot_maker(int segnum);
void page_in_segment(int segnum);
void page_in_wall_anims();
// The whole level, with the game clock stopped.
void page_in_level();
// The module's debug line (level 2).
void paging_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

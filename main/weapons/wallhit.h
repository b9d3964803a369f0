#pragma once
// Weapon wall hits and breakable overlays: what a weapon does when it hits
// a side of the mine. It explodes, bounces off force fields (energy
// weapons), fizzles in lava and water, opens doors and damages blastable
// walls through the wall code, fires the side's trigger and blows up
// breakable overlay textures (lights, glass, panels).
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "support/fix.h"
#include "support/vecmat.h"

// The weapon hit the side at `point` (speed: how fast it ran into it; 0
// when it scraped along it).
void weapon_wall_collision(object* weapon, fix speed, int segnum, int sidenum, const vector* point);
// Blows up the side's breakable overlay hit at `point` by `hitter` (null
// none): 1 when it was blown. A triggered side answers only to a ship or the
// guide-bot (or their weapons). Unless `force` is set the hit must fall on an
// opaque pixel of the overlay as the side shows it (any of the four
// orientations, coordinates wrapping like the texture). The overlay becomes
// its destroyed texture, or the effect clip's destroyed bitmap (or its
// destroyed clip starts), with a blast and sounds; the side's light goes.
int blast_wall_texture(segment* seg, int sidenum, const vector* point, const object* hitter,
                       int force);
// The overlay pixel (row, column) that texture coordinates u, v hit on a
// w x h bitmap shown in orientation 0..3.
void overlay_pixel_at(fix u, fix v, int w, int h, int orientation, int* row, int* column);

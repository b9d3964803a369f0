#pragma once
// Dynamic lighting: the light that moving and flashing things cast on the
// mine's vertices, recomputed for the visible vertices of each view, and
// the light objects are drawn with (their segment's static light, eased
// over time, plus the dynamic light and the headlights shining on them).
// Also the local player's headlight switch.
//
// Light values are fix, 1.0 full light, on the scale of the static corner
// light of sides.
#include <cstdint>

#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int MAX_HEADLIGHTS = 8;
// Gun flashes light the mine for a third of a second.
inline constexpr fix MUZZLE_FLASH_LIFE = 0x5555;

// Per mine vertex; written only for the vertices of the current render
// list, half of them (by parity with the frame counter) each view.
extern fix Dynamic_light[MAX_VERTICES];
extern object* Headlights[MAX_HEADLIGHTS];
extern int Headlight_count;
// Per object slot, kept across frames: the object lit the mine before.
extern uint8_t Object_was_lit[MAX_OBJECTS];
// Per object slot: the eased static light and the signature it belongs to.
extern fix Object_light[MAX_OBJECTS];
extern int32_t Object_light_signature[MAX_OBJECTS];
// The viewer of the last view (null none) and whether that view changed it.
extern object* Lighting_viewer;
extern int Lighting_viewer_changed;
extern const int Flare_flicker[16];

// Recomputes Dynamic_light for the current render list.
void dynamic_light_frame();
// Adds one source's light to the listed vertices that this view recomputes.
// objnum: the source object, -1 none.
void light_apply_to_vertices(fix intensity, int segnum, const vector* pos, int count,
                             const int16_t* vertex_numbers, int objnum);
// The recent gun flashes' light; empties the slots of old flashes.
void muzzle_flashes_light(int count, const int16_t* vertex_numbers);
// The light an object casts (0 none); registers a player's lit headlight.
fix object_light_intensity(int objnum);
// The light this view's headlights cast on a robot or player.
fix headlight_light_on_object(const object* obj);
// The mean dynamic light of the segment's 8 vertices.
fix segment_dynamic_light(int segnum);
void lighting_set_viewer(object* viewer);
// The light to draw the object with; the rotated point does not change it.
fix object_draw_light(object* obj, const point3d* rotated);
// Flips the local player's headlight when the ship has one.
void headlight_toggle();
// The reach of a source, |intensity x 64|, saturated to the fix range.
fix light_reach(fix intensity);
// Age of a flash created at t when the clock shows now; a flash from the
// future counts as old.
fix muzzle_flash_age(fix now, fix created);

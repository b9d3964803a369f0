// Markers.
#include "main/render/marker.h"

#include <cstdio>
#include <cstring>

#include "graphics/draw3d.h"
#include "graphics/palette.h"
#include "graphics/render3d.h"
#include "main/assets/text.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/dialog.h"
#include "main/render/automap.h"
#include "main/render/hud.h"
#include "platform/key.h"

// Keeps the local player's markers: typing a message, dropping the marker at the ship, and
// selecting, deleting and drawing it on the automap. Typing runs from marker_input_begin through
// marker_input_key to Enter, which stores the text in the slot table and then has marker_drop
// create the object. Callers work with a per-player index that marker_slot turns into a table
// slot, while the guide robot's memorial uses a fixed slot. The table keeps object numbers rather
// than pointers, so an object is checked to be a marker before it is drawn or deleted.
int Marker_input_active;
// Filled by a lambda because 0 is a valid object number: a zeroed table would claim object 0 for
// all slots.
marker_slot_table Marker_slots = [] {
  marker_slot_table t{};
  for (int32_t& o : t.object) o = -1;
  return t;
}();
char Marker_input[MARKER_MESSAGE_LENGTH];
int Marker_input_length;
int Marker_input_index;
int Marker_last_used;
int Marker_highlighted = -1;
int Marker_pulse = 10;
int Marker_pulse_rising = 1;
float Marker_digit_size = 2.0f;

namespace {

bool multiplayer() { return (Game_mode_flags & GAME_MODE_MULTI) != 0; }

// One line of a digit, from (x1, y1) to (x2, y2), before scaling by Marker_digit_size.
struct stroke {
  float x1, y1, x2, y2;
};

// The strokes of the digits 1 to 9 in a square from -1 to 1, y upward.
constexpr stroke Digit_strokes[9][5] = {
    {{-0.25f, 0.75f, 0, 1}, {0, 1, 0, -1}, {-1, -1, 1, -1}},
    {{-1, 1, 1, 1}, {1, 1, 1, 0}, {-1, 0, 1, 0}, {-1, 0, -1, -1}, {-1, -1, 1, -1}},
    {{-1, 1, 1, 1}, {1, 1, 1, -1}, {-1, -1, 1, -1}, {0, 0, 1, 0}},
    {{-1, 1, -1, 0}, {-1, 0, 1, 0}, {1, 1, 1, -1}},
    {{-1, 1, 1, 1}, {-1, 1, -1, 0}, {-1, 0, 1, 0}, {1, 0, 1, -1}, {-1, -1, 1, -1}},
    {{-1, 1, 1, 1}, {-1, 1, -1, -1}, {-1, -1, 1, -1}, {1, -1, 1, 0}, {-1, 0, 1, 0}},
    {{-1, 1, 1, 1}, {1, 1, 1, -1}},
    {{-1, 1, 1, 1}, {1, 1, 1, -1}, {-1, -1, 1, -1}, {-1, -1, -1, 1}, {-1, 0, 1, 0}},
    {{-1, 1, 1, 1}, {1, 1, 1, -1}, {-1, 0, 1, 0}, {-1, 0, -1, 1}},
};
// Used entries in each row of Digit_strokes; the rest of a row is zero-filled and must not be
// drawn. Change both tables together.
constexpr int Digit_stroke_counts[9] = {3, 5, 4, 3, 5, 5, 2, 5, 4};

// The marker object of a slot, when the slot names one that still is a
// marker (a stale number from a replaced level names another object).
object* slot_marker_object(int slot) {
  // The range check has to come before the table lookup, since a slot may hold -1.
  const int o = Marker_slots.object[slot];
  if (o < 0 || o >= MAX_OBJECTS || Object_table[o].type != OBJECT_TYPE_MARKER) return nullptr;
  return &Object_table[o];
}

// The slot is emptied even when its number is stale, but then no object is deleted, because the
// number may belong to something else by now.
void slot_object_delete(int slot) {
  if (slot_marker_object(slot)) object_delete(Marker_slots.object[slot]);
  Marker_slots.object[slot] = -1;
}

// Shared by cancel and Enter. The typed text stays in Marker_input until marker_input_begin clears
// it.
void input_end() {
  Marker_input_active = 0;
  inputs_flush();
}

}  // namespace

int markers_per_player() { return multiplayer() ? MARKERS_PER_PLAYER_MULTI : MARKERS_PER_PLAYER; }

// In a multiplayer game player 3's index 1 gives slot 3 * 2 + 1 = 7, and player 8 would start at
// 16, past the table, so gets -1. The callers rely on -1 also coming back for index -1, the value
// for no selection.
int marker_slot(int index) {
  if (index < 0 || index >= markers_per_player()) return -1;
  const int slot = Player_num * 2 + index;
  return slot < MARKER_SLOT_COUNT ? slot : -1;
}

void markers_clear() {
  for (int s = 0; s < MARKER_SLOT_COUNT; s++) {
    Marker_slots.object[s] = -1;
    Marker_slots.message[s][0] = 0;
  }
}

// Leaves the slot's message alone, so the text must be stored separately. The old object goes
// before the new one is created, and the slot then holds the new object's number.
void marker_drop(int index) {
  const int slot = marker_slot(index);
  if (slot < 0) return;
  const object& ship = *Local_player_object;
  Marker_slots.position[slot] = ship.pos;
  slot_object_delete(slot);
  Marker_slots.object[slot] = marker_object_create(&ship.pos, ship.segnum, &ship.orient, slot);
}

void marker_drop_guide_bot_rip(const object* guide_bot, const char* name) {
  constexpr int s = MARKER_SLOT_GUIDE_BOT;
  // The name is cut to fit: 40 bytes less "RIP: " and the NUL leave room for 34 characters.
  std::snprintf(Marker_slots.message[s], MARKER_MESSAGE_LENGTH, "RIP: %s", name);
  Marker_slots.position[s] = guide_bot->pos;
  slot_object_delete(s);
  Marker_slots.object[s] =
      marker_object_create(&guide_bot->pos, guide_bot->segnum, &guide_bot->orient, s);
}

void marker_input_begin() {
  const int n = markers_per_player();
  int index = -1;
  for (int i = 0; i < n && index < 0; i++)
    if (const int slot = marker_slot(i); slot >= 0 && Marker_slots.object[slot] == -1) index = i;
  if (index < 0) {
    if (!multiplayer()) {
      hud_message_add("No free marker slots");
      return;
    }
    // Both multiplayer markers are in use, so the one not filled last is replaced: after index 0
    // comes 1, after 1 comes 0. A cancelled entry does not count, since Marker_last_used changes
    // on Enter.
    index = Marker_last_used == 0 ? 1 : 0;
  }
  Marker_input[0] = 0;
  Marker_input_length = 0;
  Marker_input_index = index;
  Marker_input_active = 1;
}

void marker_input_key(int key) {
  switch (key) {
    case KEY_ESC:
    case KEY_F8: input_end(); return;
    case KEY_BSPC:
    case KEY_LEFT:
    case KEY_PAD4:
      if (Marker_input_length > 0) Marker_input[--Marker_input_length] = 0;
      return;
    case KEY_ENTER: {
      // Empty text is accepted and gives a marker without a message.
      const int slot = marker_slot(Marker_input_index);
      if (slot >= 0) {
        std::snprintf(Marker_slots.message[slot], MARKER_MESSAGE_LENGTH, "%s", Marker_input);
        if (multiplayer())
          std::snprintf(Marker_slots.owner[slot], MARKER_OWNER_LENGTH, "%s",
                        Player_records[Player_num].callsign);
        marker_drop(Marker_input_index);
      }
      Marker_last_used = Marker_input_index;
      input_end();
      return;
    }
    default: break;
  }
  if (key < 1) return;
  const uint8_t c = key_to_ascii(key);
  // 255 from key_to_ascii is taken as no character. With 38 characters the NUL lands at index 38,
  // still inside the 40 bytes.
  if (c == 255 || Marker_input_length >= MARKER_INPUT_MAX) return;
  Marker_input[Marker_input_length++] = static_cast<char>(c);
  Marker_input[Marker_input_length] = 0;
}

// Relies on KEY_1 to KEY_9 being consecutive. A digit without a marker, and 0, still count as
// handled but leave the selection as it was.
int automap_marker_key(int key) {
  if (key >= KEY_1 && key <= KEY_9) {
    const int slot = marker_slot(key - KEY_1);
    if (slot >= 0 && Marker_slots.object[slot] != -1) Marker_highlighted = key - KEY_1;
    return 1;
  }
  if (key == KEY_0) return 1;
  if (key == KEY_COMMA) {
    if (Marker_digit_size > 0.5f) Marker_digit_size -= 0.5f;
    return 1;
  }
  if (key == KEY_PERIOD) {
    if (Marker_digit_size < 30.0f) Marker_digit_size += 0.5f;
    return 1;
  }
  return 0;
}

void automap_marker_delete() {
  const int slot = marker_slot(Marker_highlighted);
  if (slot < 0 || Marker_slots.object[slot] == -1) return;
  if (message_box(nullptr, 2, Game_text[TXT_YES], Game_text[TXT_NO], "Delete Marker?") != 0) return;
  // The message is emptied along with the object, so it cannot show up again with a later marker
  // in this slot.
  slot_object_delete(slot);
  Marker_slots.message[slot][0] = 0;
  Marker_highlighted = -1;
}

// The centre is already in view coordinates, so offsets added to its x and y keep the digit
// upright and facing the viewer. At size 2.0 the long stroke of the 1 runs from 2 above to 2 below
// the centre, before the matrix scale is applied.
void automap_marker_number_draw(int index, const point3d* centre) {
  if (index < 0 || index >= 9) return;
  for (int k = 0; k < Digit_stroke_counts[index]; k++) {
    const stroke& s = Digit_strokes[index][k];
    point3d ends[2];
    const float xs[2] = {s.x1, s.x2}, ys[2] = {s.y1, s.y2};
    for (int e = 0; e < 2; e++) {
      ends[e] = point3d{};
      ends[e].x = centre->x + fix_mul(fl2f(xs[e] * Marker_digit_size), Render3d_matrix_scale.x);
      ends[e].y = centre->y + fix_mul(fl2f(ys[e] * Marker_digit_size), Render3d_matrix_scale.y);
      ends[e].z = centre->z;
      // These points are computed by hand instead of by point3d_rotate, so their clip codes are
      // set here before the line is drawn.
      point3d_code(&ends[e]);
    }
    draw3d_line(&ends[0], &ends[1]);
  }
}

void automap_markers_draw() {
  for (int i = 0; i < markers_per_player(); i++) {
    const int slot = marker_slot(i);
    const object* marker = slot >= 0 ? slot_marker_object(slot) : nullptr;
    if (!marker) continue;
    point3d centre;
    point3d_rotate(&centre, &marker->pos);
    // Each sphere has half the radius of the one before and 10 more red. With the pulse at 43 the
    // innermost gets 63, which is why the pulse stops there.
    const fix radii[3] = {fl2f(5.5), fl2f(2.75), fl2f(1.375)};
    for (int d = 0; d < 3; d++) {
      canvas_set_color(palette_closest_screen_color(Marker_pulse + 10 * d, 0, 0));
      // A copy per sphere keeps the centre unchanged for the next sphere and the number.
      point3d p = centre;
      draw3d_sphere(&p, radii[d]);
    }
    canvas_set_color(i == Marker_highlighted ? palette_closest_screen_color(63, 63, 63)
                                             : palette_closest_screen_color(0, 0, 48));
    automap_marker_number_draw(i, &centre);
  }
  // The step is per call, not per second. Rising goes 10, 12 up to 42, then 44 is cut to 43;
  // falling goes 41, 39 down to 11, then 9 is raised to 10.
  Marker_pulse += Marker_pulse_rising ? 2 : -2;
  if (Marker_pulse > 43) {
    Marker_pulse = 43;
    Marker_pulse_rising = 0;
  } else if (Marker_pulse < 10) {
    Marker_pulse = 10;
    Marker_pulse_rising = 1;
  }
}

void automap_marker_text_draw(int x, int y) {
  const int slot = marker_slot(Marker_highlighted);
  if (slot < 0 || Marker_slots.object[slot] == -1 || !Marker_slots.message[slot][0]) return;
  char text[64];
  // The precision stops the read after 40 bytes, as a message may lack its NUL. Prefix, message
  // and NUL take at most 51 of the 64 bytes.
  std::snprintf(text, sizeof text, "Marker %d: %.*s", Marker_highlighted + 1, MARKER_MESSAGE_LENGTH,
                Marker_slots.message[slot]);
  text_bitmap_draw(x, y, text, automap_small_font(), palette_closest_color(40, 40, 40));
}

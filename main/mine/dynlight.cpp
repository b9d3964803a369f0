// Dynamic lighting.
#include "main/mine/dynlight.h"

#include <algorithm>
#include <cstdlib>

#include "main/assets/gamedata.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/mine/fvi.h"
#include "main/render/frame.h"
#include "main/render/renderlist.h"
#include "main/weapons/laser.h"
#include "platform/timer.h"

// Computes the light that moving things cast on the mine's vertices and the brightness objects are
// drawn with. dynamic_light_frame gathers the vertices of the rendered segments, zeroes the half
// due this frame, then adds gun flashes and object lights through light_apply_to_vertices. Asking
// a player object for its intensity also registers its headlight, so the drawing functions rely on
// that pass having run for the view. object_draw_light combines eased static light, those
// headlights and the vertex sums; the flag left by lighting_set_viewer decides whether it skips
// the easing.
fix Dynamic_light[MAX_VERTICES];
object* Headlights[MAX_HEADLIGHTS];
int Headlight_count;
uint8_t Object_was_lit[MAX_OBJECTS];
fix Object_light[MAX_OBJECTS];
int32_t Object_light_signature[MAX_OBJECTS];
object* Lighting_viewer;
int Lighting_viewer_changed;
const int Flare_flicker[16] = {0x1234, 0x3321, 0x2468, 0x1735, 0x0123, 0x19af, 0x3f03, 0x232a,
                               0x2123, 0x39af, 0x0f03, 0x132a, 0x3123, 0x29af, 0x1f03, 0x032a};

namespace {

// Since reach is 64 times the intensity, this covers sources of up to 0.125.
constexpr fix SMALL_SOURCE_REACH = i2f(8);
constexpr fix MIN_DISTANCE = i2f(4);
constexpr fix CONE_LIMIT = i2f(200);
// The cosine of 60 degrees, the half angle of a headlight's bright cone.
constexpr fix CONE_COS = F1_0 / 2;
constexpr fix HEADLIGHT_LIGHT = i2f(10);
constexpr fix FLASH_INTENSITY_SCALE = 9;
constexpr int FLASH_SLOTS = MAX_MUZZLE_FLASHES;

// This view's vertices, each listed once.
int16_t Frame_vertices[MAX_VERTICES];
int Frame_vertex_count;
// All zero between calls of dynamic_light_frame: the entries set while collecting are cleared
// again in its next loop.
uint8_t Frame_vertex_listed[MAX_VERTICES];
// Per object slot: lit the mine in this view.
uint8_t Object_lit_now[MAX_OBJECTS];

bool multiplayer() { return (Game_mode_flags & GAME_MODE_MULTI) != 0; }

// The vertices this view recomputes: those whose parity differs from the
// frame counter's.
bool vertex_this_frame(int v) { return ((v ^ Frames_rendered) & 1) != 0; }

bool object_number_ok(int n) { return n >= 0 && n < MAX_OBJECTS; }

// Null for anything but a player with an id inside the table, so callers need no range check of
// their own.
const player* player_of(const object& o) {
  return o.type == OBJECT_TYPE_PLAYER && o.id < MAX_PLAYERS ? &Player_records[o.id] : nullptr;
}

// An object that casts nothing leaves Object_lit_now at 0, which is how dynamic_light_frame later
// learns that it went dark.
void apply_object_light(int objnum) {
  const fix l = object_light_intensity(objnum);
  if (l == 0) return;
  const object& o = Object_table[objnum];
  light_apply_to_vertices(l, o.segnum, &o.pos, Frame_vertex_count, Frame_vertices, objnum);
  Object_lit_now[objnum] = 1;
}

}  // namespace

fix light_reach(fix intensity) {
  // Widened before the multiplication: an intensity of 512.0 or more would overflow 32 bits here.
  const int64_t r = std::llabs(static_cast<int64_t>(intensity) * 64);
  return static_cast<fix>(std::min<int64_t>(r, INT32_MAX));
}

fix muzzle_flash_age(fix now, fix created) {
  const int64_t age = static_cast<int64_t>(now) - created;
  // Returning the full life for both cases lets the caller test a single value to empty the slot.
  if (age < 0 || age >= MUZZLE_FLASH_LIFE) return MUZZLE_FLASH_LIFE;
  return static_cast<fix>(age);
}

void light_apply_to_vertices(fix intensity, int segnum, const vector* pos, int count,
                             const int16_t* vertex_numbers, int objnum) {
  if (intensity == 0) return;
  const fix reach = light_reach(intensity);
  const object* o = object_number_ok(objnum) ? &Object_table[objnum] : nullptr;
  // Weak sources and markers light just their own segment's corners and ignore the vertex list
  // passed in.
  if (reach <= SMALL_SOURCE_REACH || (o && o->type == OBJECT_TYPE_MARKER)) {
    if (segnum < 0 || segnum > Highest_segment_index) return;
    for (int16_t v : Segment_table[segnum].verts) {
      if (v < 0 || v > Highest_vertex_index || !vertex_this_frame(v)) continue;
      const fix d = vec_distance_quick(pos, &Mine_vertices[v]);
      // Falls off with the square of a quarter of the distance. With intensity 0.125 the reach is
      // 8.0: a vertex 10 units away gives q = 6.25 and gets 0.125 / 6.25 = 0.02, while one 12
      // units away gives 9.0 and gets nothing.
      const fix q = fix_mul(d / 4, d / 4);
      if (q < reach) Dynamic_light[v] += fix_div(intensity, std::max(q, MIN_DISTANCE));
    }
    return;
  }
  bool cone = false;
  fix limit = CONE_LIMIT;
  const player* pl = o ? player_of(*o) : nullptr;
  if (pl && (pl->flags & PLAYER_FLAG_HEADLIGHT_ON)) {
    cone = true;
    // Another player's beam is traced to the first thing it hits, so that it does not light
    // vertices far behind a wall. The local player's beam keeps the plain 200 unit limit.
    if (o->id != Player_num) {
      vector end;
      vec_scale_add(&end, &o->pos, &o->orient.forward, CONE_LIMIT);
      fvi_request q{&o->pos,
                    &end,
                    o->segnum,
                    0,
                    static_cast<int16_t>(objnum),
                    nullptr,
                    FVI_FLAG_PASS_TRANSPARENT_WALLS};
      fvi_result r;
      if (fvi_find_intersection(&q, &r) != FVI_HIT_NONE) {
        vector d;
        vec_sub(&d, &r.hit_point, &o->pos);
        // The margin lets the vertices of the surface that was hit still count as within the beam.
        limit = vec_magnitude_quick(&d) + MIN_DISTANCE;
      }
    }
  }
  for (int i = 0; i < count; i++) {
    const int v = vertex_numbers[i];
    if (!vertex_this_frame(v)) continue;
    fix d = vec_distance_quick(pos, &Mine_vertices[v]);
    // A headlight carries eight times as far as another source of the same intensity.
    if (cone ? (d >> 3) >= reach : d >= reach) continue;
    // The lower bound keeps the division from blowing up for a vertex at or very near the source.
    d = std::max(d, MIN_DISTANCE);
    if (!cone) {
      // Plain sources fade with distance: intensity 1.0 adds 0.1 at 10 units and stops at 64.
      Dynamic_light[v] += fix_div(intensity, d);
      continue;
    }
    vector dir;
    vec_sub(&dir, &Mine_vertices[v], pos);
    vec_normalize_quick(&dir);
    // The cosine of the angle between the ship's nose and the vertex, as both vectors have unit
    // length.
    const fix c = vec_dot(&dir, &o->orient.forward);
    // Outside the cone a tenth of the normal falloff remains. Inside, light depends on the angle
    // alone: straight ahead an intensity of 10.0 adds 10 / 8 = 1.25 at whatever distance. The beam
    // limit is applied in multiplayer games only, and a vertex past it gets nothing.
    if (c < CONE_COS)
      Dynamic_light[v] += fix_div(intensity, fix_mul(i2f(10), d));
    else if (!(multiplayer() && d >= limit))
      Dynamic_light[v] += fix_mul(fix_mul(c, c), intensity) / 8;
  }
}

void muzzle_flashes_light(int count, const int16_t* vertex_numbers) {
  const fix now = timer_get_fix_seconds();
  for (int i = 0; i < FLASH_SLOTS; i++) {
    struct muzzle_flash& f = Muzzle_flashes[i];
    // A creation time of 0 marks an empty slot.
    if (f.create_time == 0) continue;
    const fix age = muzzle_flash_age(now, f.create_time);
    if (age >= MUZZLE_FLASH_LIFE) {
      f.create_time = 0;
      continue;
    }
    // Fades linearly with age: a new flash has 9 times 1/3, about 3.0, and one halfway through its
    // life 1.5. The -1 means no source object, hence no headlight cone.
    light_apply_to_vertices(FLASH_INTENSITY_SCALE * (MUZZLE_FLASH_LIFE - age), f.segnum, &f.pos,
                            count, vertex_numbers, -1);
  }
}

// Has a side effect for players with a lit headlight, so calling it twice for one of them within a
// view would list that headlight twice.
fix object_light_intensity(int objnum) {
  if (!object_number_ok(objnum)) return 0;
  object& o = Object_table[objnum];
  switch (o.type) {
    case OBJECT_TYPE_FIREBALL: {
      if (o.id == 255 || o.id >= MAX_VCLIPS) return 0;
      const vclip& vc = Video_clips[o.id];
      // An explosion dims during its last 4 seconds in proportion to the life left, measured
      // against the clip's play time.
      if (o.lifeleft < i2f(4) && vc.play_time > 0)
        return fix_mul(fix_div(o.lifeleft, vc.play_time), vc.light);
      return vc.light;
    }
    case OBJECT_TYPE_ROBOT:
      // The table holds whole units, so the shift turns 2 into 2.0. It is done unsigned to avoid
      // shifting a negative value.
      return o.id < MAX_ROBOT_TYPES
                 ? static_cast<fix>(static_cast<uint32_t>(Robot_info[o.id].lightcast) << 16)
                 : 0;
    case OBJECT_TYPE_PLAYER: {
      const player* pl = player_of(o);
      if (!pl) return 0;
      if (pl->flags & PLAYER_FLAG_HEADLIGHT_ON) {
        // When the list is full the ship still lights the mine, but its headlight no longer
        // brightens objects.
        if (Headlight_count < MAX_HEADLIGHTS) Headlights[Headlight_count++] = &o;
        return HEADLIGHT_LIGHT;
      }
      if ((Game_mode_flags & GAME_MODE_GLOWING_PLAYERS) && pl->secondary_ammo[2] > 0) {
        fix s, c;
        // One full pulse takes 2.0 of game time. The sine is then moved from -1..1 to 0..1, so
        // with 4 in secondary_ammo[2] the light swings between 0 and about 2.0.
        fix_sin_cos(static_cast<fixang>((GameTime / 2) & 0xffff), &s, &c);
        s = (s + F1_0) >> 1;
        return fix_mul(s, pl->secondary_ammo[2] * (F1_0 / 2) + 1);
      }
      // A drifting ship still casts 2.5; thrust raises this once a quarter of its magnitude passes
      // 2.0.
      return std::max(vec_magnitude_quick(&o.mtype.phys_info.thrust) / 4, i2f(2)) + F1_0 / 2;
    }
    case OBJECT_TYPE_WEAPON: {
      if (o.id >= MAX_WEAPON_TYPES) return 0;
      const fix light = Weapon_info[o.id].light;
      // In multiplayer games the light of this weapon is dropped at random from call to call.
      if (o.id == WEAPON_ID_OMEGA && multiplayer() && rand_next() > 8192) return 0;
      if (o.id == WEAPON_ID_FLARE)
        return 2 *
               (std::min(light, o.lifeleft) + ((Flare_flicker[objnum & 15] ^ GameTime) & 0x3fff));
      return light;
    }
    case OBJECT_TYPE_POWERUP: return o.id < MAX_POWERUP_TYPES ? Powerup_info[o.id].light : 0;
    case OBJECT_TYPE_DEBRIS: return F1_0 / 4;
    case OBJECT_TYPE_LIGHT: return o.ctype.light_info.intensity;
    case OBJECT_TYPE_MARKER: {
      const fix f = o.lifeleft & 0xffff;
      // A triangle wave over the fraction of the life left: 4.0 at 0, 2.0 at 0.25, dark at 0.5 and
      // back up.
      return 8 * std::abs(F1_0 / 2 - f);
    }
    default: return 0;
  }
}

void dynamic_light_frame() {
  Headlight_count = 0;
  Frame_vertex_count = 0;
  for (int e = 0; e < Render_list_count; e++) {
    const int s = Render_list[e];
    if (s < 0 || s > Highest_segment_index) continue;
    for (int16_t v : Segment_table[s].verts) {
      if (v < 0 || v > Highest_vertex_index || Frame_vertex_listed[v]) continue;
      Frame_vertex_listed[v] = 1;
      Frame_vertices[Frame_vertex_count++] = v;
    }
  }
  for (int i = 0; i < Frame_vertex_count; i++) {
    const int v = Frame_vertices[i];
    Frame_vertex_listed[v] = 0;
    // Vertices of the other parity keep last frame's sum, and nothing is added to them below.
    if (vertex_this_frame(v)) Dynamic_light[v] = 0;
  }
  muzzle_flashes_light(Frame_vertex_count, Frame_vertices);
  const int highest = std::min(Highest_object_index, MAX_OBJECTS - 1);
  std::fill(Object_lit_now, Object_lit_now + highest + 1, uint8_t{0});
  for (int e = 0; e < Render_list_count; e++) {
    const int s = Render_list[e];
    if (s < 0 || s > Highest_segment_index) continue;
    int n = Segment_table[s].objects;
    // The step count bounds the walk should an object chain loop back on itself.
    for (int steps = 0; n != -1 && steps < MAX_OBJECTS && object_number_ok(n); steps++) {
      apply_object_light(n);
      n = Object_table[n].next;
    }
  }
  // Covers objects outside the rendered segments. One that lit the mine before goes on doing so
  // until its intensity drops to 0. In multiplayer games a dark slot is also tried every fourth
  // frame: slot 5 when the frame counter modulo 4 is 1.
  for (int i = 0; i <= highest; i++) {
    if (Object_table[i].type == OBJECT_TYPE_NONE) {
      Object_was_lit[i] = 0;
      continue;
    }
    if (Object_was_lit[i] == 0 && !(multiplayer() && ((Frames_rendered ^ i) & 3) == 0)) {
      Object_was_lit[i] = Object_lit_now[i];
    } else if (!Object_lit_now[i]) {
      // Reached only by objects the first pass did not light, so no object is added by both
      // passes.
      apply_object_light(i);
      Object_was_lit[i] = Object_lit_now[i];
    }
  }
}

fix headlight_light_on_object(const object* obj) {
  if (obj->type != OBJECT_TYPE_ROBOT && obj->type != OBJECT_TYPE_PLAYER) return 0;
  fix light = 0;
  for (int i = 0; i < Headlight_count; i++) {
    const object* h = Headlights[i];
    vector dir;
    vec_sub(&dir, &obj->pos, &h->pos);
    const fix d = vec_normalize_quick(&dir);
    // A distance of 0 gives no direction; this also keeps a ship from being lit by its own
    // headlight.
    if (d <= 0) continue;
    const fix c = vec_dot(&dir, &h->orient.forward);
    if (c < CONE_COS)
      light += fix_div(HEADLIGHT_LIGHT, fix_mul(i2f(10), d));
    else
      light += fix_mul(fix_mul(c, c), HEADLIGHT_LIGHT) / 8;
  }
  return light;
}

fix segment_dynamic_light(int segnum) {
  if (segnum < 0 || segnum > Highest_segment_index) return 0;
  int64_t sum = 0;
  for (int16_t v : Segment_table[segnum].verts)
    if (v >= 0 && v < MAX_VERTICES) sum += Dynamic_light[v];
  // Summed in 64 bits because eight bright vertices may exceed the fix range. Dividing by 8 needs
  // no count, as a bad vertex number simply adds 0.
  return static_cast<fix>(sum >> 3);
}

void lighting_set_viewer(object* viewer) {
  // Compared before the new viewer is stored. The flag stays set until the next call, so it covers
  // the whole view.
  Lighting_viewer_changed = viewer != Lighting_viewer;
  Lighting_viewer = viewer;
}

fix object_draw_light(object* obj, const point3d*) {
  const int n = object_number(obj);
  const fix target = obj->segnum >= 0 && obj->segnum <= Highest_segment_index
                         ? Segment_extras[obj->segnum].static_light
                         : 0;
  // A new viewer, or a new object in a reused slot, takes the target at once instead of easing
  // from an unrelated value.
  if (Lighting_viewer_changed || Object_light_signature[n] != obj->signature) {
    Object_light_signature[n] = obj->signature;
    Object_light[n] = target;
  } else {
    // At most 4.0 per second. With a frame of 0.05 the step is 0.2, so going from 0.5 to 1.0 takes
    // three frames: 0.7, 0.9, 1.0.
    const fix step = fix_mul(i2f(4), Last_frame_time);
    const int64_t diff = static_cast<int64_t>(target) - Object_light[n];
    if (diff > step)
      Object_light[n] += step;
    else if (diff < -static_cast<int64_t>(step))
      Object_light[n] -= step;
    else
      Object_light[n] = target;
  }
  return Object_light[n] + headlight_light_on_object(obj) + segment_dynamic_light(obj->segnum);
}

void headlight_toggle() {
  player& p = Player_records[Player_num];
  if (p.flags & PLAYER_FLAG_HEADLIGHT) p.flags ^= PLAYER_FLAG_HEADLIGHT_ON;
}

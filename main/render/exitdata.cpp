// The exit data and the outside scene.
#include "main/render/exitdata.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "graphics/draw.h"
#include "graphics/draw3d.h"
#include "graphics/iff.h"
#include "graphics/palette.h"
#include "graphics/render3d.h"
#include "graphics/texmap.h"
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "main/assets/text.h"
#include "main/game/mission.h"
#include "main/mine/gameseg.h"
#include "main/mine/objdraw.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/render/endlevel.h"
#include "main/render/frame.h"
#include "main/render/terrain.h"
#include "main/weapons/fireball.h"
#include "support/cfile.h"
#include "support/error.h"

// Loads a level's exit data and draws the scene outside the mine with it. endlevel_load_data finds
// a file, exit_data_parse splits it into items, apply_items checks and stores them, and
// derive_geometry places the result around the mine's exit segment. Endlevel_data_loaded is set
// only after all these steps succeed, and the flight depends on it. endlevel_render_outside then
// paints from back to front, using the stars that endlevel_init must have made.
int Endlevel_data_loaded;
bitmap Terrain_picture;
bitmap Satellite_picture;
int Exit_grid_column, Exit_grid_row;
angles Exit_angles = {-0xa00, 0, 0};
// Between apply_items and derive_geometry these hold unit directions relative to the surface,
// afterwards points in the world. The conversion must therefore run once for each load.
vector Satellite_position, Station_position;
fix Satellite_size = 400 * F1_0;
vector Satellite_up;
int Exit_segment = -1, Exit_side = -1;
vector Exit_point, Exit_side_point, Exit_ground_point;
matrix Exit_orient = Identity_matrix, Surface_orient = Identity_matrix;
vector Endlevel_stars[ENDLEVEL_STAR_COUNT];

namespace {

constexpr fix OUTSIDE_DISTANCE = 1024 * F1_0;
constexpr fix GROUND_DEPTH = 20 * F1_0;
constexpr fix EXIT_MODEL_AHEAD = 15 * F1_0;
constexpr int ITEM_COUNT = 8;

// Saturates instead of wrapping: a size of 40000 whole units does not fit a fix and would turn
// negative.
fix clamp_fix(int64_t v) { return static_cast<fix>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Degrees to a fixang, taken modulo a turn.
fixang degrees_to_angle(int64_t degrees, int sign) {
  // Computed in 64 bits so that large numbers from the file do not overflow: 90 gives 0x4000, and
  // so does 450 after the cut to 16 bits.
  return static_cast<fixang>(static_cast<uint16_t>((degrees * 65536 / 360 * sign) & 0xffff));
}

// A whole number of the item; 0 when it is none (or does not fit an int).
int parse_int(const char* s, int* out) {
  // strtol sets errno only on failure, so an old ERANGE would make a good number look bad.
  errno = 0;
  char* end;
  const long v = std::strtol(s, &end, 10);
  // No digits at all is an error, but text after the number is accepted; parse_pair relies on
  // that, since its first number ends at the comma.
  if (end == s || errno == ERANGE || v < INT_MIN || v > INT_MAX) return 0;
  *out = static_cast<int>(v);
  return 1;
}
int parse_pair(const char* s, int* a, int* b) {
  const char* comma = std::strchr(s, ',');
  return comma && parse_int(s, a) && parse_int(comma + 1, b);
}

// A picture name must name a file of the data directory.
bool bare_name(const std::string& name) {
  return name.find_first_of("/\\:") == std::string::npos && name != "." && name != "..";
}

vector direction_of(int heading, int pitch) {
  // The pitch is negated on its way to an angle and the bank is 0; the forward axis is the unit
  // direction wanted.
  const angles a = {degrees_to_angle(pitch, -1), 0, degrees_to_angle(heading, 1)};
  matrix m;
  angles_to_matrix(&m, &a);
  return m.forward;
}

// Reads d as amounts along the surface's right, up and forward axes and adds these up in world
// coordinates.
vector to_world(const vector& d) {
  vector w;
  vec_copy_scale(&w, &Surface_orient.right, d.x);
  vec_scale_add_to(&w, &Surface_orient.up, d.y);
  vec_scale_add_to(&w, &Surface_orient.forward, d.z);
  return w;
}

// Item 1 and 5: a 64 x 64 picture in the game's palette; the warning names
// the item.
bool load_exit_picture(bitmap* bm, const std::string& name, const char* what) {
  // The picture of an earlier level is released first, as the loader fills the bitmap anew.
  bitmap_free_data(bm);
  *bm = bitmap{};
  if (!bare_name(name)) {
    warning("Can't load exit %s from file %s: not a file name", what, name.c_str());
    return false;
  }
  uint8_t palette[768];
  const int result = iff_load(name.c_str(), bm, BITMAP_LINEAR, palette);
  if (result != IFF_NO_ERROR) {
    warning("Can't load exit %s from file %s: IFF error: %s", what, name.c_str(),
            iff_error_text(result));
    return false;
  }
  if (bm->w != EXIT_PICTURE_SIZE || bm->h != EXIT_PICTURE_SIZE) {
    warning("Can't load exit %s from file %s: %dx%d, not %dx%d", what, name.c_str(), bm->w, bm->h,
            EXIT_PICTURE_SIZE, EXIT_PICTURE_SIZE);
    bitmap_free_data(bm);
    *bm = bitmap{};
    return false;
  }
  // The picture comes with its own palette, so its pixels are matched to the game's. The
  // transparent colour belongs to the picture just loaded and must be used before another load; -1
  // stands for none.
  bitmap_remap(bm, palette, Iff_has_transparent_color ? Iff_transparent_color : -1, -1);
  return true;
}

// The level's exit-data name: the three characters after the dot (within
// the first eight characters and the dot) become ext.
void exit_data_name(char* dest, size_t size, const char* level_filename, const char* ext) {
  const char* dot = std::strchr(level_filename, '.');
  // A name without a dot gets a stem too long to pass the next test, so it ends in the same fatal
  // error.
  const size_t stem = dot ? static_cast<size_t>(dot - level_filename) : SIZE_MAX;
  // The result needs the stem, a dot, three characters and a zero: 8 + 5 = 13 bytes at most.
  if (stem > 8 || stem + 5 > size)
    error_fatal("Error converting filename <%s> for endlevel data\n", level_filename);
  std::memcpy(dest, level_filename, stem + 1);
  // Four bytes, so the zero that ends ext is copied too; ext must have three characters.
  std::memcpy(dest + stem + 1, ext, 4);
}

// Level 1 is entry 0 of the normal list and level -1 entry 0 of the secret one. Level 0 and
// numbers beyond the lists have no name.
const char* level_filename_of(int level) {
  if (level >= 1 && level <= MAX_LEVELS_PER_MISSION) return Mission_level_files[level - 1];
  if (level <= -1 && level >= -MAX_SECRET_LEVELS_PER_MISSION)
    return Mission_secret_level_files[-level - 1];
  return nullptr;
}

// The first side found that leads outside counts as the exit, by segment and then by side.
// derive_geometry needs this result.
bool find_exit_side() {
  for (int s = 0; s <= Highest_segment_index; s++)
    for (int side = 0; side < MAX_SIDES_PER_SEGMENT; side++)
      if (Segment_table[s].children[side] == SEGMENT_OUTSIDE) {
        Exit_segment = s;
        Exit_side = side;
        return true;
      }
  Exit_segment = Exit_side = -1;
  return false;
}

// The items into the exit data; false (with a warning) when one is missing
// or wrong.
bool apply_items(const exit_data_items& data, const char* filename) {
  const auto& it = data.items;
  // Further items are ignored.
  if (it.size() < ITEM_COUNT) {
    warning("Exit data %s has %d of its %d items", filename, static_cast<int>(it.size()),
            ITEM_COUNT);
    return false;
  }
  if (!load_exit_picture(&Terrain_picture, it[0], "terrain")) return false;
  if (!bare_name(it[1])) {
    warning("Can't load exit terrain heights from file %s: not a file name", it[1].c_str());
    return false;
  }
  // The heights come before the numbers because the check of the exit point below needs
  // Terrain_size.
  if (!terrain_load_heights(it[1].c_str())) return false;
  int column, row, heading, sat_heading, sat_pitch, size, st_heading, st_pitch;
  if (!parse_pair(it[2].c_str(), &column, &row) || !parse_int(it[3].c_str(), &heading) ||
      !parse_pair(it[5].c_str(), &sat_heading, &sat_pitch) || !parse_int(it[6].c_str(), &size) ||
      !parse_pair(it[7].c_str(), &st_heading, &st_pitch)) {
    warning("Exit data %s: a number is missing", filename);
    return false;
  }
  // The mine is drawn through the four cells around the exit point.
  if (column < 1 || row < 1 || column > Terrain_size - 2 || row > Terrain_size - 2) {
    warning("Exit data %s: exit point %d,%d lies outside the inner grid of %d", filename, column,
            row, Terrain_size);
    return false;
  }
  if (!load_exit_picture(&Satellite_picture, it[4], "satellite")) return false;
  Exit_grid_column = column;
  Exit_grid_row = row;
  Exit_angles = {-0xa00, 0, degrees_to_angle(heading, 1)};
  Satellite_position = direction_of(sat_heading, sat_pitch);
  Satellite_size = clamp_fix(static_cast<int64_t>(size) << 16);
  Station_position = direction_of(st_heading, st_pitch);
  return true;
}

void derive_geometry() {
  const segment* seg = &Segment_table[Exit_segment];
  segment_center_point(&Exit_point, seg);
  segment_orientation(&Exit_orient, seg);
  side_center_point(&Exit_side_point, seg, Exit_side);
  // The terrain meets the mine 20 units below the middle of the exit segment, measured along the
  // mine's own up.
  vec_scale_add(&Exit_ground_point, &Exit_point, &Exit_orient.up, -GROUND_DEPTH);
  matrix t;
  angles_to_matrix(&t, &Exit_angles);
  // For a rotation the transpose is the inverse, so the surface's orientation is the exit's with
  // the turn of Exit_angles taken back. The terrain thus lies tilted against the tunnel.
  matrix_transpose(&t);
  matrix_multiply(&Surface_orient, &Exit_orient, &t);
  // Both directions are turned into the world before the variables are overwritten with points
  // 1024 units from the exit.
  const vector station = to_world(Station_position), satellite = to_world(Satellite_position);
  vec_scale_add(&Station_position, &Exit_point, &station, OUTSIDE_DISTANCE);
  vec_scale_add(&Satellite_position, &Exit_point, &satellite, OUTSIDE_DISTANCE);
  matrix m;
  vector_to_matrix(&m, &satellite, &Surface_orient.up, nullptr);
  // The picture's up stands at right angles to the line from the exit and is 9/4 of the size long:
  // 900 units for the default 400. The product is taken in 64 bits because large sizes would
  // overflow.
  vec_copy_scale(&Satellite_up, &m.up, clamp_fix(static_cast<int64_t>(Satellite_size) * 9 / 4));
}

bool Stars_made;

}  // namespace

exit_data_items exit_data_parse(const std::vector<uint8_t>& bytes, int scrambled) {
  exit_data_items out;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = pos;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') end++;
    size_t next = end;
    // A carriage return with a line feed is one line end, so it is skipped as two bytes.
    if (next < bytes.size())
      next += (bytes[next] == '\r' && next + 1 < bytes.size() && bytes[next + 1] == '\n') ? 2 : 1;
    // A longer line loses its tail, but reading goes on after its real end, so the tail does not
    // become an item.
    std::string line(
        bytes.begin() + static_cast<ptrdiff_t>(pos),
        bytes.begin() + static_cast<ptrdiff_t>(std::min(end, pos + EXIT_DATA_LINE_MAX)));
    pos = next;
    // Unscrambling comes after the split, since line ends are plain in the file, and before the
    // search for ';', which is scrambled.
    if (scrambled) {
      for (char& c : line) {
        uint8_t b = static_cast<uint8_t>(c);
        text_rotate_byte_left(&b);
        b ^= TEXT_SCRAMBLE_BYTE;
        text_rotate_byte_left(&b);
        c = static_cast<char>(b);
      }
    }
    const size_t semi = line.find(';');
    if (semi != std::string::npos) line.resize(semi);
    auto space = [](char c) {
      return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '\0';
    };
    while (!line.empty() && space(line.back())) line.pop_back();
    size_t lead = 0;
    while (lead < line.size() && space(line[lead])) lead++;
    line.erase(0, lead);
    // Lines left empty give no item, so blank and comment lines do not shift the numbering. "
    // 10,20 ; grid" becomes "10,20".
    if (!line.empty()) out.items.push_back(line);
  }
  return out;
}

// Returns 1 once a file was read, even if its contents are refused, which keeps the caller from
// trying another level's file. Success shows only in Endlevel_data_loaded.
int endlevel_load_data_file(const char* level_filename) {
  char name[16];
  exit_data_name(name, sizeof name, level_filename, "END");
  std::vector<uint8_t> bytes;
  int scrambled = 0;
  if (!cfile_read_all(name, &bytes)) {
    exit_data_name(name, sizeof name, level_filename, "txb");
    if (!cfile_read_all(name, &bytes)) return 0;
    scrambled = 1;
  }
  if (apply_items(exit_data_parse(bytes, scrambled), name)) {
    if (find_exit_side()) {
      derive_geometry();
      Endlevel_data_loaded = 1;
    } else {
      warning("Exit data %s: the mine has no side to the outside", name);
    }
  }
  return 1;
}

void endlevel_load_data(int level) {
  // Cleared first, so every failure below leaves the level without a flight.
  Endlevel_data_loaded = 0;
  const char* filename = level_filename_of(level);
  if (!filename || !*filename) return;
  if (endlevel_load_data_file(filename)) return;
  // A level without a file of its own borrows that of level 1, still placed at this mine's own
  // exit.
  if (level != 1 && Mission_last_level >= 1 && endlevel_load_data_file(Mission_level_files[0]))
    return;
  debug_log(2, "Cannot load file text of binary version of <%s>\n", filename);
}

void endlevel_make_stars() {
  for (vector& star : Endlevel_stars) {
    const int64_t x = rand_next(), z = rand_next(), y = rand_next();
    star.x = static_cast<fix>((x - 0x3fff) * (1 << 14));
    star.z = static_cast<fix>((z - 0x3fff) * (1 << 14));
    // Unlike x and z, y has no middle value taken off, so the stars stay on the upper side of the
    // surface.
    star.y = static_cast<fix>((y / 2) * (1 << 14));
  }
}

void endlevel_free_bitmaps() {
  bitmap_free_data(&Terrain_picture);
  bitmap_free_data(&Satellite_picture);
  Terrain_picture = bitmap{};
  Satellite_picture = bitmap{};
}

void endlevel_init() {
  endlevel_make_stars();
  // The stars are made anew on each call, but the clean-up is registered only once.
  if (!Stars_made) std::atexit(endlevel_free_bitmaps);
  Stars_made = true;
}

void endlevel_draw_stars() {
  for (int i = 0; i < ENDLEVEL_STAR_COUNT; i++) {
    if (i % 64 == 0) {
      // Each group of 64 stars is darker than the last: 62, 56, 50 and so on. The colour is looked
      // up only where a group begins.
      const int c = 62 - 6 * (i / 64);
      canvas_set_color(palette_closest_color(c, c, c));
    }
    vector d;
    // Only the direction is turned and the viewer's position is left out, so the stars do not
    // shift as the camera moves.
    point3d_rotate_delta(&d, &Endlevel_stars[i]);
    point3d p;
    p.x = d.x;
    p.y = d.y;
    p.z = d.z;
    // Points outside the view are dropped before projecting.
    if (point3d_code(&p) != 0) continue;
    point3d_project(&p);
    if (p.flags & POINT3D_OVERFLOW) continue;
    draw_pixel_clipped(f2i(p.sx), f2i(p.sy));
  }
}

void endlevel_draw_exit_model() {
  const int model = Mine_destroyed ? Destroyed_exit_model : Exit_model;
  // Without a valid model for the present state the exit is simply not drawn.
  if (model < 0 || model >= Num_polygon_models) return;
  vector pos;
  vec_scale_add(&pos, &Exit_point, &Exit_orient.forward, EXIT_MODEL_AHEAD);
  polymodel_draw(&pos, &Exit_orient, nullptr, model, 0, F1_0, nullptr, nullptr, 0);
}

void endlevel_render_outside(fix eye_offset) {
  object* viewer = Viewer_object;
  View_position = viewer->pos;
  if (eye_offset) vec_scale_add_to(&View_position, &viewer->orient.right, eye_offset);
  render3d_set_view(&viewer->pos, &viewer->orient, Render_zoom);
  canvas_clear(palette_closest_color(0, 0, 0));

  // The stars are stored relative to the surface and need its orientation. It is popped before the
  // satellite, whose position is already in the world.
  render3d_instance_push(&Zero_vector, &Surface_orient);
  endlevel_draw_stars();
  render3d_instance_pop();

  point3d sat, top;
  point3d_rotate(&sat, &Satellite_position);
  vector up;
  point3d_rotate_delta(&up, &Satellite_up);
  point3d_add_delta(&top, &sat, &up);
  // A centre behind the viewer cannot be projected, so the picture is left out.
  if (!(sat.codes & CLIP_BEHIND)) {
    point3d_project(&sat);
    if (!(sat.flags & POINT3D_OVERFLOW) && Satellite_picture.data) {
      const int saved = Tmap_interpolation_mode;
      // Set for this one picture only; the old mode is put back for the drawing that follows.
      Tmap_interpolation_mode = 0;
      draw3d_rod_textured(&Satellite_picture, &sat, Satellite_size, &top, Satellite_size, F1_0);
      Tmap_interpolation_mode = saved;
    }
  }

  // Drawn after the stars and the satellite, so the ground covers what lies behind it.
  terrain_render(&Exit_ground_point, Exit_grid_column, Exit_grid_row);
  endlevel_draw_exit_model();
  if (External_explosion_playing) fireball_draw(&External_explosion);
  // The ship is drawn last with lighting off, outside the mine's lit segments; lighting is then on
  // for whatever is drawn next.
  Tmap_lighting_on = 0;
  object_draw(Local_player_object);
  Tmap_lighting_on = 1;
}

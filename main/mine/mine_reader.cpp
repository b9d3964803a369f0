// The mine section reader.
#include "main/mine/mine_reader.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "main/assets/gamedata.h"
#include "main/mine/level.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/mine/station.h"
#include "main/mine/wall.h"
#include "support/cfile.h"
#include "support/console.h"
#include "support/error.h"

// Turns the mine section of a level file into the segment, vertex and station tables, for several
// level versions and two layouts. mine_read runs read_mine_section, which settles the layout,
// checks the counts, reads the vertices and has read_segment load and check one segment at a time;
// it then publishes the counts, validates the sides and creates the stations.
// Gamesave_current_version and Level_file_name must be set beforehand, as they choose the fields
// and the layout. A refusal at any step returns -1 and leaves an empty mine.
int Have_first_gen_archive;
int Level_new_layout = 1;

namespace {

constexpr int OLD_TEXTURE_TABLE_SIZE = 371;
constexpr int OLD_TEXTURE_LAST = 583;
// Bit 6 of the child mask, above the six side bits: special data is present.
constexpr uint8_t CHILD_MASK_SPECIAL = 0x40;
// Stands for no wall, so the file's byte can name walls 0 to 254.
constexpr uint8_t NO_WALL_BYTE = 255;
// In the compact layout, bit 15 of the texture word says that an overlay word follows.
constexpr uint16_t TEXTURE_HAS_OVERLAY = 0x8000;

// A first-generation texture rule: lo..hi map to themselves + offset, or a
// single number to a value (another value with the first game's archive).
struct old_texture_rule {
  int16_t lo, hi;
  int16_t plain, archive;  // for ranges: plain is the offset
  bool range;
};

// A range rule: R(13, 16, -10) maps 13 to 3 and 16 to 6, with or without the archive.
constexpr old_texture_rule R(int lo, int hi, int offset) {
  return {static_cast<int16_t>(lo), static_cast<int16_t>(hi), static_cast<int16_t>(offset), 0,
          true};
}
// A single-number rule: V(0, 43, 137) maps 0 to 43, or to 137 when the archive is there.
constexpr old_texture_rule V(int n, int plain, int archive) {
  return {static_cast<int16_t>(n), static_cast<int16_t>(n), static_cast<int16_t>(plain),
          static_cast<int16_t>(archive), false};
}
constexpr old_texture_rule V(int n, int value) { return V(n, value, value); }

// Together the rules cover 0 to 370 without a gap. A number dropped from them would quietly map to
// texture 0, the value the table starts with.
constexpr old_texture_rule Old_texture_rules[] = {
    V(0, 43, 137),    V(1, 0),          V(2, 43, 137),    V(3, 1),          V(4, 43, 137),
    V(5, 43, 137),    R(6, 7, 264),     V(8, 2),          V(9, 62, 138),    V(10, 272),
    V(11, 117, 139),  V(12, 12, 140),   R(13, 16, -10),   V(17, 52, 141),   V(18, 129),
    V(19, 7),         V(20, 22, 142),   V(21, 9, 143),    R(22, 24, -14),   V(25, 12, 144),
    R(26, 27, -15),   V(28, 11, 145),   R(29, 37, -16),   V(38, 163),       V(39, 147),
    V(40, 22),        V(41, 266),       R(42, 43, -19),   V(44, 136),       R(45, 48, -20),
    V(49, 43, 146),   V(50, 131),       R(51, 54, -22),   V(55, 165),       V(56, 33),
    V(57, 132),       R(58, 87, -24),   V(88, 197),       R(89, 131, -25),  V(132, 167),
    R(133, 140, -26), V(141, 110, 148), R(142, 146, -27), V(147, 93, 149),  R(148, 153, -28),
    V(154, 27, 150),  V(155, 126),      R(156, 157, 44),  V(158, 186),      V(159, 190),
    V(160, 206, 151), V(161, 114, 152), R(162, 166, 40),  V(167, 206, 153), V(168, 206, 154),
    V(169, 206, 155), V(170, 227, 156), V(171, 206, 157), R(172, 173, 35),  V(174, 202, 158),
    V(175, 206, 159), R(176, 184, 33),  V(185, 217, 160), R(186, 192, 32),  V(193, 206, 161),
    V(194, 203, 162), V(195, 234, 166), R(196, 197, 29),  V(198, 225, 167), V(199, 206, 168),
    V(200, 206, 169), V(201, 227),      V(202, 206, 170), R(203, 209, 25),  V(210, 234, 171),
    V(211, 206, 172), R(212, 219, 23),  V(220, 242, 173), R(221, 222, 22),  V(223, 313, 174),
    R(224, 225, 21),  V(226, 164),      V(227, 179),      V(228, 196),      V(229, 15, 175),
    V(230, 15, 176),  R(231, 239, 18),  V(240, 6, 177),   V(241, 130),      V(242, 78, 178),
    V(243, 33, 180),  R(244, 245, 14),  V(246, 321, 181), R(247, 249, 13),  V(250, 340),
    V(251, 412),      R(252, 253, 158), R(254, 256, 9),   V(257, 249, 182), V(258, 251, 183),
    V(259, 252, 184), V(260, 256, 185), R(261, 262, 12),  V(263, 281, 187), R(264, 265, 11),
    V(266, 279, 188), R(267, 281, 10),  V(282, 293),      V(283, 295, 189), R(284, 285, 11),
    V(286, 298),      R(287, 297, 13),  V(298, 364, 191), R(299, 314, 12),  V(315, 361, 192),
    R(316, 326, 11),  R(327, 329, 25),  V(330, 380),      V(331, 379),      V(332, 355),
    V(333, 409),      R(334, 340, 22),  V(341, 364),      V(342, 363),      V(343, 366),
    V(344, 365),      V(345, 368),      V(346, 376),      V(347, 370),      V(348, 367),
    V(349, 372),      V(350, 369),      R(351, 352, 23),  V(353, 371),      V(354, 377),
    V(355, 408),      V(356, 378),      R(357, 361, 26),  V(362, 388, 194), V(363, 388),
    R(364, 369, 27),  V(370, 392, 195),
};

// The table for 0..370: the number without and with the first game's archive.
struct old_texture_entry {
  int16_t plain, archive;
};
// Expands the rules into one entry per number, so that a conversion is a plain lookup. It runs at
// compile time, where a rule reaching past 370 would fail to compile.
constexpr std::array<old_texture_entry, OLD_TEXTURE_TABLE_SIZE> build_old_texture_table() {
  std::array<old_texture_entry, OLD_TEXTURE_TABLE_SIZE> t{};
  for (const old_texture_rule& r : Old_texture_rules)
    for (int n = r.lo; n <= r.hi; n++) {
      int16_t v = r.range ? static_cast<int16_t>(n + r.plain) : r.plain;
      t[static_cast<size_t>(n)] = {v, r.range ? v : r.archive};
    }
  return t;
}
constexpr auto Old_texture_table = build_old_texture_table();

// Inclusive ranges of first-generation texture numbers, searched by old_texture_uses_old_bitmap.
constexpr int16_t Old_bitmap_ranges[][2] = {
    {0, 0},     {2, 2},     {4, 7},     {9, 12},    {17, 18},   {20, 21},   {25, 25},   {28, 28},
    {38, 39},   {41, 41},   {44, 44},   {49, 50},   {55, 55},   {57, 57},   {88, 88},   {132, 132},
    {141, 141}, {147, 147}, {154, 155}, {158, 161}, {167, 171}, {174, 175}, {185, 185}, {193, 195},
    {198, 200}, {202, 202}, {210, 211}, {220, 220}, {226, 230}, {240, 243}, {246, 246}, {250, 253},
    {257, 260}, {263, 263}, {266, 266}, {283, 283}, {298, 298}, {315, 315}, {317, 317}, {319, 321},
    {330, 333}, {349, 349}, {351, 355}, {357, 359}, {362, 362}, {370, 370},
};

// Shareware levels number the textures above 370 by other steps.
struct shareware_step {
  int16_t lo, hi, offset;
};
// The steps join up from 371 to 583, so each number there has one: 371 becomes 371 + 68 = 439.
constexpr shareware_step Shareware_steps[] = {
    {371, 409, 68},  {410, 416, 73},  {417, 445, 91},  {446, 452, 104},
    {453, 461, 111}, {462, 485, 117}, {486, 493, 141}, {494, 583, 147},
};

bool texture_in_range(int texture) { return texture >= 0 && texture < NumTextures; }

// The segment block of one segment (neighbours, corners, special data,
// light, walls, textures); -1 refuses.
int read_segment(byte_reader* r, int segnum, int num_segments, int num_vertices) {
  const int version = Gamesave_current_version;
  segment* seg = &Segment_table[segnum];
  segment_extra* extra = &Segment_extras[segnum];
  *seg = segment{};
  *extra = segment_extra{SEGMENT_SPECIAL_NONE, -1, 0, 0, 0};
  seg->objects = -1;
  // The shareware layout has no mask byte; 0x7f acts as one with the six neighbours and the
  // special data present.
  const uint8_t child_mask = Level_new_layout ? byte_read_u8(r) : 0x7f;

  // A clear bit means the file holds nothing for that side, so no bytes may be consumed for it.
  auto read_children = [&] {
    for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++)
      seg->children[k] = (child_mask & (1 << k)) ? byte_read_s16(r) : SEGMENT_NONE;
  };
  auto read_vertex_numbers = [&] {
    for (int16_t& v : seg->verts) v = byte_read_s16(r);
  };
  // The station number takes two bytes here, of which the low one is kept; the later extras block
  // stores it in one.
  auto read_special = [&] {
    if (child_mask & CHILD_MASK_SPECIAL) {
      extra->special = byte_read_u8(r);
      extra->maker = byte_read_s8(r);
      extra->station = static_cast<uint8_t>(byte_read_s16(r));
    } else {
      extra->special = SEGMENT_SPECIAL_NONE;
      extra->maker = -1;
      extra->station = 0;
    }
  };
  // The order of the fields depends on the version, and a wrong order would shift everything read
  // after it. Version 5 puts the special data first, versions up to 1 put it last, and the others
  // have none in this block.
  if (version == 5) {
    read_special();
    read_vertex_numbers();
    read_children();
  } else {
    read_children();
    read_vertex_numbers();
    if (version <= 1) read_special();
  }
  // Widens 16 bits to a fix: 0x1000 << 4 is 0x10000, or 1.0. Later versions bring a full fix in
  // the extras block.
  if (version <= 5) extra->static_light = static_cast<fix>(byte_read_u16(r)) << 4;

  const uint8_t wall_mask = Level_new_layout ? byte_read_u8(r) : 0x3f;
  // The walls of all six sides come before the first texture, and the texture loop needs them to
  // know which sides have data, so the two loops cannot be merged.
  for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
    seg->sides[k].wall = -1;
    if (wall_mask & (1 << k)) {
      uint8_t w = byte_read_u8(r);
      if (w != NO_WALL_BYTE) seg->sides[k].wall = w;
    }
  }
  for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
    side* s = &seg->sides[k];
    // An open side without a wall has no texture data in the file. Reading some for it would put
    // the reader out of step.
    if (seg->children[k] != SEGMENT_NONE && s->wall == -1) continue;
    uint16_t texture_word = byte_read_u16(r);
    uint16_t overlay = 0;
    if (Level_new_layout) {
      if (texture_word & TEXTURE_HAS_OVERLAY) overlay = byte_read_u16(r);
      // Takes off the overlay marker, which is not part of the texture number.
      texture_word &= 0x7fff;
    } else {
      overlay = byte_read_u16(r);
    }
    if (version <= 1) {
      texture_word = old_texture_convert(texture_word);
      // An overlay of 0 means none and must stay 0; the conversion would turn it into texture 43
      // or 137.
      if (overlay != 0) overlay = old_texture_convert(overlay);
    }
    s->texture = static_cast<int16_t>(texture_word);
    s->overlay = overlay;
    // Scales the 16-bit file values to fix: 2048 * 32 is 1.0 for u and v, and 0x8000 * 2 is 1.0
    // for light.
    for (uvl& c : s->corners) {
      c.u = byte_read_s16(r) * 32;
      c.v = byte_read_s16(r) * 32;
      c.l = byte_read_u16(r) * 2;
    }
  }
  // Tested before the values are checked, so that a short file is reported as such and not as a
  // bad neighbour or vertex.
  if (!byte_reader_ok(r)) return level_refuse("the mine section is cut short");

  for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
    // Checked against the full segment count and not against segnum, since a neighbour may come
    // later in the file.
    int child = seg->children[k];
    if (child < SEGMENT_OUTSIDE || child >= num_segments)
      return level_refuse("segment %d side %d: neighbour %d", segnum, k, child);
    const side* s = &seg->sides[k];
    // The bound is the size of the wall table, not the number of walls the level has.
    if (s->wall >= MAX_WALLS)
      return level_refuse("segment %d side %d: wall %d", segnum, k, s->wall);
    // The same sides that had texture data read above; the others keep the zeros of a fresh
    // segment.
    if (child == SEGMENT_NONE || s->wall != -1) {
      if (!texture_in_range(s->texture) || side_overlay_texture(s) >= NumTextures)
        return level_refuse("segment %d side %d: texture %d, overlay %d of %d", segnum, k,
                            s->texture, side_overlay_texture(s), NumTextures);
    }
  }
  for (int16_t v : seg->verts)
    if (v < 0 || v >= num_vertices)
      return level_refuse("segment %d: vertex %d of %d", segnum, v, num_vertices);
  return 0;
}

}  // namespace

void mine_log(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

int old_texture_uses_old_bitmap(int texture) {
  for (const auto& range : Old_bitmap_ranges)
    if (texture >= range[0] && texture <= range[1]) return 1;
  return 0;
}

uint16_t old_texture_convert(uint16_t word) {
  // Read as signed, so a word with bit 15 set is negative and passes both number ranges on its way
  // to the rotation test.
  int n = static_cast<int16_t>(word);
  if (n >= 0 && n < OLD_TEXTURE_TABLE_SIZE) {
    const old_texture_entry& e = Old_texture_table[static_cast<size_t>(n)];
    return static_cast<uint16_t>(Have_first_gen_archive ? e.archive : e.plain);
  }
  if (n >= OLD_TEXTURE_TABLE_SIZE && n <= OLD_TEXTURE_LAST) {
    // One step serves the compact layout: 371 becomes 435 and 583 becomes 647.
    if (Level_new_layout) return static_cast<uint16_t>(n + 64);
    for (const shareware_step& s : Shareware_steps)
      if (n >= s.lo && n <= s.hi) return static_cast<uint16_t>(n + s.offset);
  }
  // Converts the number without its rotation bits, then puts those bits back on the result.
  if (word & OVERLAY_ROTATION_MASK)
    return static_cast<uint16_t>((word & OVERLAY_ROTATION_MASK) |
                                 old_texture_convert(word & OVERLAY_TEXTURE_MASK));
  warning("can't convert unknown karvane 1 texture #%d.\n", word & OVERLAY_TEXTURE_MASK);
  return word;
}

namespace {

// Looks from the first dot, so a name such as "a.b.skl" counts as compact, and so does one ending
// in ".SKL".
int new_layout(const char* level_file_name) {
  const char* dot = std::strchr(level_file_name, '.');
  return !(dot && std::strcmp(dot, ".skl") == 0);
}

// The compiled version and the two counts that open the mine section.
uint8_t read_counts(byte_reader* r, int compact, int* num_vertices, int* num_segments) {
  // The counts are 16 bits wide in the compact layout and 32 in the other, so the layout must be
  // known before the first of them is read.
  const uint8_t compiled_version = byte_read_u8(r);
  *num_vertices = compact ? byte_read_s16(r) : byte_read_s32(r);
  *num_segments = compact ? byte_read_s16(r) : byte_read_s32(r);
  return compiled_version;
}

int read_mine_section(byte_reader* r) {
  // This and the layout must be settled before any segment is read: read_segment and
  // old_texture_convert both depend on them.
  Have_first_gen_archive = cfile_exist("karvane.pig") != 0;
  Level_new_layout = new_layout(Level_file_name);
  stations_reset();

  int num_vertices, num_segments;
  const uint8_t compiled_version = read_counts(r, Level_new_layout, &num_vertices, &num_segments);
  if (compiled_version != 0) mine_log("compiled mine version=%i\n", compiled_version);
  if (!byte_reader_ok(r)) return level_refuse("the mine section is cut short");
  // The counts bound the loops that fill the fixed tables, so they are checked before the first
  // vertex is stored.
  if (num_vertices < 0 || num_vertices > MAX_VERTICES)
    return level_refuse("%d vertices (at most %d)", num_vertices, MAX_VERTICES);
  if (num_segments < 0 || num_segments > MAX_SEGMENTS)
    return level_refuse("%d segments (at most %d)", num_segments, MAX_SEGMENTS);
  for (int i = 0; i < num_vertices; i++) byte_read_vector(r, &Mine_vertices[i]);
  if (!byte_reader_ok(r)) return level_refuse("the mine section is cut short");
  for (int i = 0; i < num_segments; i++)
    if (read_segment(r, i, num_segments, num_vertices) < 0) return -1;

  // Published before the validation, which takes no arguments and has to find the mine through
  // these globals. A mine of 0 segments gives a highest index of -1, and loops up to it do not
  // run.
  Num_vertices = num_vertices;
  Highest_vertex_index = num_vertices - 1;
  Num_segments = num_segments;
  Highest_segment_index = num_segments - 1;
  if (int bad = segments_validate_all())
    return level_refuse("%d sides with a face of no area", bad);

  const int version = Gamesave_current_version;
  // Counted here so that a mine with too many is refused before the station beyond the limit is
  // created.
  int stations = 0, makers = 0;
  for (int i = 0; i < num_segments; i++) {
    segment_extra* extra = &Segment_extras[i];
    // From version 6 the extras follow the last segment as a block of their own and replace the
    // defaults that read_segment set.
    if (version > 5) {
      extra->special = byte_read_u8(r);
      extra->maker = byte_read_s8(r);
      extra->station = byte_read_u8(r);
      extra->ambient = byte_read_u8(r);
      extra->static_light = byte_read_fix(r);
      if (!byte_reader_ok(r)) return level_refuse("the segment extras are cut short");
    }
    int kind = extra->special;
    if (kind > STATION_MAX_KIND) return level_refuse("segment %d: special kind %d", i, kind);
    if (kind == SEGMENT_SPECIAL_ROBOT_MAKER && ++makers > MAX_ROBOT_MAKERS)
      return level_refuse("more than %d robot makers", MAX_ROBOT_MAKERS);
    // A robot maker counts here as well as in the test above, so it uses up a place under both
    // limits.
    if (kind >= SEGMENT_SPECIAL_FUEL && kind <= SEGMENT_SPECIAL_ROBOT_MAKER &&
        ++stations > MAX_STATIONS)
      return level_refuse("more than %d stations", MAX_STATIONS);
    station_create_for_segment(i, kind);
  }
  objects_reset_from(1);
  return 0;
}

}  // namespace

// Resets the counts and leaves the tables as they are; with a highest index of -1, loops over the
// mine find nothing.
void mine_reset() {
  Num_vertices = Num_segments = 0;
  Highest_vertex_index = Highest_segment_index = -1;
  Num_stations = Num_robot_makers = 0;
}

// Takes the layout from the name it is given and leaves Level_new_layout and the loaded mine
// alone, so it can be called while a level is in use.
int mine_segment_count(byte_reader* r, const char* level_file_name) {
  int num_vertices, num_segments;
  read_counts(r, new_layout(level_file_name), &num_vertices, &num_segments);
  if (!byte_reader_ok(r) || num_segments < 0 || num_segments > MAX_SEGMENTS) return -1;
  return num_segments;
}

// A refusal can come after the new counts were published, for instance when the extras are cut
// short, which is why failure has to reset the mine.
int mine_read(byte_reader* r) {
  if (read_mine_section(r) == 0) return 0;
  // Nothing of a refused mine stays in use.
  mine_reset();
  return -1;
}

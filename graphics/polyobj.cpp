// Polygon-model interpreter and the load-time check of its byte code.
#include "graphics/polyobj.h"

#include <cstdlib>
#include <vector>

#include "graphics/palette.h"
#include "support/bytes.h"
#include "support/error.h"

point3d* Interp_points;
point3d* Interp_point_list[MODEL_INTERP_MAX_VERTICES];
int Interp_glow_index = -1;
int16_t Interp_highest_texture = -1;
const angles Zero_angles = {0, 0, 0};

namespace {

const char INVALID_MODEL[] = "invalid polygon model\n";

inline vector rdvec(const uint8_t* p) {
  return {byte_load_s32(p), byte_load_s32(p + 4), byte_load_s32(p + 8)};
}

// Size of a polygon record's index block: n indices padded to an odd count.
inline int poly_index_bytes(int n) { return 2 * (n | 1); }

void build_point_list(const uint8_t* indices, int n) {
  for (int i = 0; i < n; i++) Interp_point_list[i] = &Interp_points[byte_load_s16(indices + 2 * i)];
}

// The light of a textured polygon from its normal: L x (1/4 - 3/4 cos).
fix normal_light(const vector* normal, fix light) {
  const int64_t t = 3 * static_cast<int64_t>(vec_dot(&Render3d_view_matrix.forward, normal)) / 4;
  return fix_mul(static_cast<fix>(0x4000 - t), light);
}

int fade_level(fix light) {
  const int level = fix_mul(32 * F1_0, light) >> 16;
  return level < 0 ? 0 : (level > 32 ? 32 : level);
}

void rotate_points(const uint8_t* vectors, int first, int n) {
  for (int i = 0; i < n; i++) {
    const vector v = rdvec(vectors + 12 * i);
    point3d_rotate(&Interp_points[first + i], &v);
  }
}

void draw_rod(const uint8_t* p, bitmap** textures) {
  const vector top_v = rdvec(p + 4), bottom_v = rdvec(p + 20);
  point3d top, bottom;
  point3d_rotate(&bottom, &bottom_v);
  point3d_rotate(&top, &top_v);
  const fix bottom_w = static_cast<int16_t>(byte_load_s32(p + 16) & 0xffff);
  const fix top_w = static_cast<int16_t>(byte_load_s32(p + 32) & 0xffff);
  draw3d_rod_textured(textures[byte_load_s16(p + 2)], &bottom, bottom_w, &top, top_w, F1_0);
}

// --- Load-time check ---------------------------------------------------

// What the records visited make of each byte of the byte code. Drawing
// writes the light of each textured polygon into the l fields of its
// triples; no record may read those bytes as anything else, or a draw would
// rewrite the stream the check passed.
enum byte_use : uint8_t {
  BYTE_READ = 1,     // part of a record other than a light field
  BYTE_LIGHT = 2,    // a light field that drawing writes
  RECORD_START = 4,  // a record beginning here has been marked
};

struct scan_state {
  const uint8_t* data;
  int size;
  uint8_t* uses;  // one entry per byte of data, shared by the model's streams
  int texture_count;
  int max_submodel_nesting;  // submodel records that may be open at once
  long budget;               // records that may still be visited
};

void mark_bytes(uint8_t* uses, int from, int count, uint8_t use) {
  for (int i = from; i < from + count; i++) uses[i] |= use;
}

// A record of `size` bytes at offset, of which the last `triples` x 12
// are a textured polygon's (u, v, l) triples: their l fields are marked as
// written, the rest as read. A record is laid out by its own bytes, so one
// met again needs no second marking.
void mark_record(scan_state& s, int offset, int size, int triples = 0) {
  if (s.uses[offset] & RECORD_START) return;
  const int head = size - 12 * triples;
  mark_bytes(s.uses, offset, head, BYTE_READ);
  for (int i = 0; i < triples; i++) {
    const int at = offset + head + 12 * i;
    mark_bytes(s.uses, at, 8, BYTE_READ);
    mark_bytes(s.uses, at + 8, 4, BYTE_LIGHT);
  }
  s.uses[offset] |= RECORD_START;
}

[[noreturn]] void invalid() {
  error_fatal(INVALID_MODEL);
  std::abort();
}

void check_point(int index) {
  if (index < 0 || index >= MODEL_INTERP_MAX_POINTS) invalid();
}

void check_texture(const scan_state& s, int index) {
  if (index < 0 || (s.texture_count >= 0 && index >= s.texture_count)) invalid();
}

void scan_stream(scan_state& s, int offset, int nesting, int submodel_nesting);

int sub_stream(const scan_state& s, int record, int rel) {
  const int target = record + rel;
  if (rel == 0 || target < 0 || target > s.size - 2) invalid();
  return target;
}

void scan_stream(scan_state& s, int offset, int nesting, int submodel_nesting) {
  if (nesting > MODEL_INTERP_MAX_NESTING || submodel_nesting > s.max_submodel_nesting) invalid();
  for (;;) {
    if (--s.budget < 0 || offset < 0 || offset > s.size - 2) invalid();
    const uint8_t* p = s.data + offset;
    const int remaining = s.size - offset;
    const uint16_t op = byte_load_u16(p);
    auto need = [&](long bytes) {
      if (bytes > remaining) invalid();
    };
    switch (op) {
      case MODEL_OP_END: mark_record(s, offset, 2); return;
      case MODEL_OP_POINTS: {
        need(4);
        const int n = byte_load_s16(p + 2);
        if (n < 0 || n > MODEL_INTERP_MAX_POINTS) invalid();
        need(4 + 12L * n);
        mark_record(s, offset, 4 + 12 * n);
        offset += 4 + 12 * n;
        break;
      }
      case MODEL_OP_POINTS_AT: {
        need(8);
        const int n = byte_load_s16(p + 2), first = byte_load_s16(p + 4);
        if (n < 0 || first < 0 || first + n > MODEL_INTERP_MAX_POINTS) invalid();
        need(8 + 12L * n);
        mark_record(s, offset, 8 + 12 * n);
        offset += 8 + 12 * n;
        break;
      }
      case MODEL_OP_FLAT_POLY:
      case MODEL_OP_TEXTURED_POLY: {
        need(30);
        const int n = byte_load_s16(p + 2);
        if (n < 1 || n > MODEL_INTERP_MAX_VERTICES) invalid();
        const int triples = op == MODEL_OP_TEXTURED_POLY ? n : 0;
        const int size = 30 + poly_index_bytes(n) + 12 * triples;
        need(size);
        mark_record(s, offset, size, triples);
        for (int i = 0; i < n; i++) check_point(byte_load_s16(p + 30 + 2 * i));
        if (op == MODEL_OP_TEXTURED_POLY) {
          const int texture = byte_load_s16(p + 28);
          check_texture(s, texture);
          if (texture > Interp_highest_texture)
            Interp_highest_texture = static_cast<int16_t>(texture);
        }
        offset += size;
        break;
      }
      case MODEL_OP_SORT_NORMAL: {
        need(32);
        mark_record(s, offset, 32);
        const int front = sub_stream(s, offset, byte_load_s16(p + 28));
        const int back = sub_stream(s, offset, byte_load_s16(p + 30));
        scan_stream(s, front, nesting + 1, submodel_nesting);
        scan_stream(s, back, nesting + 1, submodel_nesting);
        offset += 32;
        break;
      }
      case MODEL_OP_ROD:
        need(36);
        mark_record(s, offset, 36);
        check_texture(s, byte_load_s16(p + 2));
        offset += 36;
        break;
      case MODEL_OP_SUBMODEL: {
        need(20);
        mark_record(s, offset, 20);
        const int angle = byte_load_s16(p + 2);
        if (angle < 0 || angle >= MODEL_INTERP_MAX_SUBMODELS) invalid();
        scan_stream(s, sub_stream(s, offset, byte_load_s16(p + 16)), nesting + 1,
                    submodel_nesting + 1);
        offset += 20;
        break;
      }
      case MODEL_OP_GLOW: {
        need(4);
        mark_record(s, offset, 4);
        const int glow = byte_load_s16(p + 2);
        if (glow < 0 || glow >= MODEL_INTERP_MAX_GLOWS) invalid();
        offset += 4;
        break;
      }
      default: invalid();
    }
  }
}

// Scans the stream at `at` of the model's byte code with its own bounds (its
// sub-streams may not reach before it), recording the bytes it uses.
void scan_entry(const uint8_t* data, int size, uint8_t* uses, int at, int texture_count,
                int open_instances) {
  if (at < 0 || at > size - 2) invalid();
  // A well-formed model visits each record once: more visits than the data
  // could hold records means sub-streams are shared in a loop.
  scan_state s = {
      data + at,      size - at, uses + at, texture_count, INSTANCE_STACK_DEPTH - open_instances,
      (size - at) / 2};
  scan_stream(s, 0, 0, 0);
}

void check_light_fields(const std::vector<uint8_t>& uses) {
  for (uint8_t use : uses)
    if ((use & BYTE_READ) && (use & BYTE_LIGHT)) invalid();
}

// The walk both interpreters make through a model's records: the points,
// polygon and sort-normal records go to the interpreter's own `v`
// (v.points(vectors, first, n), v.flat(record, n), v.textured(record, n),
// v.half(record) for each half of a sort-normal record, the half that faces
// away from the eye first); rods, submodels and glow records are the same
// for both. glow null: glow records are skipped.
template <typename Visitor>
int model_walk(uint8_t* p, bitmap** textures, const angles* anim, fix light, const fix* glow,
               Visitor& v) {
  for (;;) {
    const uint16_t op = byte_load_u16(p);
    switch (op) {
      case MODEL_OP_END: return 1;
      case MODEL_OP_POINTS: {
        const int n = byte_load_s16(p + 2);
        v.points(p + 4, 0, n);
        p += 4 + 12 * n;
        break;
      }
      case MODEL_OP_POINTS_AT: {
        const int n = byte_load_s16(p + 2);
        v.points(p + 8, byte_load_s16(p + 4), n);
        p += 8 + 12 * n;
        break;
      }
      case MODEL_OP_FLAT_POLY: {
        const int n = byte_load_s16(p + 2);
        v.flat(p, n);
        p += 30 + poly_index_bytes(n);
        break;
      }
      case MODEL_OP_TEXTURED_POLY: {
        const int n = byte_load_s16(p + 2);
        v.textured(p, n);
        p += 30 + poly_index_bytes(n) + 12 * n;
        break;
      }
      case MODEL_OP_SORT_NORMAL: {
        const vector normal = rdvec(p + 4), point = rdvec(p + 16);
        uint8_t* front = p + byte_load_s16(p + 28);
        uint8_t* back = p + byte_load_s16(p + 30);
        const bool facing = draw3d_check_facing(&point, &normal);
        v.half(facing ? back : front);
        v.half(facing ? front : back);
        p += 32;
        break;
      }
      case MODEL_OP_ROD:
        draw_rod(p, textures);
        p += 36;
        break;
      case MODEL_OP_SUBMODEL: {
        const angles* a = anim != nullptr ? &anim[byte_load_s16(p + 2)] : &Zero_angles;
        const vector offset = rdvec(p + 4);
        render3d_instance_push_angles(&offset, a);
        model_interp_draw(p + byte_load_s16(p + 16), textures, anim, light, glow);
        render3d_instance_pop();
        p += 20;
        break;
      }
      case MODEL_OP_GLOW:
        if (glow != nullptr) Interp_glow_index = byte_load_s16(p + 2);
        p += 4;
        break;
      default: error_fatal(INVALID_MODEL);
    }
  }
}

}  // namespace

void model_interp_set_points(point3d* points) { Interp_points = points; }

void model_interp_scan(const uint8_t* data, int size, int texture_count, int open_instances) {
  Interp_highest_texture = -1;
  if (data == nullptr || size < 2) invalid();
  std::vector<uint8_t> uses(static_cast<size_t>(size));
  scan_entry(data, size, uses.data(), 0, texture_count, open_instances);
  check_light_fields(uses);
}

void model_interp_scan_model(const uint8_t* data, int size, const int32_t* entries, int n_entries,
                             int texture_count) {
  Interp_highest_texture = -1;
  if (data == nullptr || size < 2) invalid();
  std::vector<uint8_t> uses(static_cast<size_t>(size));
  scan_entry(data, size, uses.data(), 0, texture_count, 1);
  const int16_t highest = Interp_highest_texture;
  for (int i = 0; i < n_entries; i++)
    scan_entry(data, size, uses.data(), entries[i], texture_count, 2);
  check_light_fields(uses);
  Interp_highest_texture = highest;
}

int model_interp_draw(uint8_t* data, bitmap** textures, const angles* anim, fix light,
                      const fix* glow) {
  Interp_glow_index = -1;
  struct {
    bitmap** textures;
    const angles* anim;
    fix light;
    const fix* glow;
    void points(const uint8_t* vectors, int first, int n) { rotate_points(vectors, first, n); }
    void flat(const uint8_t* p, int n) {
      const vector point = rdvec(p + 4), normal = rdvec(p + 16);
      if (!draw3d_check_facing(&point, &normal)) return;
      const int color = palette_closest_color_15bpp(byte_load_u16(p + 28));
      canvas_set_color(Fade_table[fade_level(light) * 256 + color]);
      build_point_list(p + 30, n);
      draw3d_poly(n, Interp_point_list);
    }
    void textured(uint8_t* p, int n) {
      const vector point = rdvec(p + 4), normal = rdvec(p + 16);
      uint8_t* triples = p + 30 + poly_index_bytes(n);
      if (!draw3d_check_facing(&point, &normal)) return;
      fix l;
      if (Interp_glow_index >= 0) {
        l = glow[Interp_glow_index];
        Interp_glow_index = -1;
      } else {
        l = normal_light(&normal, light);
      }
      uvl uvls[MODEL_INTERP_MAX_VERTICES];
      for (int i = 0; i < n; i++) {
        byte_store_u32(triples + 12 * i + 8, static_cast<uint32_t>(l));
        uvls[i] = {byte_load_s32(triples + 12 * i), byte_load_s32(triples + 12 * i + 4), l};
      }
      build_point_list(p + 30, n);
      draw3d_tmap(n, Interp_point_list, uvls, textures[byte_load_s16(p + 28)]);
    }
    void half(uint8_t* p) { model_interp_draw(p, textures, anim, light, glow); }
  } v{textures, anim, light, glow};
  return model_walk(data, textures, anim, light, glow, v);
}

int model_interp_draw_morphing(uint8_t* data, bitmap** textures, const angles* anim, fix light,
                               const vector* morph_points) {
  Interp_glow_index = -1;
  struct {
    bitmap** textures;
    const angles* anim;
    fix light;
    const vector* morph_points;
    void points(const uint8_t*, int first, int n) {
      for (int i = 0; i < n; i++) point3d_rotate(&Interp_points[first + i], &morph_points[i]);
    }
    void flat(const uint8_t* p, int n) {
      canvas_set_color(palette_closest_color_15bpp(byte_load_u16(p + 28)));
      const uint8_t* idx = p + 30;
      for (int i = 2; i < n; i++) {
        point3d* tri[3] = {&Interp_points[byte_load_s16(idx)],
                           &Interp_points[byte_load_s16(idx + 2 * (i - 1))],
                           &Interp_points[byte_load_s16(idx + 2 * i)]};
        draw3d_poly_if_facing(3, tri, nullptr, nullptr);
      }
    }
    void textured(const uint8_t* p, int n) {
      const vector normal = rdvec(p + 16);
      const fix l = normal_light(&normal, light);
      const uint8_t* idx = p + 30;
      const uint8_t* triples = idx + poly_index_bytes(n);
      bitmap* bm = textures[byte_load_s16(p + 28)];
      auto corner = [&](int k) {
        return uvl{byte_load_s32(triples + 12 * k), byte_load_s32(triples + 12 * k + 4), l};
      };
      for (int i = 2; i < n; i++) {
        point3d* tri[3] = {&Interp_points[byte_load_s16(idx)],
                           &Interp_points[byte_load_s16(idx + 2 * (i - 1))],
                           &Interp_points[byte_load_s16(idx + 2 * i)]};
        const uvl uvls[3] = {corner(0), corner(i - 1), corner(i)};
        draw3d_tmap_if_facing(3, tri, uvls, bm, nullptr, nullptr);
      }
    }
    void half(uint8_t* p) { model_interp_draw_morphing(p, textures, anim, light, morph_points); }
  } v{textures, anim, light, morph_points};
  // Submodels are drawn whole, without glow.
  return model_walk(data, textures, anim, light, nullptr, v);
}

// The model table and the loading of models from the game-data file.
#include "main/assets/polymodel.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/blit.h"
#include "graphics/draw.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "graphics/polyobj.h"
#include "graphics/render3d.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "support/bytes.h"
#include "support/console.h"
#include "support/error.h"

// Fills a fixed table of models from game-data records or standalone model files, checks their
// byte code and draws them through the model interpreter. A game-data model arrives in two steps,
// the header first and then the byte code, whose size the header gives. polymodel_load does the
// whole job for a file: it parses the chunks, scans the code, computes the boxes and only then
// counts the slot. Drawing picks a detail level, pages in the textures and runs the byte code
// inside a pushed instance. The texture list and the point buffer are shared globals that the next
// draw overwrites.
polygon_model Polygon_model_table[MAX_POLYGON_MODELS];
int Num_polygon_models;

namespace {
// Keeps polymodel_free_all from being registered with atexit again when the table is initialised
// more than once.
bool Free_registered = false;
joint_angles_builder Joint_angles_hook = nullptr;
}  // namespace

void polymodel_set_joint_angles_hook(joint_angles_builder build) { Joint_angles_hook = build; }

// Checks the byte code of a model before it is ever drawn: the whole stream,
// and each submodel's stream on its own (a submodel is drawn alone when an
// object shows only some of its parts, inside a second instance about its
// box's centre), against the texture count (-1: any). Leaves
// Interp_highest_texture as the whole stream's highest texture.
static void polymodel_check_code(const polygon_model* pm, int texture_count) {
  // A game-data header brings n_models in unchecked, so it is clamped to the ten entries
  // submodel_ptrs has before the scan walks them.
  const int n = std::clamp(pm->n_models, 0, MAX_SUBMODELS);
  model_interp_scan_model(pm->model_data, pm->model_data_size, pm->submodel_ptrs, n, texture_count);
}

// The first submodel that does not hang from the root through its parents
// (a parent outside the model, or a loop of parents); 0 when all do.
// Only the submodels the table holds count, whatever the model's count says.
static int polymodel_unrooted_submodel(const polygon_model* pm) {
  // Submodel 0 is the root and its own parent entry is not looked at. Every other submodel is
  // followed upwards until it reaches 0.
  const int n = std::clamp(pm->n_models, 0, MAX_SUBMODELS);
  for (int i = 1; i < n; i++) {
    int m = i;
    for (int steps = 0; m != 0; steps++) {
      // A chain without a loop reaches the root in fewer than n hops, so needing n means a loop.
      // With n = 3 and submodels 1 and 2 naming each other, the walk from 1 goes 2, 1, 2 and then
      // returns 1. SUBMODEL_NO_PARENT is 255, at least n, so on a submodel other than the root it
      // also counts as unrooted.
      if (steps >= n || pm->submodel_parents[m] >= n) return i;
      m = pm->submodel_parents[m];
    }
  }
  return 0;
}

// Only the count is reset; byte code still held by the slots stays until the slot is read again,
// because both ways of reading byte code free the old block first.
void polymodel_table_init() {
  Num_polygon_models = 0;
  if (!Free_registered) {
    Free_registered = true;
    std::atexit(polymodel_free_all);
  }
}

// The order of the reads is the layout of the record and must not change: the fields add up to the
// 734 bytes of POLYGON_MODEL_RECORD_SIZE. The byte-code pointer is overwritten without being
// freed, so a slot that still owns byte code has to go through polymodel_free first.
void polymodel_read_header(polygon_model* pm, byte_reader* r) {
  pm->n_models = byte_read_s32(r);
  pm->model_data_size = byte_read_s32(r);
  byte_read_s32(r);  // the stored byte-code pointer means nothing here
  pm->model_data = nullptr;
  for (int32_t& p : pm->submodel_ptrs) p = byte_read_s32(r);
  for (vector& v : pm->submodel_offsets) byte_read_vector(r, &v);
  for (vector& v : pm->submodel_norms) byte_read_vector(r, &v);
  for (vector& v : pm->submodel_pnts) byte_read_vector(r, &v);
  for (fix& f : pm->submodel_rads) f = byte_read_fix(r);
  for (uint8_t& p : pm->submodel_parents) p = byte_read_u8(r);
  for (vector& v : pm->submodel_mins) byte_read_vector(r, &v);
  for (vector& v : pm->submodel_maxs) byte_read_vector(r, &v);
  byte_read_vector(r, &pm->mins);
  byte_read_vector(r, &pm->maxs);
  pm->rad = byte_read_fix(r);
  pm->n_textures = byte_read_u8(r);
  pm->first_texture = byte_read_u16(r);
  pm->simpler_model = byte_read_u8(r);
}

void polymodel_read_header(polygon_model* pm, cfile* fp) {
  uint8_t raw[POLYGON_MODEL_RECORD_SIZE];
  // The element size is 1, so the result counts bytes and a partly read record is noticed.
  if (cfile_read(raw, 1, POLYGON_MODEL_RECORD_SIZE, fp) != POLYGON_MODEL_RECORD_SIZE)
    error_fatal("Polygon model header is cut short");
  byte_reader r = byte_reader_over(raw, sizeof raw);
  polymodel_read_header(pm, &r);
}

namespace {

// The checks of freshly read byte code.
void check_read_data(const polygon_model* pm) {
  // The parents are checked before the code is scanned. An index of 0 means that all is well,
  // which works because the root itself is never reported.
  if (const int i = polymodel_unrooted_submodel(pm))
    error_fatal("Polygon model submodel %d does not hang from the root", i);
  polymodel_check_code(pm, pm->n_textures);
}

[[noreturn]] void data_does_not_fit(const polygon_model* pm) {
  error_fatal("Polygon model byte code of %d bytes does not fit the file", pm->model_data_size);
}

}  // namespace

// Needs the header to be read first, since model_data_size says how much to take from the current
// position. The old block is freed at the start, so model_data must be null or come from malloc.
void polymodel_read_data(polygon_model* pm, cfile* fp) {
  polymodel_free(pm);
  // The size is compared with what is left of the file before anything is allocated, so a damaged
  // header cannot ask for a huge block. The first test also keeps a negative size from turning
  // into a large size_t.
  if (pm->model_data_size <= 0 || pm->model_data_size > cfile_length(fp) - cfile_tell(fp))
    data_does_not_fit(pm);
  pm->model_data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(pm->model_data_size)));
  if (!pm->model_data) error_fatal("Not enough memory for a polygon model");
  if (cfile_read(pm->model_data, 1, pm->model_data_size, fp) != pm->model_data_size)
    error_fatal("Polygon model byte code is cut short");
  check_read_data(pm);
}

void polymodel_read_data(polygon_model* pm, byte_reader* r) {
  polymodel_free(pm);
  // The sign is tested first because the cast to size_t would make a negative size enormous.
  if (pm->model_data_size <= 0 || static_cast<size_t>(pm->model_data_size) > byte_reader_left(r))
    data_does_not_fit(pm);
  pm->model_data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(pm->model_data_size)));
  if (!pm->model_data) error_fatal("Not enough memory for a polygon model");
  byte_read_bytes(r, pm->model_data, static_cast<size_t>(pm->model_data_size));
  check_read_data(pm);
}

// Setting the pointer to null makes a second call harmless, as free ignores null, and lets
// polymodel_draw recognise a slot without byte code.
void polymodel_free(polygon_model* pm) {
  std::free(pm->model_data);
  pm->model_data = nullptr;
}

void polymodel_free_all() {
  // The count is bounded by the table size as well, so a count set too high cannot lead past the
  // last slot.
  for (int i = 0; i < Num_polygon_models && i < MAX_POLYGON_MODELS; i++)
    polymodel_free(&Polygon_model_table[i]);
}

// ---- Models from files ----------------------------------------------------

char Polygon_model_names[MAX_POLYGON_MODELS][POLYMODEL_NAME_SIZE];
int Simpler_model_threshold_scale = 5;
bitmap_ref Polymodel_texture_refs[POLYMODEL_MAX_TEXTURES];
bitmap* Polymodel_textures[POLYMODEL_MAX_TEXTURES];

namespace {

// Packs four characters with the first in the lowest byte, the way a little-endian 32-bit read
// delivers them from the file. "TSPO" has the bytes 54 53 50 4F in hex and becomes 0x4F505354.
constexpr int32_t chunk_id(const char (&s)[5]) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(s[0])) |
                              static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
                              static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24);
}
constexpr int32_t ID_TSPO = chunk_id("TSPO");
constexpr int32_t ID_OHDR = chunk_id("OHDR");
constexpr int32_t ID_SOBJ = chunk_id("SOBJ");
constexpr int32_t ID_GUNS = chunk_id("GUNS");
constexpr int32_t ID_ANIM = chunk_id("ANIM");
constexpr int32_t ID_TXTR = chunk_id("TXTR");
constexpr int32_t ID_IDTA = chunk_id("IDTA");
constexpr int TEXTURE_NAME_MAX = 128;

// The fields of a model file held in memory, each read bounded by the end of
// the chunk (or of the file) it belongs to; a read past it is fatal.
struct model_reader {
  byte_reader r;  // over the file up to that end; positions are the file's
  const char* filename;

  // Called after each field is read and before its value is returned, so no caller goes on with a
  // value from beyond the end.
  void check() const {
    if (!byte_reader_ok(&r)) error_fatal("Model file <%s> is cut short", filename);
  }
  int32_t i32() {
    const int32_t v = byte_read_s32(&r);
    check();
    return v;
  }
  int16_t i16() {
    const int16_t v = byte_read_s16(&r);
    check();
    return v;
  }
  vector vec() {
    vector v;
    byte_read_vector(&r, &v);
    check();
    return v;
  }
  angles ang() {
    angles a;
    byte_read_angles(&r, &a);
    check();
    return a;
  }
  // A NUL-terminated string of at most TEXTURE_NAME_MAX bytes, not kept.
  void skip_string() {
    for (int i = 0; i < TEXTURE_NAME_MAX; i++) {
      const uint8_t c = byte_read_u8(&r);
      check();
      if (c == 0) return;
    }
  }
};

// Guns are stored under the number the file gives them, not in the order they appear; a repeated
// number overwrites the earlier gun, and numbers the file leaves out keep what the robot had. The
// header chunk must come first: until then n_models is 0 and every submodel number is refused.
void read_guns(model_reader& rd, const polygon_model* pm, int version, robot_info* r) {
  // Only the low byte of the stored count is used, so 0x105 gives 5 guns.
  const int n_guns = rd.i32() & 0xff;
  if (n_guns > MAX_GUNS)
    error_fatal("Model file <%s> has %d guns (at most %d)", rd.filename, n_guns, MAX_GUNS);
  r->n_guns = static_cast<int8_t>(n_guns);
  for (int i = 0; i < n_guns; i++) {
    const int id = rd.i16();
    const int sub = rd.i16();
    if (id < 0 || id >= MAX_GUNS)
      error_fatal("Model file <%s> has a gun numbered %d", rd.filename, id);
    if (sub < 0 || sub >= pm->n_models)
      error_fatal("Model file <%s>: gun %d is on submodel %d of %d", rd.filename, id, sub,
                  pm->n_models);
    r->gun_submodels[id] = static_cast<uint8_t>(sub);
    r->gun_points[id] = rd.vec();
    // Read all the same, because the next gun begins after it.
    if (version >= 7) rd.vec();  // the gun's direction is not kept
  }
}

// The frames are gathered into a table indexed by state and then submodel before being handed to
// the hook. The table starts zeroed, so states beyond n_frames have zero angles.
void read_anim(model_reader& rd, const polygon_model* pm, robot_info* r) {
  angles anim_angs[N_ANIM_STATES][MAX_SUBMODELS] = {};
  const int n_frames = rd.i16();
  if (n_frames < 0 || n_frames > N_ANIM_STATES)
    error_fatal("Model file <%s> has %d animation frames (at most %d)", rd.filename, n_frames,
                N_ANIM_STATES);
  // The file stores all frames of one submodel before those of the next, the opposite of the
  // table's index order. Two submodels with five frames make ten angle triples, the sixth being
  // frame 0 of submodel 1. n_models cannot exceed MAX_SUBMODELS here, since the header chunk was
  // checked.
  for (int m = 0; m < pm->n_models; m++)
    for (int f = 0; f < n_frames; f++) anim_angs[f][m] = rd.ang();
  if (Joint_angles_hook) Joint_angles_hook(r, pm, anim_angs);
}

}  // namespace

// Reads the whole file into memory, then walks its chunks, filling the record as their ids turn
// up. Guns and animation are only read when r is given. Boxes and texture numbers are not set
// here; polymodel_load adds them afterwards.
void polymodel_read_file(polygon_model* pm, const char* filename, robot_info* r) {
  cfile* fp = cfile_open(filename, "rb");
  if (!fp) error_fatal("Can't open file <%s>", filename);
  std::vector<uint8_t> buf;
  const int read = cfile_read_rest(fp, &buf);
  cfile_close(fp);
  if (!read) error_fatal("Can't read model file <%s>", filename);
  const int length = static_cast<int>(buf.size());

  model_reader rd{byte_reader_over(buf), filename};
  // Six bytes cover the four of the id and the two of the version, so a shorter file is reported
  // as having a bad id rather than as cut short.
  if (length < 6 || rd.i32() != ID_TSPO) error_fatal("Bad ID in model file <%s>", filename);
  const int version = rd.i16();
  if (version < POLYMODEL_FILE_MIN_VERSION || version > POLYMODEL_FILE_MAX_VERSION)
    error_fatal("Bad version (%d) in model file <%s>", version, filename);

  // Must come before the record is zeroed, which would lose the only pointer to the old byte code.
  polymodel_free(pm);
  *pm = polygon_model{};  // nothing of the slot's last model stays
  // A chunk needs its id and its length; fewer bytes at the end are padding.
  while (byte_reader_left(&rd.r) >= 8) {
    const int32_t id = rd.i32();
    const int32_t len = rd.i32();
    // Checked before start + len is formed, so the sum stays within the file's length and cannot
    // overflow.
    if (len < 0 || static_cast<size_t>(len) > byte_reader_left(&rd.r))
      error_fatal("Model file <%s>: a chunk of %d bytes passes the end of the file", filename, len);
    const int start = static_cast<int>(rd.r.pos);
    const int next = start + len;
    // The second reader starts at the beginning of the file but ends with this chunk. Its
    // positions therefore count from the file's start and can be passed straight back to rd, while
    // a field crossing the chunk's end is fatal.
    model_reader chunk{byte_reader_over(buf.data(), static_cast<size_t>(next)), filename};
    byte_seek(&chunk.r, static_cast<size_t>(start));
    if (id == ID_OHDR) {
      pm->n_models = chunk.i32();
      if (pm->n_models < 1 || pm->n_models > MAX_SUBMODELS)
        error_fatal("Model file <%s> has %d submodels (at most %d)", filename, pm->n_models,
                    MAX_SUBMODELS);
      pm->rad = chunk.i32();
      chunk.vec();  // the model's box is computed again from its points
      chunk.vec();
    } else if (id == ID_SOBJ) {
      const int n = chunk.i16();
      if (n < 0 || n >= MAX_SUBMODELS)
        error_fatal("Model file <%s> has a submodel numbered %d", filename, n);
      // The cast turns a stored -1 into 255, which is SUBMODEL_NO_PARENT.
      pm->submodel_parents[n] = static_cast<uint8_t>(chunk.i16());
      pm->submodel_norms[n] = chunk.vec();
      pm->submodel_pnts[n] = chunk.vec();
      pm->submodel_offsets[n] = chunk.vec();
      pm->submodel_rads[n] = chunk.i32();
      pm->submodel_ptrs[n] = chunk.i32();
    } else if (id == ID_GUNS && r) {
      read_guns(chunk, pm, version, r);
    } else if (id == ID_ANIM && r) {
      read_anim(chunk, pm, r);
    } else if (id == ID_TXTR) {
      const int count = chunk.i16();
      if (count < 0) error_fatal("Model file <%s> names %d textures", filename, count);
      for (int i = 0; i < count; i++) chunk.skip_string();
    } else if (id == ID_IDTA) {
      // Should a file hold a second byte-code chunk, the first block is released here and the last
      // one counts.
      polymodel_free(pm);
      pm->model_data_size = len;
      // At least one byte is requested, so a null result means lack of memory and not an empty
      // chunk. An empty chunk is refused after the loop, where fewer than two bytes count as no
      // byte code.
      pm->model_data = static_cast<uint8_t*>(std::malloc(len > 0 ? static_cast<size_t>(len) : 1));
      if (!pm->model_data) error_fatal("Can't allocate space to read model %s\n", filename);
      std::memcpy(pm->model_data, buf.data() + start, static_cast<size_t>(len));
      byte_seek(&chunk.r, static_cast<size_t>(next));
    } else {
      byte_seek(&chunk.r, static_cast<size_t>(next));  // a chunk this reader does not use
    }
    // From version 8 on chunks are padded: the next starts after the
    // length; before, where the reading of this one ended.
    byte_seek(&rd.r, version >= 8 ? static_cast<size_t>(next) : chunk.r.pos);
  }

  // The chunks may come in varying order or be absent, so what every model needs is tested once
  // all are read.
  if (pm->n_models < 1) error_fatal("Model file <%s> has no header", filename);
  if (!pm->model_data || pm->model_data_size < 2)
    error_fatal("Model file <%s> has no byte code", filename);
  if (const int i = polymodel_unrooted_submodel(pm))
    error_fatal("Model file <%s>: submodel %d does not hang from the root", filename, i);
}

// Each submodel's stream has to begin with an instruction that lists points, and the boxes are
// taken from those coordinates. The submodel boxes stay in the submodel's own coordinates, while
// the model's box takes in points moved by the submodel's offset.
void polymodel_compute_bounds(polygon_model* pm) {
  const int n = pm->n_models < MAX_SUBMODELS ? pm->n_models : MAX_SUBMODELS;
  for (int i = 0; i < n; i++) {
    const int32_t at = pm->submodel_ptrs[i];
    // The last four bytes are the latest place to start, as the opcode and the point count are
    // both read from there.
    if (!pm->model_data || at < 0 || at > pm->model_data_size - 4)
      error_fatal("Polygon model submodel %d lies outside its byte code", i);
    const uint8_t* p = pm->model_data + at;
    const int op = byte_load_u16(p);
    const int count = byte_load_s16(p + 2);
    int points = 0;
    if (op == MODEL_OP_POINTS)
      points = at + 4;
    else if (op == MODEL_OP_POINTS_AT)
      points = at + 8;
    else
      error_fatal("Polygon model submodel %d does not begin with its points", i);
    // Twelve bytes make a point. With 100 bytes of code and points starting at 4, at most 96 / 12
    // = 8 fit. Dividing the space instead of multiplying the count also handles points that would
    // start beyond the end, where no count of 1 or more passes.
    if (count < 1 || count > (pm->model_data_size - points) / 12)
      error_fatal("Polygon model submodel %d does not begin with its points", i);
    auto point = [&](int k) {
      const uint8_t* q = pm->model_data + points + 12 * k;
      return vector{byte_load_s32(q), byte_load_s32(q + 4), byte_load_s32(q + 8)};
    };
    vector& mn = pm->submodel_mins[i];
    vector& mx = pm->submodel_maxs[i];
    mn = mx = point(0);
    if (i == 0) pm->mins = pm->maxs = mn;
    const vector& ofs = pm->submodel_offsets[i];
    for (int k = 1; k < count; k++) {
      const vector v = point(k);
      mn.x = std::min(mn.x, v.x);
      mn.y = std::min(mn.y, v.y);
      mn.z = std::min(mn.z, v.z);
      mx.x = std::max(mx.x, v.x);
      mx.y = std::max(mx.y, v.y);
      mx.z = std::max(mx.z, v.z);
      vector w;
      vec_add(&w, &v, &ofs);
      pm->mins.x = std::min(pm->mins.x, w.x);
      pm->mins.y = std::min(pm->mins.y, w.y);
      pm->mins.z = std::min(pm->mins.z, w.z);
      pm->maxs.x = std::max(pm->maxs.x, w.x);
      pm->maxs.y = std::max(pm->maxs.y, w.y);
      pm->maxs.z = std::max(pm->maxs.z, w.z);
    }
  }
}

// The order of the steps matters: the file is read, the code scanned for its highest texture, and
// the boxes computed from its points. The texture fields are set last.
int polymodel_load(const char* filename, int n_textures, int first_texture, robot_info* r) {
  if (Num_polygon_models > 190)
    polymodel_log("Used %d/%d polygon model slots\n", Num_polygon_models + 1, MAX_POLYGON_MODELS);
  if (Num_polygon_models >= MAX_POLYGON_MODELS)
    error_fatal("No room for polygon model <%s>: all %d slots are used", filename,
                MAX_POLYGON_MODELS);
  // The count stays below 256 so that it fits the byte in the record, and the whole range has to
  // lie within the object bitmaps.
  if (n_textures < 0 || n_textures >= POLYMODEL_MAX_TEXTURES || first_texture < 0 ||
      first_texture + n_textures > MAX_OBJ_BITMAPS)
    error_fatal("Model <%s> is given textures %d..%d outside the object bitmaps", filename,
                first_texture, first_texture + n_textures - 1);
  const int n = Num_polygon_models;
  polygon_model* pm = &Polygon_model_table[n];
  std::snprintf(Polygon_model_names[n], POLYMODEL_NAME_SIZE, "%s", filename);
  polymodel_read_file(pm, filename, r);
  // The first scan accepts any texture number, because its purpose is to find the highest one.
  polymodel_check_code(pm, -1);
  // Copied at once, since the second scan sets the global again. A highest texture of 3 means 4
  // textures, which must equal n_textures.
  const int highest = Interp_highest_texture;
  polymodel_compute_bounds(pm);
  if (highest + 1 != n_textures)
    error_fatal("Model <%s> references %d textures but specifies %d.", filename, highest + 1,
                n_textures);
  // Rods name textures too, which the highest polygon texture does not see.
  polymodel_check_code(pm, n_textures);
  pm->n_textures = static_cast<uint8_t>(n_textures);
  pm->first_texture = static_cast<uint16_t>(first_texture);
  pm->simpler_model = 0;
  // Counted only after every check has passed; until then polymodel_draw refuses the number.
  Num_polygon_models++;
  return n;
}

// ---- Drawing --------------------------------------------------------------

namespace {
// Handed to the interpreter before each draw and shared by all models, so its contents do not
// outlast the next draw.
point3d Model_points[MODEL_INTERP_MAX_POINTS];

// Minus the centre of a box, from the header's unchecked corners: a centre
// of -2^31 on an axis has no negation in 32 bits and becomes 2^31 - 1.
vector negated_box_centre(const vector& mins, const vector& maxs) {
  // The sum is formed in 64 bits because two large corners can overflow a fix. Raw corners of -3
  // and 8 add up to 5, halve to 2 and give -2.
  auto neg_mean = [](fix a, fix b) {
    const int64_t m = -((static_cast<int64_t>(a) + b) / 2);
    return static_cast<fix>(std::min<int64_t>(m, INT32_MAX));
  };
  return {neg_mean(mins.x, maxs.x), neg_mean(mins.y, maxs.y), neg_mean(mins.z, maxs.z)};
}

// A reference outside the bitmaps in use becomes bitmap 0, so the lookup in Piggy_bitmaps stays
// within range.
bitmap_ref checked_ref(int ref) {
  return ref >= 0 && ref < std::max(Piggy_bitmap_count, Extra_bitmap_next)
             ? static_cast<bitmap_ref>(ref)
             : 0;
}
}  // namespace

// Needs a valid model_num. With radius 2 throughout and a scale of 5, the thresholds are 10, 20
// and 30: at depth 25 two steps are taken and the third is refused. A depth equal to the threshold
// keeps the current model.
int polymodel_simpler_choice(int model_num, fix depth) {
  // A chain longer than the table is a cycle; each step must name a model
  // that exists.
  for (int s = 1; s <= MAX_POLYGON_MODELS; s++) {
    const polygon_model& pm = Polygon_model_table[model_num];
    // simpler_model holds the number plus one, so 0 becomes -1 and ends the chain.
    const int next = pm.simpler_model - 1;
    if (next < 0 || next >= Num_polygon_models || next == model_num) break;
    // Computed in 64 bits, as the radius times the scale times a high step count can pass the
    // range of a fix.
    const int64_t threshold = static_cast<int64_t>(pm.rad) * Simpler_model_threshold_scale * s;
    if (threshold >= depth) break;
    model_num = next;
  }
  return model_num;
}

void polymodel_load_textures(const polygon_model* pm, const bitmap_ref* alt_textures,
                             int n_alt_textures) {
  // The count comes from a byte, so at most 255 of the 256 entries are filled.
  const int n_textures = pm->n_textures;
  for (int i = 0; i < n_textures; i++) {
    int ref = 0;
    if (alt_textures && i < n_alt_textures) {
      ref = alt_textures[i];
    } else {
      const int slot = pm->first_texture + i;
      // Two tables lead to the bitmap, and the index is checked at each; a slot or pointer out of
      // range gives bitmap 0.
      const int ptr = slot < MAX_OBJ_BITMAPS ? Object_bitmap_ptrs[slot] : -1;
      ref = ptr >= 0 && ptr < MAX_OBJ_BITMAPS ? Object_bitmaps[ptr] : 0;
    }
    Polymodel_texture_refs[i] = checked_ref(ref);
    Polymodel_textures[i] = &Piggy_bitmaps[Polymodel_texture_refs[i]];
  }
  // All textures at once: a flush while loading one pages out the others.
  Piggy_cache_flush_count = 0;
  // The second pass is only made when the first one flushed the cache, and brings back the
  // textures that the flush paged out. The number of passes is bounded, so a texture set too big
  // for the cache cannot loop here for ever.
  for (int pass = 0; pass < 2; pass++) {
    for (int i = 0; i < n_textures; i++)
      if (Polymodel_textures[i]->flags & BITMAP_PAGED_OUT)
        piggy_make_bitmap_resident(Polymodel_texture_refs[i]);
    if (Piggy_cache_flush_count == 0) break;
    Piggy_cache_flush_count = 0;
  }
}

void polymodel_draw(const vector* pos, const matrix* orient, const angles* anim_angles,
                    int model_num, uint32_t submodel_mask, fix light, const fix* glow,
                    const bitmap_ref* alt_textures, int n_alt_textures) {
  if (model_num < 0 || model_num >= Num_polygon_models)
    error_fatal("Polygon model %d does not exist", model_num);
  // A mask names submodels of this particular model, so a simpler one is only chosen when the
  // whole model is drawn.
  if (Polygon_model_table[model_num].simpler_model && submodel_mask == 0)
    model_num = polymodel_simpler_choice(model_num, point3d_depth(pos));
  polygon_model* pm = &Polygon_model_table[model_num];
  if (!pm->model_data) error_fatal("Polygon model %d has no byte code", model_num);

  polymodel_load_textures(pm, alt_textures, n_alt_textures);

  render3d_instance_push(pos, orient);
  model_interp_set_points(Model_points);
  if (submodel_mask == 0) {
    model_interp_draw(pm->model_data, Polymodel_textures, anim_angles, light, glow);
  } else {
    // Each submodel turns about the centre of its box, not its pivot.
    for (int i = 0; i < pm->n_models && i < MAX_SUBMODELS; i++) {
      // Bit i stands for submodel i: a mask of 5 draws submodels 0 and 2.
      if (!(submodel_mask & (1u << i))) continue;
      const vector ofs = negated_box_centre(pm->submodel_mins[i], pm->submodel_maxs[i]);
      // Nested inside the model's own instance, so each push here needs its pop before the next
      // submodel is placed.
      render3d_instance_push(&ofs, nullptr);
      model_interp_draw(pm->model_data + pm->submodel_ptrs[i], Polymodel_textures, anim_angles,
                        light, glow);
      render3d_instance_pop();
    }
  }
  render3d_instance_pop();
}

// Draws into a canvas of its own, as large as the current one, and copies the result over at the
// end.
void polymodel_draw_picture(int model_num, const angles* orient_angles) {
  if (model_num < 0 || model_num >= Num_polygon_models)
    error_fatal("Polygon model %d does not exist", model_num);
  canvas* previous = Current_canvas;
  canvas* picture = canvas_create(previous->bm.w, previous->bm.h);
  if (!picture) error_fatal("Not enough memory to draw a model's picture");
  canvas_select(picture);
  canvas_clear(palette_closest_color(0, 0, 0));
  render3d_frame_start();
  render3d_set_view(&Zero_vector, &Identity_matrix, 0x9000);
  const fix rad = Polygon_model_table[model_num].rad;
  // The distance grows with the radius, so models of different size fill the picture alike: radius
  // 5 gives 6 * 5 / 2.5 = 12. A radius of 0 would put the model at the eye, hence the fixed 6.
  const fix distance = rad ? fix_mul_div(i2f(6), rad, fl2f(2.5)) : i2f(6);
  const vector pos{0, 0, distance};
  matrix orient;
  angles_to_matrix(&orient, orient_angles);
  polymodel_draw(&pos, &orient, nullptr, model_num, 0, F1_0, nullptr, nullptr, 0);
  render3d_frame_end();
  // The old canvas must be current again before the copy, because bitmap_draw draws into the
  // current one.
  canvas_select(previous);
  bitmap_draw(0, 0, &picture->bm);
  canvas_free(picture);
}

void polymodel_log(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

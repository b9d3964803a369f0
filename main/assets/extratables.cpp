// A mission's extra game-data tables and a level's replacement tables.
#include "main/assets/extratables.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "main/assets/exitmodels.h"
#include "main/assets/gamedata.h"
#include "support/bytes.h"
#include "support/cfile.h"
#include "support/console.h"
#include "support/error.h"
#include "support/strutil.h"

namespace {

// What one mission's extra tables added past each base set.
struct extra_counts {
  // Each count is how many slots past the base set are in use, so added weapon i sits at
  // BASE_WEAPON_TYPES + i. clear_added empties exactly these slots and then zeroes the counts.
  int weapons, robots, joints, models, object_bitmaps, object_bitmap_ptrs;
};
extra_counts Extra_added;
constexpr size_t HXM_NAME_SIZE = 128;

// ---- Reading ----------------------------------------------------------------

struct table_file {
  // Not owned: the function that opens the file keeps the string alive for the whole read.
  const char* name;
  byte_reader r;
  // Format string with one %s, which is filled with the name whenever a read or a size test fails.
  const char* cut_message;
};

// Called after a read and before its value is used, so a number from a short read never becomes an
// index or a loop limit.
void check_read(const table_file& f) {
  if (!byte_reader_ok(&f.r)) error_fatal(f.cut_message, f.name);
}

// A count read before its records: negative or more records than the bytes
// left can hold is a cut file.
int read_count(table_file* f, size_t record_size) {
  const int32_t n = byte_read_s32(&f->r);
  check_read(*f);
  // The division avoids multiplying an untested count. With 100 bytes left and 6-byte records, 16
  // passes and 17 is refused. The negative test comes first because the cast would turn -1 into a
  // huge size.
  if (n < 0 || static_cast<size_t>(n) > byte_reader_left(&f->r) / record_size)
    error_fatal(f->cut_message, f->name);
  return n;
}

// A count of added records, within what its table has room for past its base.
int read_added(table_file* f, size_t record_size, int room, const char* message) {
  const int32_t n = byte_read_s32(&f->r);
  check_read(*f);
  // The room test comes before the size test, so a count too big for its table gets the message
  // that states the limit, even if the file is also too short. A count equal to the room is
  // accepted, and a negative one falls through to the next test.
  if (n > room) error_fatal(message, n, f->name, room);
  if (n < 0 || static_cast<size_t>(n) > byte_reader_left(&f->r) / record_size)
    error_fatal(f->cut_message, f->name);
  return n;
}

// A model header into its slot; the byte code follows separately.
void read_model_header(table_file* f, polygon_model* pm, int slot) {
  // The slot's old byte code is released before the header is overwritten, since the header read
  // replaces the record that refers to it. A caller that wants to keep the old bytes must take
  // them out of the slot first, as read_replacements does.
  polymodel_free(pm);
  polymodel_read_header(pm, &f->r);
  check_read(*f);
  // Tested before anything else uses the record, because the submodel count has to stay within
  // MAX_SUBMODELS.
  if (pm->n_models < 1 || pm->n_models > MAX_SUBMODELS)
    error_fatal("Polygon model %d of <%s> has %d submodels; a model has 1 to %d", slot, f->name,
                pm->n_models, MAX_SUBMODELS);
}

void read_model_data(table_file* f, polygon_model* pm) {
  // The size comes from the header read earlier, so read_model_header must have run on this
  // record. The count tests could not include the byte code, whose length differs per model, so it
  // is measured against the remaining bytes here.
  if (pm->model_data_size <= 0 ||
      static_cast<size_t>(pm->model_data_size) > byte_reader_left(&f->r))
    error_fatal(f->cut_message, f->name);
  polymodel_read_data(pm, &f->r);
}

// ---- The records a replacement file overwrote -------------------------------

struct replaced_model {
  int index;
  // Copied by plain assignment, so the table's own pointer has to be cleared when the record moves
  // here and the replacement freed when it moves back.
  polygon_model record;  // owns its byte code while it is out of the table
  int dying, dead;
};
// Pairs of a table index and the record that stood there before the level's file.
// read_replacements fills these lists and gamedata_restore_replaced empties them.
std::vector<std::pair<int, robot_info>> Replaced_robots;
std::vector<std::pair<int, robot_joint>> Replaced_joints;
std::vector<replaced_model> Replaced_models;
std::vector<std::pair<int, bitmap_ref>> Replaced_object_bitmaps;
std::vector<std::pair<int, int16_t>> Replaced_object_bitmap_ptrs;
bool Restore_registered = false;

// Keeps the first record a file overwrites at each index.
template <typename T, typename V>
void keep_original(std::vector<std::pair<int, T>>* kept, std::vector<bool>* seen, int index,
                   const V& value) {
  // If a file lists index 5 twice, the second pass would otherwise keep the first replacement as
  // though it were the original.
  if ((*seen)[static_cast<size_t>(index)]) return;
  (*seen)[static_cast<size_t>(index)] = true;
  kept->push_back({index, value});
}

[[noreturn]] void out_of_range(const char* what, int index, const char* level, int top) {
  error_fatal("%s (%d) out of range in (%s).  Range = [0..%d].", what, index, level, top);
}

int read_index(table_file* f, int count, const char* what, const char* level) {
  const int32_t index = byte_read_s32(&f->r);
  check_read(*f);
  // The bound is exclusive while the message prints the highest valid index: with 66 robot types,
  // index 66 is refused with the range [0..65].
  if (index < 0 || index >= count) out_of_range(what, index, level, count - 1);
  return index;
}

void read_replacements(table_file* f, const char* level) {
  // One set of flags serves all five tables and is reset between them, so MAX_ROBOT_JOINTS must be
  // no smaller than the size of any of those tables.
  std::vector<bool> seen(MAX_ROBOT_JOINTS);
  // Each entry is a 4-byte index followed by its record, so both go into the size used to test the
  // count.
  int n = read_count(f, 4 + ROBOT_INFO_RECORD_SIZE);
  for (int k = 0; k < n; k++) {
    // The limit is the current count, not the base count, so a level can also replace records that
    // the mission's extra tables added. That is why replacements must be put back before the added
    // records are cleared.
    const int i = read_index(f, Num_robot_types, "Robots number", level);
    keep_original(&Replaced_robots, &seen, i, Robot_info[i]);
    robot_info_read(&Robot_info[i], &f->r);
    check_read(*f);
  }
  seen.assign(MAX_ROBOT_JOINTS, false);
  n = read_count(f, 4 + ROBOT_JOINT_RECORD_SIZE);
  for (int k = 0; k < n; k++) {
    const int i = read_index(f, Num_robot_joints, "Robots joint", level);
    keep_original(&Replaced_joints, &seen, i, Robot_joints[i]);
    robot_joint_read(&Robot_joints[i], &f->r);
    check_read(*f);
  }
  seen.assign(MAX_ROBOT_JOINTS, false);
  // The extra 8 bytes are the dying and dead model numbers that follow the byte code. The byte
  // code itself is left out of the size and tested per model.
  n = read_count(f, 4 + POLYGON_MODEL_RECORD_SIZE + 8);
  for (int k = 0; k < n; k++) {
    const int i = read_index(f, Num_polygon_models, "Polygon model", level);
    polygon_model* pm = &Polygon_model_table[i];
    // Done by hand instead of with keep_original because the byte code changes owner. On a
    // repeated index this block is skipped, and read_model_header frees the byte code of the
    // earlier replacement.
    if (!seen[static_cast<size_t>(i)]) {
      seen[static_cast<size_t>(i)] = true;
      Replaced_models.push_back({i, *pm, Dying_model_nums[i], Dead_model_nums[i]});
      // Without this, read_model_header would free the bytes that the kept record needs when it is
      // put back.
      pm->model_data = nullptr;  // the kept record owns the byte code now
    }
    read_model_header(f, pm, i);
    read_model_data(f, pm);
    Dying_model_nums[i] = byte_read_s32(&f->r);
    Dead_model_nums[i] = byte_read_s32(&f->r);
    check_read(*f);
  }
  seen.assign(MAX_ROBOT_JOINTS, false);
  n = read_count(f, 4 + 2);
  for (int k = 0; k < n; k++) {
    // Bounded by the whole table and not by a count in use, so entries past the ones currently
    // filled can be replaced too.
    const int i = read_index(f, MAX_OBJ_BITMAPS, "Object bitmap number", f->name);
    keep_original(&Replaced_object_bitmaps, &seen, i, Object_bitmaps[i]);
    Object_bitmaps[i] = byte_read_u16(&f->r);
    check_read(*f);
  }
  seen.assign(MAX_ROBOT_JOINTS, false);
  n = read_count(f, 4 + 2);
  for (int k = 0; k < n; k++) {
    const int i = read_index(f, MAX_OBJ_BITMAPS, "Object bitmap pointer", f->name);
    keep_original(&Replaced_object_bitmap_ptrs, &seen, i, Object_bitmap_ptrs[i]);
    Object_bitmap_ptrs[i] = byte_read_s16(&f->r);
    check_read(*f);
  }
}

// The added records go; the base records stay empty past the file's.
void clear_added() {
  // The loop follows the count of slots whose header was started, which read_extra_sections raises
  // one model at a time.
  for (int i = 0; i < Extra_added.models; i++) {
    polygon_model* pm = &Polygon_model_table[BASE_POLYGON_MODELS + i];
    polymodel_free(pm);
    *pm = polygon_model{};
    // Reset to -1 and not 0, because 0 is a valid model index.
    Dying_model_nums[BASE_POLYGON_MODELS + i] = Dead_model_nums[BASE_POLYGON_MODELS + i] = -1;
  }
  for (int i = 0; i < Extra_added.weapons; i++) Weapon_info[BASE_WEAPON_TYPES + i] = weapon_info{};
  for (int i = 0; i < Extra_added.robots; i++) Robot_info[BASE_ROBOT_TYPES + i] = robot_info{};
  for (int i = 0; i < Extra_added.joints; i++) Robot_joints[BASE_ROBOT_JOINTS + i] = robot_joint{};
  for (int i = 0; i < Extra_added.object_bitmaps; i++) Object_bitmaps[BASE_OBJ_BITMAPS + i] = 0;
  for (int i = 0; i < Extra_added.object_bitmap_ptrs; i++)
    Object_bitmap_ptrs[BASE_OBJ_BITMAP_PTRS + i] = 0;
  // With the counts at zero, a second call has nothing to clear.
  Extra_added = {};
}

void read_extra_sections(table_file* f) {
  // Set before the first record is read, because gamedata_free_extra_tables returns early while
  // this is 0 and would leave partly filled tables in place.
  Gamedata_extra_tables_loaded = 1;
  Extra_added.weapons = read_added(f, WEAPON_RECORD_SIZE, MAX_WEAPON_TYPES - BASE_WEAPON_TYPES,
                                   "Too many weapons (%d) in <%s>.  Max is %d.");
  Num_weapon_types = BASE_WEAPON_TYPES + Extra_added.weapons;
  for (int i = 0; i < Extra_added.weapons; i++)
    weapon_record_read(&Weapon_info[BASE_WEAPON_TYPES + i], &f->r, BASE_WEAPON_TYPES + i,
                       HAM_VERSION);
  check_read(*f);

  Extra_added.robots = read_added(f, ROBOT_INFO_RECORD_SIZE, MAX_ROBOT_TYPES - BASE_ROBOT_TYPES,
                                  "Too many robots (%d) in <%s>.  Max is %d.");
  Num_robot_types = BASE_ROBOT_TYPES + Extra_added.robots;
  for (int i = 0; i < Extra_added.robots; i++)
    robot_info_read(&Robot_info[BASE_ROBOT_TYPES + i], &f->r);
  check_read(*f);

  Extra_added.joints = read_added(f, ROBOT_JOINT_RECORD_SIZE, MAX_ROBOT_JOINTS - BASE_ROBOT_JOINTS,
                                  "Too many robot joints (%d) in <%s>.  Max is %d.");
  Num_robot_joints = BASE_ROBOT_JOINTS + Extra_added.joints;
  for (int i = 0; i < Extra_added.joints; i++)
    robot_joint_read(&Robot_joints[BASE_ROBOT_JOINTS + i], &f->r);
  check_read(*f);

  // Held in a local instead of Extra_added, which must not claim slots whose headers have not been
  // reached.
  const int models =
      read_added(f, POLYGON_MODEL_RECORD_SIZE + 8, MAX_POLYGON_MODELS - BASE_POLYGON_MODELS,
                 "Too many polygon models (%d) in <%s>.  Max is %d.");
  Num_polygon_models = BASE_POLYGON_MODELS + models;
  for (int i = 0; i < models; i++) {
    Extra_added.models = i + 1;  // a slot with a header owns its byte code from here on
    read_model_header(f, &Polygon_model_table[BASE_POLYGON_MODELS + i], BASE_POLYGON_MODELS + i);
  }
  // A second loop because the file stores all the headers first and then all the byte code; each
  // size is taken from the header already in its slot.
  for (int i = 0; i < models; i++)
    read_model_data(f, &Polygon_model_table[BASE_POLYGON_MODELS + i]);
  // All the dying numbers come before all the dead ones here, whereas a replacement file stores
  // the two together after each model.
  for (int i = 0; i < models; i++) Dying_model_nums[BASE_POLYGON_MODELS + i] = byte_read_s32(&f->r);
  for (int i = 0; i < models; i++) Dead_model_nums[BASE_POLYGON_MODELS + i] = byte_read_s32(&f->r);
  check_read(*f);

  Extra_added.object_bitmaps = read_added(f, 2, MAX_OBJ_BITMAPS - BASE_OBJ_BITMAPS,
                                          "Too many object bitmaps (%d) in <%s>.  Max is %d.");
  for (int i = 0; i < Extra_added.object_bitmaps; i++)
    Object_bitmaps[BASE_OBJ_BITMAPS + i] = byte_read_u16(&f->r);
  Num_extra_object_bitmaps = Extra_added.object_bitmaps;

  Extra_added.object_bitmap_ptrs =
      read_added(f, 2, MAX_OBJ_BITMAPS - BASE_OBJ_BITMAP_PTRS,
                 "Too many object bitmap pointers (%d) in <%s>.  Max is %d.");
  for (int i = 0; i < Extra_added.object_bitmap_ptrs; i++)
    Object_bitmap_ptrs[BASE_OBJ_BITMAP_PTRS + i] = byte_read_s16(&f->r);
  Num_extra_object_bitmap_ptrs = Extra_added.object_bitmap_ptrs;
  check_read(*f);
}

}  // namespace

void gamedata_restore_replaced() {
  for (auto it = Replaced_robots.rbegin(); it != Replaced_robots.rend(); ++it)
    Robot_info[it->first] = it->second;
  for (auto it = Replaced_joints.rbegin(); it != Replaced_joints.rend(); ++it)
    Robot_joints[it->first] = it->second;
  for (auto it = Replaced_models.rbegin(); it != Replaced_models.rend(); ++it) {
    // Frees the replacement's byte code before the kept record, with the original pointer, is
    // copied over it; in the other order the original bytes would be freed and the replacement's
    // lost.
    polymodel_free(&Polygon_model_table[it->index]);
    Polygon_model_table[it->index] = it->record;
    Dying_model_nums[it->index] = it->dying;
    Dead_model_nums[it->index] = it->dead;
  }
  for (auto it = Replaced_object_bitmaps.rbegin(); it != Replaced_object_bitmaps.rend(); ++it)
    Object_bitmaps[it->first] = it->second;
  for (auto it = Replaced_object_bitmap_ptrs.rbegin(); it != Replaced_object_bitmap_ptrs.rend();
       ++it)
    Object_bitmap_ptrs[it->first] = it->second;
  // Emptying the lists makes a repeated call harmless. If the model entries stayed, the next call
  // would free the byte code just put back and then reinstall a record pointing at it.
  Replaced_robots.clear();
  Replaced_joints.clear();
  Replaced_models.clear();
  Replaced_object_bitmaps.clear();
  Replaced_object_bitmap_ptrs.clear();
}

void gamedata_free_extra_tables() {
  // Comes first, even when no extra tables are loaded. A kept record may belong to an added slot,
  // and putting it back after clear_added would refill a slot that should be empty.
  gamedata_restore_replaced();
  if (!Gamedata_extra_tables_loaded) return;
  gamedata_free_extra_models();
  gamedata_free_extra_bitmaps();
  clear_added();
  Num_weapon_types = Gamedata_file_counts.weapons;
  Num_robot_types = Gamedata_file_counts.robots;
  Num_robot_joints = Gamedata_file_counts.joints;
  Num_polygon_models = Gamedata_file_counts.models;
  Num_extra_object_bitmaps = Num_extra_object_bitmap_ptrs = 0;
  Gamedata_extra_tables_loaded = 0;
}

void gamedata_read_extra_tables(const char* filename, int mode) {
  std::vector<uint8_t> bytes;
  if (!cfile_read_all(filename, &bytes)) {
    warning("Mission extra tables <%s> cannot be read; the base tables stay", filename);
    return;
  }
  table_file f{filename, byte_reader_over(bytes), "Mission extra tables <%s> are cut short"};
  if (mode == EXTRA_TABLES_SIGNED) {
    uint8_t signature[4];
    byte_read_bytes(&f.r, signature, sizeof signature);
    // Returns before any release, so a file without the signature leaves the tables in memory as
    // they were.
    if (!byte_reader_ok(&f.r) || std::memcmp(signature, "MAHX", 4) != 0) return;
    byte_read_s32(&f.r);  // the version: every version reads alike
    check_read(f);
  }
  gamedata_free_extra_tables();
  // Repeated here because gamedata_free_extra_tables returns before its own calls when no extra
  // tables are loaded, and the exit tunnel's models and bitmaps must go in that case too.
  gamedata_free_extra_models();
  gamedata_free_extra_bitmaps();
  read_extra_sections(&f);
  // Runs once every section is in place, since records may refer to entries in tables that are
  // read later.
  gamedata_check_tables(filename);
  console_print(LOG_INFO, "Extra tables <%s>: %d weapons, %d robots, %d models\n", filename,
                Extra_added.weapons, Extra_added.robots, Extra_added.models);
}

void gamedata_load_hxm(const char* level_filename) {
  // Done before looking for a file, so a level without one still gets the original records back.
  gamedata_restore_replaced();
  char name[HXM_NAME_SIZE];
  if (!filename_set_short_extension(name, sizeof name, level_filename, ".HXM")) return;
  std::vector<uint8_t> bytes;
  // A level without a replacement file is normal, so there is no warning. Once the file opens, a
  // wrong signature or a short read is fatal.
  if (!cfile_read_all(name, &bytes)) return;
  table_file f{name, byte_reader_over(bytes), "Replacement file <%s> is cut short"};
  uint8_t signature[4];
  byte_read_bytes(&f.r, signature, sizeof signature);
  if (!byte_reader_ok(&f.r) || std::memcmp(signature, "HMX!", 4) != 0)
    error_fatal("ID of HXM! file incorrect");
  const int32_t version = byte_read_s32(&f.r);
  check_read(f);
  if (version < HXM_MIN_VERSION) error_fatal("HXM! version too old (%d)", version);
  // This function runs for each level, but the exit handler needs registering just once. Being
  // registered after the lists were constructed, it runs before they are destroyed.
  if (!Restore_registered) {
    Restore_registered = true;
    std::atexit(gamedata_restore_replaced);
  }
  read_replacements(&f, level_filename);
  gamedata_check_tables(name);
}

/*
 * Keeps the table of digital sounds and loads their samples in two stages. Registering reads only
 * the headers of a sound file or game-data section, noting each sound's length and file position
 * and allocating one block for all samples. piggy_load_sound_data later reopens that file by name
 * and packs the samples into the block. A positive entry in Piggy_sound_offsets means a sound
 * still waits for its data, and 0 that there is nothing to load. The sound maps are checked after
 * registering, when the number of sounds is known.
 */
#include "main/assets/sounddata.h"

int32_t Piggy_sound_count;
char Piggy_sound_names[MAX_SOUND_FILES][SOUND_NAME_SLOT];
int32_t Piggy_sound_offsets[MAX_SOUND_FILES];
uint8_t* Piggy_sound_data;

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "platform/digi.h"
#include "support/error.h"

hashtable Piggy_sound_hash;

namespace {

// The file the registered sounds came from; their data is loaded from it.
char Sound_file_name[CFILE_PATH_SIZE];
// Bytes of sample data the block was sized for, without the 16 spare ones; the loader must not go
// beyond it.
int64_t Sound_total_length = 0;

// Steps shared by the sound file and the old game-data file's section:
// the count, the headers, the data block.
void register_sounds(cfile* fp, const char* filename, bool log_size) {
  int32_t n = cfile_read_int(fp);
  if (n < 0 || n > MAX_SOUND_FILES)
    error_fatal("Sound file <%s> holds %d sounds; at most %d fit", filename, n, MAX_SOUND_FILES);
  int after_count = cfile_tell(fp);
  int length = cfile_length(fp);
  // Offsets in the headers count from the end of the header list, so this is the base that turns
  // them into file positions.
  int64_t data_area = after_count + static_cast<int64_t>(SOUND_HEADER_SIZE) * n;
  if (data_area > length) error_fatal("Sound file <%s> is cut short", filename);
  if (log_size) piggy_log("\nReading data (%d KB) ", (length - after_count) / 1024);
  int64_t sum = 0;
  for (int i = 0; i < n; i++) {
    char name[9];
    if (cfile_read(name, 8, 1, fp) != 1) error_fatal("Sound file <%s> is cut short", filename);
    name[8] = '\0';
    int32_t len = cfile_read_int(fp);
    cfile_read_int(fp);  // data length, not used
    int32_t offset = cfile_read_int(fp);
    // data_area is 64 bits wide, so the sum cannot wrap round and slip past the test.
    if (len < 0 || offset < 0 || data_area + offset + len > length)
      error_fatal("Sound %d of <%s> lies outside the file", i, filename);
    sum += len;
    game_sound snd{};
    snd.length = len;
    int k = piggy_add_sound(&snd, name);
    // Stored under the index piggy_add_sound returned, which differs from i when sounds were
    // already registered.
    Piggy_sound_offsets[k] = static_cast<int32_t>(data_area + offset);
  }
  // Leaves room for the 16 extra bytes and keeps later casts of the total within an int.
  if (sum > INT32_MAX - 16)
    error_fatal("Sound file <%s> holds more sound data than fits", filename);
  std::free(Piggy_sound_data);
  Piggy_sound_data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(sum) + 16));
  if (!Piggy_sound_data) error_fatal("Not enough memory to load sounds\n");
  Sound_total_length = sum;
  std::snprintf(Sound_file_name, sizeof Sound_file_name, "%s", filename);
  piggy_log("\nBitmaps: %d KB   Sounds: %d KB\n", PIGGY_CACHE_SIZE / 1024,
            static_cast<int>(sum / 1024));
}

}  // namespace

// Forgets the registered sounds but keeps the sample block; piggy_sounds_free releases that too.
// With the file name empty, a later load has nothing to open.
void piggy_sounds_clear() {
  Piggy_sound_count = 0;
  std::memset(Piggy_sounds, 0, sizeof Piggy_sounds);
  std::memset(Piggy_sound_offsets, 0, sizeof Piggy_sound_offsets);
  Sound_file_name[0] = '\0';
}

void piggy_sounds_free() {
  std::free(Piggy_sound_data);
  Piggy_sound_data = nullptr;
  Sound_total_length = 0;
  piggy_sounds_clear();
}

// Names are cut to 12 characters. A repeated name still gets a new index, and that index is what
// the name table is given.
int piggy_add_sound(const game_sound* sound, const char* name) {
  if (Piggy_sound_count >= MAX_SOUND_FILES)
    error_fatal("Too many sounds (more than %d)", MAX_SOUND_FILES);
  int i = Piggy_sound_count++;
  std::snprintf(Piggy_sound_names[i], SOUND_NAME_SLOT, "%.12s", name);
  hashtable_insert(&Piggy_sound_hash, Piggy_sound_names[i], i);
  Piggy_sounds[i] = *sound;
  return i;
}

// Returns 0 when the file is missing, too short or of another kind, so the caller can go on
// without it; damage found after the signature is fatal.
int piggy_read_sound_file() {
  const char* name = Sound_sample_rate == 22050 ? "karvane2.s22" : "karvane2.s11";
  cfile* fp = cfile_open(name, "rb");
  if (!fp) return 0;
  // Twelve bytes hold the signature, the version and the sound count.
  if (cfile_length(fp) < 12) {
    cfile_close(fp);
    return 0;
  }
  int32_t sig = cfile_read_int(fp);
  int32_t version = cfile_read_int(fp);
  if (std::memcmp(&sig, "KSND", 4) != 0 || version != SOUND_FILE_VERSION) {
    cfile_close(fp);
    return 0;
  }
  register_sounds(fp, name, true);
  cfile_close(fp);
  sound_maps_check();
  return 1;
}

// The file stays open and belongs to the caller. Its name is kept, because the samples are read
// later through a fresh handle.
void piggy_read_sound_section(cfile* fp, const char* filename) {
  register_sounds(fp, filename, false);
  sound_maps_check();
}

// With low memory only sounds reached through the alternative map count: if Alt_sound_map[5] is 9
// and Sound_map[9] is 3, sound 3 is used.
int piggy_sound_is_used(int index) {
  if (!Piggy_low_memory) return 1;
  for (int g = 0; g < MAX_GAME_SOUNDS; g++)
    if (Alt_sound_map[g] != SOUND_MAP_NONE && Alt_sound_map[g] < MAX_GAME_SOUNDS &&
        Sound_map[Alt_sound_map[g]] == index)
      return 1;
  return 0;
}

void piggy_load_sound_data() {
  cfile* fp = Sound_file_name[0] ? cfile_open(Sound_file_name, "rb") : nullptr;
  if (!fp) {
    // Nothing can be loaded: no sound may keep a length without data.
    for (int i = 0; i < Piggy_sound_count; i++)
      if (Piggy_sound_offsets[i] > 0) {
        Piggy_sounds[i].length = 0;
        Piggy_sounds[i].data = nullptr;
      }
    return;
  }
  int64_t used = 0;
  for (int i = 0; i < Piggy_sound_count; i++) {
    if (Piggy_sound_offsets[i] <= 0) continue;
    if (!piggy_sound_is_used(i)) {
      // The offset stays positive, so the sound is still marked as not loaded.
      Piggy_sounds[i].data = SOUND_NO_DATA;
      continue;
    }
    int32_t len = Piggy_sounds[i].length;
    if (used + len > Sound_total_length || cfile_seek(fp, Piggy_sound_offsets[i], 0) != 0 ||
        cfile_read(Piggy_sound_data + used, 1, len, fp) != len)
      error_fatal("Cannot read sound <%s> from <%s>", Piggy_sound_names[i], Sound_file_name);
    Piggy_sounds[i].data = Piggy_sound_data + used;
    // Marks the sound as loaded, so another call passes over it.
    Piggy_sound_offsets[i] = 0;
    used += len;
  }
  cfile_close(fp);
  piggy_log("\nActual Sound usage: %d KB\n", static_cast<int>(used / 1024));
}

// Sound_map entries index the registered sounds, while Alt_sound_map entries index Sound_map,
// hence the two different limits. SOUND_MAP_NONE is allowed in both.
void sound_maps_check() {
  for (int g = 0; g < MAX_GAME_SOUNDS; g++) {
    if (Sound_map[g] != SOUND_MAP_NONE && Sound_map[g] >= Piggy_sound_count)
      error_fatal("Game data: Sound_map %d names sound %d; only %d are loaded", g, Sound_map[g],
                  Piggy_sound_count);
    if (Alt_sound_map[g] != SOUND_MAP_NONE && Alt_sound_map[g] >= MAX_GAME_SOUNDS)
      error_fatal("Game data: Alt_sound_map %d names game sound %d", g, Alt_sound_map[g]);
  }
}

// Missions: the mission list and the current mission's level tables.
#include "main/game/mission.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "main/assets/extratables.h"
#include "main/menus/movie.h"
#include "platform/findfile.h"
#include "support/cfile.h"
#include "support/console.h"
#include "support/error.h"
#include "support/strutil.h"

// Finds the playable missions and fills the level tables of the chosen one. mission_build_list
// puts the built-in missions and the files from the missions folders into Mission_list, then fixes
// the order of the first entries and sorts the rest by title. mission_load takes an index into
// that list, clears what the previous mission left and fills the tables either from built-in names
// or from the keys of the mission file. Indexes hold only until the next build, so
// mission_load_by_name looks the current mission up again by name.
mission_entry Mission_list[MAX_MISSIONS];
int Mission_count;
int Mission_current_index = -1;
// This and the title point into the Mission_list entry instead of holding copies, so they follow
// whatever is later written to that slot until set_current runs again.
const char* Mission_current_file = "";
const char* Mission_current_title = "";
int Builtin_mission_num;
int First_gen_builtin_mission_num = -1;
char Builtin_mission_filename[MISSION_FILENAME_SIZE];
char First_gen_builtin_filename[MISSION_FILENAME_SIZE];
int Main_hog_size = -1;
int First_gen_hog_size = -1;
int Mission_last_level;
char Mission_level_files[MAX_LEVELS_PER_MISSION][MISSION_LEVEL_NAME_SIZE];
// For a mission read from a file this is the number the file states, which can exceed the entries
// accepted. Mission_lowest_secret_level counts the accepted ones.
int Num_secret_levels;
int Mission_lowest_secret_level;
char Mission_secret_level_files[MAX_SECRET_LEVELS_PER_MISSION][MISSION_LEVEL_NAME_SIZE];
int Secret_level_base_levels[MAX_SECRET_BASE_LEVELS];
char Briefing_file_name[MISSION_FILE_NAME_SIZE] = "briefing.txt";
char Ending_file_name[MISSION_FILE_NAME_SIZE] = "endreg.txt";

namespace {

constexpr const char* BUILTIN_MISSION_FILE = "k2.mn2";
constexpr const char* FIRST_GEN_HOG = "karvane.hog";
constexpr const char* MISSION_FOLDER = "missions/";

// The lines of a mission file, each cut to MISSION_LINE_LENGTH characters.
bool read_lines(const std::string& name, std::vector<std::string>* lines) {
  std::vector<uint8_t> bytes;
  if (!cfile_read_all(name.c_str(), &bytes)) return false;
  lines->clear();
  std::string line;
  // Runs one step past the end with a made-up line feed, so a last line without a line break is
  // still stored.
  for (size_t i = 0; i <= bytes.size(); i++) {
    char c = i < bytes.size() ? static_cast<char>(bytes[i]) : '\n';
    if (c == '\r' || c == '\n') {
      // CR LF counts as one break and a lone CR as a break too: "a\r\nb" gives the lines "a" and
      // "b".
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') i++;
      // Empty lines inside the file are kept, but the made-up line feed adds none after a final
      // line break. An empty file therefore gives no lines.
      if (i < bytes.size() || !line.empty()) lines->push_back(line.substr(0, MISSION_LINE_LENGTH));
      line.clear();
    } else {
      line += c;
    }
  }
  return true;
}

// Compares only the start of the line and ignores case, so the key must stand in the first column
// and longer words that begin with it match too.
bool starts_with_key(const std::string& line, const char* key) {
  return str_nicmp(line.c_str(), key, std::strlen(key)) == 0;
}

// The text after the first '=' with leading white space skipped; false
// when there is no '='.
bool key_value(const std::string& line, std::string* value) {
  // White space at the end stays in the value, and the value is untouched when false is returned.
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  size_t start = eq + 1;
  while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start]))) start++;
  *value = line.substr(start);
  return true;
}

// Drops trailing remarks from file names: "a.rl2 ; first" becomes "a.rl2". A string that starts
// with white space gives an empty result.
std::string cut_at_space(const std::string& s) {
  size_t end = 0;
  while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end]))) end++;
  return s.substr(0, end);
}

// The title of a first line with one of the three title keys: 0 none, 1
// "name", 2 "xname", 3 "zname".
int title_line(const std::string& line, std::string* title) {
  static constexpr const char* keys[] = {"name", "xname", "zname"};
  for (int k = 0; k < 3; k++)
    if (starts_with_key(line, keys[k]) && key_value(line, title)) {
      // A semicolon starts a remark. "xname = Foo;new" gives the title "Foo" and the result 2.
      size_t semi = title->find(';');
      if (semi != std::string::npos) title->resize(semi);
      return k + 1;
    }
  return 0;
}

// Cuts the text to fit and ends it with a zero byte. The size must be at least 1, as size - 1
// would otherwise wrap round.
void copy_name(char* dest, size_t size, const std::string& s) {
  size_t n = std::min(s.size(), size - 1);
  std::memcpy(dest, s.data(), n);
  dest[n] = '\0';
}

// The entry at index with a fixed name and title.
void set_entry(int index, const char* filename, const char* title, uint8_t generation) {
  mission_entry& e = Mission_list[index];
  // Clears the slot first, so no flag of an earlier list, such as anarchy_only, stays in it.
  e = mission_entry{};
  copy_name(e.filename, sizeof e.filename, filename);
  copy_name(e.mission_name, sizeof e.mission_name, title);
  e.location = MISSION_LOCATION_DATA;
  e.generation = generation;
}

int mission_add_builtin(int count) {
  Main_hog_size = cfile_size_by_name("karvane2.hog");
  // The demo's archive is tried only when the full one is not found. If both are absent the size
  // stays negative and the default case below applies.
  if (Main_hog_size < 0) Main_hog_size = cfile_size_by_name("v2udid.hog");
  switch (Main_hog_size) {
    case HOG_SIZE_DEMO:
    case HOG_SIZE_SECOND_DEMO: set_entry(count, "v2udid", "Karvane 2 Demo", 2); break;
    case HOG_SIZE_OEM: set_entry(count, "k2", "K2 Destination:Tormalyn", 2); break;
    default:
      // The listed sizes only suppress the warning; every size that reaches this case takes its
      // entry from the mission file, and without that file the program stops.
      if (Main_hog_size != 7107354 && Main_hog_size != 7110007 && Main_hog_size != 7595079)
        warning("Unknown hogsize %d, trying %s\n", Main_hog_size, BUILTIN_MISSION_FILE);
      if (!mission_read_header(BUILTIN_MISSION_FILE, count, MISSION_LOCATION_DATA))
        error_fatal("Could not find required mission file <%s>", BUILTIN_MISSION_FILE);
      break;
  }
  // Kept by name because the entry changes its place when the list is ordered.
  std::strcpy(Builtin_mission_filename, Mission_list[count].filename);
  // Overrides what the header said, so the built-in mission always counts as second generation and
  // not as anarchy only.
  Mission_list[count].generation = 2;
  Mission_list[count].anarchy_only = 0;
  return count + 1;
}

int mission_add_first_gen_builtin(int count) {
  // Without the archive no entry is made, and mission_build_list then finds no index for this
  // mission.
  if (!cfile_exist(FIRST_GEN_HOG)) return count;
  First_gen_hog_size = cfile_size_by_name(FIRST_GEN_HOG);
  const char* title = "Karvane: Brindlemoss";
  // The size selects only the title here; load_first_gen_builtin uses it again to choose the level
  // names. An unknown size keeps the default title.
  switch (First_gen_hog_size) {
    case 4494862:
    case 4492107: title = "Skelmerholt"; break;
    case 2339773:
    case 2365676:
    case 3370339: title = "Karvane Demo"; break;
    case 6856701:
    case 7261423:
    case 7456179: break;
    default: warning("Unknown K1 hogsize %d\n", First_gen_hog_size); break;
  }
  set_entry(count, "karvane", title, 1);
  std::strcpy(First_gen_builtin_filename, "karvane");
  return count + 1;
}

// Moves the first entry from front on with that base name to front; its
// new index, or -1 when there is none.
int move_to_front(const char* name, int front, int count) {
  // The two entries trade places: with front 1 and a match at 4, entries 1 and 4 are swapped. The
  // order of the rest is disturbed, which the later sort repairs.
  for (int i = front; i < count; i++)
    if (str_icmp(Mission_list[i].filename, name) == 0) {
      std::swap(Mission_list[i], Mission_list[front]);
      return front;
    }
  return -1;
}

void set_current(int index) {
  Mission_current_index = index;
  Mission_current_file = Mission_list[index].filename;
  Mission_current_title = Mission_list[index].mission_name;
}

// The file names stay in their arrays, but with zero counts no level number reaches them. A base
// of 0 matches no normal level.
void clear_level_tables() {
  Mission_last_level = 0;
  Mission_lowest_secret_level = 0;
  Num_secret_levels = 0;
  for (int& b : Secret_level_base_levels) b = 0;
}

// Levels first..last named by the format with the level number minus skip.
void set_level_names(const char* format, int first, int last, int skip = 0) {
  // With first 5, last 8 and skip 4, level 5 is stored at index 4 under the number 1.
  for (int level = first; level <= last; level++)
    std::snprintf(Mission_level_files[level - 1], MISSION_LEVEL_NAME_SIZE, format, level - skip);
  // Each call replaces the count, so the call with the highest levels must come last.
  Mission_last_level = last;
}

// Entry 0 is secret level -1, entry 1 is -2. The counts are not touched here, so the caller must
// set them afterwards.
void set_secret_level(int n, const char* name, int base) {
  copy_name(Mission_secret_level_files[n], MISSION_LEVEL_NAME_SIZE, name);
  Secret_level_base_levels[n] = base;
}

void set_secret_count(int secrets) {
  Num_secret_levels = secrets;
  Mission_lowest_secret_level = -secrets;
}

void load_first_gen_builtin() {
  // The level files named below come with this archive, so it is opened before any of them is
  // asked for.
  cfile_use_alternate_hog(FIRST_GEN_HOG);
  switch (First_gen_hog_size) {
    case 2339773:
    case 2365676: set_level_names("level%02d.skl", 1, 7); break;
    case 3370339: set_level_names("level%02d.skl", 1, 3); break;
    case 4494862:
    case 4492107:
      set_level_names("level%02d.rkl", 1, 14);
      set_level_names("skelm%02d.rkl", 15, 15);
      set_secret_level(0, "levels1.rkl", 10);
      set_secret_count(1);
      break;
    default:
      set_level_names("level%02d.rkl", 1, 27);
      set_secret_level(0, "levels1.rkl", 10);
      set_secret_level(1, "levels2.rkl", 21);
      set_secret_level(2, "levels3.rkl", 24);
      set_secret_count(3);
      break;
  }
  std::strcpy(Briefing_file_name, "briefing.tex");
  std::strcpy(Ending_file_name, "endreg.tex");
}

void load_second_gen_builtin() {
  // A case that sets no secret levels relies on mission_load having zeroed the counts before.
  switch (Main_hog_size) {
    case 2292566: set_level_names("k2leva-%d.sl2", 1, 3); break;
    case 4292746:
      set_level_names("k2leva-%d.rl2", 1, 4);
      // The demo names a secret level without a base level.
      set_secret_level(0, "k2leva-s.rl2", 0);
      set_secret_count(1);
      break;
    default:
      set_level_names("k2leva-%d.rl2", 1, 4);
      set_level_names("k2levb-%d.rl2", 5, 8, 4);
      set_secret_level(0, "k2leva-s.rl2", 1);
      set_secret_level(1, "k2levb-s.rl2", 5);
      set_secret_count(2);
      break;
  }
}

// The archive a "hog" line names: a plain file name under "missions/",
// written with or without that folder. Empty when it names anything else.
std::string mission_hog_override(const std::string& value) {
  std::string name = value;
  // Both prefixes are nine characters long, so "missions/a.hog" and "missions\a.hog" are each
  // reduced to "a.hog".
  if (str_nicmp(name.c_str(), "missions/", 9) == 0 || str_nicmp(name.c_str(), "missions\\", 9) == 0)
    name = name.substr(9);
  // Separators, a colon or two dots in a row would let the name point outside the folder.
  // "x/a.hog" therefore gives an empty result, while "a.hog" gives "missions/a.hog".
  if (name.empty() || name.find_first_of("/\\:") != std::string::npos ||
      name.find("..") != std::string::npos)
    return "";
  return MISSION_FOLDER + name;
}

// The keys of a mission file into the level tables; the extra-tables kind
// (0 none) of its title line.
int read_mission_keys(const std::vector<std::string>& lines) {
  int extras = 0;
  // The level and secret level keys move i forward over the lines they read, so those lines are
  // not tested as keys.
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string& line = lines[i];
    std::string value;
    // The title was already read by mission_read_header. The other two title keys are noted only
    // for the kind of extra tables they ask for.
    if (starts_with_key(line, "name")) continue;
    if (starts_with_key(line, "xname")) {
      extras = 1;
      continue;
    }
    if (starts_with_key(line, "zname")) {
      extras = 2;
      continue;
    }
    if (starts_with_key(line, "type")) continue;
    if (starts_with_key(line, "hog")) {
      if (!key_value(line, &value)) continue;
      console_print(LOG_INFO, "Hog file override = [%s]\n", value.c_str());
      std::string hog = mission_hog_override(value);
      // A refused archive is only reported; the archive that mission_load opened before stays in
      // use.
      if (hog.empty())
        warning("Mission hog <%s> refused: a plain name under %s only", value.c_str(),
                MISSION_FOLDER);
      else
        cfile_use_mission_hog(hog.c_str());
    } else if (starts_with_key(line, "briefing")) {
      if (!key_value(line, &value)) continue;
      value = cut_at_space(value);
      // Twelve characters at most. A longer name is ignored and the present one stays.
      if (value.size() < 13) copy_name(Briefing_file_name, sizeof Briefing_file_name, value);
    } else if (starts_with_key(line, "ending")) {
      if (!key_value(line, &value)) continue;
      value = cut_at_space(value);
      if (value.size() < 13) copy_name(Ending_file_name, sizeof Ending_file_name, value);
    } else if (starts_with_key(line, "num_levels")) {
      if (!key_value(line, &value)) continue;
      // Text that is not a number gives 0, and then no names are read.
      int n = std::atoi(value.c_str());
      for (int l = 0; l < n && i + 1 < lines.size(); l++) {
        std::string name = cut_at_space(lines[++i]);
        // A name that is too long ends the list; the levels before it are kept. The loop above
        // goes on with the line after it.
        if (name.size() > 12) break;
        if (Mission_last_level == MAX_LEVELS_PER_MISSION) {
          warning("Mission has more than %d levels: the rest are left out", MAX_LEVELS_PER_MISSION);
          break;
        }
        // Names are appended at the running count, so the third accepted name becomes level 3 at
        // index 2.
        copy_name(Mission_level_files[Mission_last_level++], MISSION_LEVEL_NAME_SIZE, name);
      }
    } else if (starts_with_key(line, "num_secrets")) {
      if (!key_value(line, &value)) continue;
      int n = std::atoi(value.c_str());
      Num_secret_levels = n;
      int count = 0;
      for (int l = 0; l < n && i + 1 < lines.size(); l++) {
        const std::string& entry = lines[++i];
        size_t comma = entry.find(',');
        if (comma == std::string::npos) break;
        std::string name = cut_at_space(entry.substr(0, comma));
        if (name.size() > 12) break;
        int base = std::atoi(entry.c_str() + comma + 1);
        // The base must be a normal level already read, so the level list has to stand before the
        // secret levels in the file. With four levels, "s1.rl2,5" ends the list.
        if (base < 1 || base > Mission_last_level) break;
        if (count == MAX_SECRET_LEVELS_PER_MISSION) {
          warning("Mission has more than %d secret levels: the rest are left out",
                  MAX_SECRET_LEVELS_PER_MISSION);
          break;
        }
        set_secret_level(count++, name.c_str(), base);
      }
      // Uses the accepted entries and not the stated number: if 3 are announced and the third is
      // malformed, this becomes -2.
      Mission_lowest_secret_level = -count;
    }
  }
  return extras;
}

}  // namespace

// Returns 0 without touching the slot unless the file can be read and its first line is a title.
// The index must lie inside Mission_list.
int mission_read_header(const char* filename, int index, int location) {
  const char* dot = std::strchr(filename, '.');
  if (!dot) return 0;
  size_t base = static_cast<size_t>(dot - filename);
  // A longer base name does not fit: cut, it would name another mission.
  if (base >= MISSION_FILENAME_SIZE) return 0;
  std::string path =
      (location == MISSION_LOCATION_MISSIONS ? std::string(MISSION_FOLDER) : std::string()) +
      filename;
  std::vector<std::string> lines;
  if (!read_lines(path, &lines) || lines.empty()) return 0;
  std::string title;
  if (!title_line(lines[0], &title)) return 0;
  mission_entry& e = Mission_list[index];
  e = mission_entry{};
  std::memcpy(e.filename, filename, base);
  e.filename[base] = '\0';
  // The third character after the dot decides: ".mn2" gives 2 and ".msn" gives 1. The length test
  // keeps the read inside the name.
  e.generation = std::strlen(dot) > 3 && dot[3] == '2' ? 2 : 1;
  e.location = static_cast<uint8_t>(location);
  copy_name(e.mission_name, sizeof e.mission_name, title);
  std::string type;
  // The type counts only on the second line, and only its first seven characters are compared.
  if (lines.size() > 1 && starts_with_key(lines[1], "type") && key_value(lines[1], &type) &&
      str_nicmp(type.c_str(), "anarchy", 7) == 0)
    e.anarchy_only = 1;
  return 1;
}

namespace {

// An entry of "missions/" already listed under the same name and
// generation: both would load the same file.
bool listed_before(int index) {
  // Only entries from the missions folders are compared, so a file there may share its name with a
  // built-in mission, and an .mn2 and an .msn of one name can both be listed.
  const mission_entry& e = Mission_list[index];
  for (int i = 0; i < index; i++) {
    const mission_entry& o = Mission_list[i];
    if (o.location == MISSION_LOCATION_MISSIONS && o.generation == e.generation &&
        str_icmp(o.filename, e.filename) == 0)
      return true;
  }
  return false;
}

}  // namespace

int mission_scan_directory(const char* pattern, int include_anarchy, int count) {
  find_file_result found;
  // Each header is read into the first free slot and kept only when count moves on; a rejected
  // entry is overwritten by the next file. The loop stops at a full list, so that slot always
  // exists.
  for (int status = file_find_first(pattern, &found); status == 0 && count < MAX_MISSIONS;
       status = file_find_next(&found)) {
    // The data directory is often the device root too: its missions are
    // found by both scans of the list.
    if (mission_read_header(found.name, count, MISSION_LOCATION_MISSIONS) &&
        (include_anarchy || !Mission_list[count].anarchy_only) && !listed_before(count))
      count++;
  }
  file_find_close();
  if (count >= MAX_MISSIONS) warning("more missions than kvx can handle\n");
  return count;
}

int mission_build_list(int include_anarchy) {
  int count = mission_add_builtin(0);
  count = mission_add_first_gen_builtin(count);
  count = mission_scan_directory("missions/*.mn2", include_anarchy, count);
  count = mission_scan_directory("missions/*.msn", include_anarchy, count);
  if (Cfile_hog_dir_set) {
    for (const char* ext : {"mn2", "msn"}) {
      char pattern[CFILE_PATH_SIZE];
      // A pattern that does not fit is left out, since a cut one would search another place.
      if (std::snprintf(pattern, sizeof pattern, "%s/missions/*.%s", Cfile_hog_dir, ext) <
          static_cast<int>(sizeof pattern))
        count = mission_scan_directory(pattern, include_anarchy, count);
    }
  }
  // Counts the entries fixed at the top: the first-generation mission, the built-in one, then
  // "kvx", each only if present. With the built-in mission at 0 and the first-generation one at 1,
  // the first move swaps them, which is why the second searches by name.
  int front = 0;
  First_gen_builtin_mission_num = move_to_front("karvane", front, count);
  if (First_gen_builtin_mission_num >= 0) front++;
  Builtin_mission_num = move_to_front(Builtin_mission_filename, front, count);
  if (Builtin_mission_num >= 0) front++;
  if (move_to_front("kvx", front, count) >= 0) front++;
  // Starts behind the fixed entries, so the two indexes just stored stay right.
  std::sort(Mission_list + front, Mission_list + count,
            [](const mission_entry& a, const mission_entry& b) {
              return str_icmp(a.mission_name, b.mission_name) < 0;
            });
  Mission_count = count;
  return count;
}

int mission_load(int index) {
  // Nothing of the previous mission stays.
  cfile_use_mission_hog(nullptr);
  cfile_use_alternate_hog(nullptr);
  clear_level_tables();
  gamedata_free_extra_tables();
  const mission_entry& e = Mission_list[index];
  // The stored index is -1 when that mission is absent, so no list index can equal it then.
  if (index == First_gen_builtin_mission_num) {
    load_first_gen_builtin();
    set_current(index);
    return 1;
  }
  // For these sizes the level names are built in and no mission file is read. With any other size
  // the built-in mission goes through its file like the rest.
  if (index == Builtin_mission_num &&
      (Main_hog_size == 2292566 || Main_hog_size == 4292746 || Main_hog_size == 6132957)) {
    load_second_gen_builtin();
    set_current(index);
    return 1;
  }
  // Set ahead of the reading, so each failure below must put it back to -1.
  Mission_current_index = index;
  console_print(LOG_INFO, "Loading mission %d\n", index);
  std::string stem =
      (e.location == MISSION_LOCATION_MISSIONS ? std::string(MISSION_FOLDER) : std::string()) +
      e.filename;
  std::vector<std::string> lines;
  if (!read_lines(stem + (e.generation == 2 ? ".mn2" : ".msn"), &lines)) {
    Mission_current_index = -1;
    return 0;
  }
  if (index != Builtin_mission_num) {
    // Opened before the keys are read, so that a "hog" line in the file can replace it.
    cfile_use_mission_hog((stem + ".hog").c_str());
    if (e.generation == 1 && !cfile_use_alternate_hog(FIRST_GEN_HOG))
      warning(
          "karvane.hog not available, this mission may be missing some files required for "
          "briefings and exit "
          "sequence\n");
  }
  // Names of the previous mission must not remain when this file gives none; level_intro_for tests
  // for the empty name.
  Briefing_file_name[0] = Ending_file_name[0] = '\0';
  int extras = read_mission_keys(lines);
  // Without one accepted level there is nothing to play, so the load fails although the file was
  // read.
  if (Mission_last_level <= 0) {
    Mission_current_index = -1;
    return 0;
  }
  set_current(index);
  if (extras) {
    gamedata_read_extra_tables((std::string(e.filename) + ".ham").c_str(), extras);
    // At most six characters of the name are used: "abcdefgh" gives "abcdef-l.mvl".
    movie_library_init_mission((std::string(e.filename).substr(0, 6) + "-l.mvl").c_str());
  }
  return 1;
}

int mission_load_by_name(const char* name) {
  char current[MISSION_FILENAME_SIZE] = "";
  // Copied out because building the list overwrites the entry that holds it.
  if (Mission_current_index >= 0)
    std::strcpy(current, Mission_list[Mission_current_index].filename);
  int count = mission_build_list(1);
  // The first match wins, so a mission fixed at the top comes before another of the same name.
  // Anarchy missions are included in this search.
  for (int i = 0; i < count; i++)
    if (str_icmp(Mission_list[i].filename, name) == 0) return mission_load(i);
  // The list moved under the current mission: find it again.
  Mission_current_index = -1;
  for (int i = 0; i < count && current[0]; i++)
    if (str_icmp(Mission_list[i].filename, current) == 0) set_current(i);
  return 0;
}

// Relies on the size found by mission_add_builtin; before the first list is built it is -1, and
// the answer depends on that value matching none of the three.
int mission_reduced_edition() {
  return Main_hog_size == HOG_SIZE_DEMO || Main_hog_size == HOG_SIZE_SECOND_DEMO ||
         Main_hog_size == HOG_SIZE_OEM;
}

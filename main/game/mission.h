#pragma once
// Missions: the list of missions that can be played (the built-in one,
// chosen by the size of the main hog, the first game's when its hog is
// there, and every mission file in "missions/"), and the current mission's
// level and secret-level tables, filled from its mission file or from the
// fixed tables of the built-in missions.
//
// A mission file (".mn2", or the first game's ".msn") is text: a title line
// ("name", "xname" or "zname" = title), then keys such as "type", "hog",
// "briefing", "ending", "num_levels" with that many level lines and
// "num_secrets" with lines of a level name, a comma and its base level.
#include <cstdint>

inline constexpr int MAX_MISSIONS = 300;
inline constexpr int MAX_LEVELS_PER_MISSION = 30;
inline constexpr int MAX_SECRET_LEVELS_PER_MISSION = 6;
inline constexpr int MAX_SECRET_BASE_LEVELS = 8;
inline constexpr int MISSION_FILENAME_SIZE = 9;  // a base name of at most 8 characters
inline constexpr int MISSION_NAME_SIZE = 26;     // a title of at most 25 characters
inline constexpr int MISSION_LEVEL_NAME_SIZE = 13;
inline constexpr int MISSION_FILE_NAME_SIZE = 16;  // briefing and ending files
inline constexpr int MISSION_LINE_LENGTH = 79;

inline constexpr uint8_t MISSION_LOCATION_DATA = 0;      // the data directory or an archive
inline constexpr uint8_t MISSION_LOCATION_MISSIONS = 1;  // "missions/"

struct mission_entry {
  char filename[MISSION_FILENAME_SIZE];  // base name, no extension
  char mission_name[MISSION_NAME_SIZE];  // title
  uint8_t anarchy_only;
  uint8_t location;    // MISSION_LOCATION_*
  uint8_t generation;  // 1 first-generation (".msn"), 2 second (".mn2")
};

extern mission_entry Mission_list[MAX_MISSIONS];
extern int Mission_count;
// -1 when no mission could be loaded.
extern int Mission_current_index;
extern const char* Mission_current_file;
extern const char* Mission_current_title;
extern int Builtin_mission_num;
extern int First_gen_builtin_mission_num;  // -1 absent
extern char Builtin_mission_filename[MISSION_FILENAME_SIZE];
extern char First_gen_builtin_filename[MISSION_FILENAME_SIZE];
// Sizes of "karvane2.hog" (else "v2udid.hog"; -1 neither) and "karvane.hog".
extern int Main_hog_size;
// Main hog sizes of the three reduced editions: the two demos and the OEM
// edition.
inline constexpr int HOG_SIZE_DEMO = 2292566;
inline constexpr int HOG_SIZE_SECOND_DEMO = 4292746;
inline constexpr int HOG_SIZE_OEM = 6132957;
// 1 when Main_hog_size is the size of a reduced edition.
int mission_reduced_edition();
extern int First_gen_hog_size;
extern int Mission_last_level;
extern char Mission_level_files[MAX_LEVELS_PER_MISSION][MISSION_LEVEL_NAME_SIZE];  // level - 1
// As announced by the mission; Mission_lowest_secret_level is minus the
// number actually listed.
extern int Num_secret_levels;
extern int Mission_lowest_secret_level;
extern char Mission_secret_level_files[MAX_SECRET_LEVELS_PER_MISSION]
                                      [MISSION_LEVEL_NAME_SIZE];  // -level - 1
extern int Secret_level_base_levels[MAX_SECRET_BASE_LEVELS];
extern char Briefing_file_name[MISSION_FILE_NAME_SIZE];
extern char Ending_file_name[MISSION_FILE_NAME_SIZE];

// Builds Mission_list: the built-in missions first, then the files of
// "missions/" sorted by title (anarchy-only ones when asked). Returns the
// number of missions. An unreadable "k2.mn2" for the built-in mission is
// fatal.
int mission_build_list(int include_anarchy);
// Makes the entry current: 1 when it has at least one level, else 0 with
// Mission_current_index -1. The previous mission's archives are dropped.
int mission_load(int index);
// Rebuilds the list (anarchy missions included) and loads the entry of that
// base name (case ignored); 0 when there is none, the current mission then
// being found again by its name.
int mission_load_by_name(const char* name);
// Reads a mission file's title and type into the entry (location 1 looks in
// "missions/"): 1, or 0 when it cannot be read, has no title line or a base
// name longer than 8 characters.
int mission_read_header(const char* filename, int index, int location);
// Adds the mission files that match the pattern; the count of entries in
// use is count, returned grown.
int mission_scan_directory(const char* pattern, int include_anarchy, int count);

// The song list "karvane.sng" (plain text, into the main hog): one song a
// line, three names of at most 15 characters separated by blanks: the song
// file, its melodic instrument bank and its drum bank. Songs 0 (title), 3
// (end of an added mission) and 4 (credits), then the level songs from 5.
// The device's music hook plays no song file, so the kit names songs and
// writes none.
#include <string>

#include "kit.h"

namespace kit {

const std::vector<Song>& song_list() {
  static const std::vector<Song> songs = {
      {"kvxtitle.hmp", "kvxmelo.bnk", "kvxdrum.bnk"},
      {"kvxbrief.hmp", "kvxmelo.bnk", "kvxdrum.bnk"},
      {"kvxendl.hmp", "kvxmelo.bnk", "kvxdrum.bnk"},
      {"kvxendg.hmp", "kvxmelo.bnk", "kvxdrum.bnk"},
      {"kvxcreds.hmp", "kvxmelo.bnk", "kvxdrum.bnk"},
      {"kvxmine1.hmp", "kvxmelo.bnk", "kvxdrum.bnk"},
      {"kvxmine2.hmp", "kvxmelo.bnk", "kvxdrum.bnk"},
      {"kvxmine3.hmp", "kvxmelo.bnk", "kvxdrum.bnk"},
  };
  return songs;
}

bool write_song_list(const std::string&) {
  std::string text;
  for (const Song& s : song_list()) {
    for (const std::string* name : {&s.file, &s.melodic_bank, &s.drum_bank})
      if (name->empty() || name->size() > 15)
        die("song list name does not fit its field: " + *name);
    text += s.file + " " + s.melodic_bank + "\t" + s.drum_bank + "\n";
    if (&s == &song_list()[2]) text += "\n";  // empty lines are skipped
  }
  hog_add("karvane.sng", std::vector<uint8_t>(text.begin(), text.end()));
  return true;
}

}  // namespace kit

// libFuzzer target: the input as the high-score file "karvane.hi"; a table
// it yields has its strings within their fields and difficulties in range,
// and writes out as bytes that read back as the same table.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "main/menus/scores.h"

namespace {
bool same(const high_score_file& a, const high_score_file& b) {
  if (std::strcmp(a.saying, b.saying) != 0) return false;
  for (int i = 0; i < HIGH_SCORE_ROWS; i++) {
    const high_score &x = a.rows[i], &y = b.rows[i];
    if (std::strcmp(x.callsign, y.callsign) != 0 || x.score != y.score ||
        x.starting_level != y.starting_level || x.ending_level != y.ending_level ||
        x.difficulty != y.difficulty || x.kill_ratio != y.kill_ratio ||
        x.hostage_ratio != y.hostage_ratio || x.seconds != y.seconds)
      return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::init();
    return true;
  }();
  (void)ready;
  high_score_file t;
  if (!high_scores_parse(data, size, &t)) return 0;
  fuzz::require(size == HIGH_SCORE_FILE_SIZE, "a table from a file of another size");
  fuzz::require(strnlen(t.saying, HIGH_SCORE_SAYING_SIZE) < HIGH_SCORE_SAYING_SIZE,
                "a saying out of its field");
  for (const high_score& r : t.rows) {
    fuzz::require(strnlen(r.callsign, HIGH_SCORE_CALLSIGN_SIZE) < HIGH_SCORE_CALLSIGN_SIZE,
                  "a callsign out of its field");
    fuzz::require(r.difficulty < HIGH_SCORE_SKILLS, "a difficulty out of range");
  }
  const std::vector<uint8_t> bytes = high_scores_bytes(t);
  high_score_file again;
  fuzz::require(high_scores_parse(bytes.data(), bytes.size(), &again) && same(t, again),
                "the table does not read back as written");
  return 0;
}

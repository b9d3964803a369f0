// The guide robot.
#include "main/ai/escort.h"

#include <algorithm>

#include "main/ai/aipath.h"
#include "main/assets/gamedata.h"
#include "main/mine/segment.h"

int Guidebot_object = -1;
int Escort_may_talk;
int Escort_goal_kind = ESCORT_GOAL_NONE;
int Escort_ordered_goal = ESCORT_GOAL_NONE;
int Escort_goal_spare = -1;

object* escort_find_object() {
  for (int i = 0; i <= Highest_object_index && i < MAX_OBJECTS; i++) {
    object& o = Object_table[i];
    if (o.type == OBJECT_TYPE_ROBOT && o.id < MAX_ROBOT_TYPES && Robot_info[o.id].companion)
      return &o;
  }
  return nullptr;
}

void escort_check_goal_reached(int) {}

fix Guidebot_apology_time = -F1_0;

// Says nothing: the guide robot's talk is not built.
void escort_message(const char*, ...) {}

void escort_level_init() {
  Escort_may_talk = 0;
  Escort_goal_kind = Escort_ordered_goal = ESCORT_GOAL_NONE;
  const object* guide = escort_find_object();
  Guidebot_object = guide ? object_number(guide) : -1;
  Guidebot_apology_time = -F1_0;
}

void escort_frame(object*, fix, int) {}

int escort_reachable_segments(int start, int16_t* list, int max) {
  if (start < 0 || start > Highest_segment_index || max <= 0) return 0;
  static uint8_t visited[MAX_SEGMENTS];
  std::fill(visited, visited + Highest_segment_index + 1, 0);
  int count = 0;
  list[count++] = static_cast<int16_t>(start);
  visited[start] = 1;
  for (int head = 0; head < count && count < max; head++) {
    const int segnum = list[head];
    const segment& seg = Segment_table[segnum];
    for (int side = 0; side < MAX_SIDES_PER_SEGMENT && count < max; side++) {
      const int child = seg.children[side];
      if (child < 0 || child > Highest_segment_index || visited[child]) continue;
      if (seg.sides[side].wall != -1 && !ai_door_passable(nullptr, segnum, side)) continue;
      visited[child] = 1;
      list[count++] = static_cast<int16_t>(child);
    }
  }
  return count;
}

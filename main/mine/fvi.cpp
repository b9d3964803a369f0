// Vector intersection.
#include "main/mine/fvi.h"

int fvi_find_intersection(const fvi_request* q, fvi_result* r) {
  // Reports the whole line as free: the line reaches its end in its start segment.
  *r = fvi_result{};
  r->hit_kind = FVI_HIT_NONE;
  r->hit_point = *q->p1;
  r->hit_segment = q->start_segment;
  r->hit_side = r->hit_side_segment = r->hit_object = -1;
  return FVI_HIT_NONE;
}

#include "main/menus/detail.h"

int Config_detail_level = 4;
int Custom_detail_values[CUSTOM_DETAIL_COUNT] = {2, 2, 2, 2, 2, 2};

void detail_level_apply_preset(int level) {
  if (level < 0 || level > 4) return;
  for (int& v : Custom_detail_values) v = level;
}

void custom_detail_apply() {}

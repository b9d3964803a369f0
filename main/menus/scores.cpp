#include "main/menus/scores.h"

void high_scores_show(int) {}

void high_scores_offer_entry() {}

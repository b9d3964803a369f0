#pragma once
// The high-score list.

// Shows the list with that row highlighted (-1 none). Shows nothing and
// returns.
void high_scores_show(int highlight);

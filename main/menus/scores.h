#pragma once
// The high-score list.

// Shows the list with that row highlighted (-1 none). Shows nothing and
// returns.
void high_scores_show(int highlight);
// At a game's end: the pilot's score enters the list when it is high
// enough. Enters none: the list comes with its module.
void high_scores_offer_entry();

#pragma once
// The rear view.

// Ends the rear view. Nothing to end: no rear view is shown.
void rear_view_cancel();

#pragma once
// The rear view: the rear-view control turns it on; a tap shorter than
// Rear_view_leave_time keeps it until the next tap, holding the control
// longer makes it last only while held. From the full cockpit the
// rear-view cockpit is shown meanwhile.
#include "support/fix.h"

// The rear view is on (the renderer's Rear_view_on).
extern int Rear_view_active;
// 1 when the next release (or press) ends the rear view.
extern int Rear_view_toggle_mode;
// Timer value when the rear view was switched on.
extern fix Rear_view_start_time;

// Once a frame from the controls: reads the rear-view press count and held
// state of Current_controls.
void rear_view_frame();
// Ends the rear view from outside (level start, death, exit sequence) and
// puts back the remembered cockpit mode when the cockpit shows the rear
// view or the letterbox.
void rear_view_cancel();

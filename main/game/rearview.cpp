// The rear view.
#include "main/game/rearview.h"

#include "main/game/controls.h"
#include "main/game/gametime.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/render/cockpit.h"
#include "platform/timer.h"

// Turns the rear view on and off from the press count and held state of its control, and swaps the
// cockpit to match. rear_view_frame starts the view, tells a tap from a hold and leaves the ending
// to rear_view_end; rear_view_cancel ends it from outside. Both endings use Cockpit_mode_saved and
// set it to -1 once nothing is remembered. A demo being recorded gets an event when the view goes
// on or off.
int Rear_view_active = 0;
int Rear_view_toggle_mode = 0;
fix Rear_view_start_time = 0;

namespace {

bool recording() { return Demo_state == DEMO_STATE_RECORDING; }

void rear_view_end() {
  Rear_view_active = 0;
  if (Cockpit_mode == COCKPIT_REAR_VIEW) {
    // With no mode remembered the full cockpit the rear view came from.
    if (Cockpit_mode_saved != COCKPIT_REAR_VIEW) {
      Cockpit_mode = Cockpit_mode_saved >= COCKPIT_FULL && Cockpit_mode_saved <= COCKPIT_LETTERBOX
                         ? Cockpit_mode_saved
                         : COCKPIT_FULL;
      cockpit_window_setup();
    }
    Cockpit_mode_saved = -1;
  }
  if (recording()) demo_record_restore_rear_view();
}

}  // namespace

void rear_view_frame() {
  if (Current_controls.rear_view_down_count == 0) {
    if (Current_controls.rear_view_down_state) {
      // Held past the leave time, so the release will end the view. With a leave time of 1 second,
      // a tap of 0.4 seconds leaves the flag 0 and its release changes nothing.
      if (!Rear_view_toggle_mode &&
          timer_since(timer_get_fix_seconds(), Rear_view_start_time) > Rear_view_leave_time)
        Rear_view_toggle_mode = 1;
    } else if (Rear_view_toggle_mode && Rear_view_active) {
      rear_view_end();
    }
    return;
  }
  if (Rear_view_active) {
    rear_view_end();
    return;
  }
  Rear_view_active = 1;
  // Without a leave time every press counts as a hold.
  if (Rear_view_leave_time <= 0) {
    Rear_view_toggle_mode = 1;
  } else {
    Rear_view_toggle_mode = 0;
    Rear_view_start_time = timer_get_fix_seconds();
  }
  if (Cockpit_mode == COCKPIT_FULL) {
    Cockpit_mode_saved = COCKPIT_FULL;
    Cockpit_mode = COCKPIT_REAR_VIEW;
    cockpit_window_setup();
  }
  if (recording()) demo_record_rear_view();
}

void rear_view_cancel() {
  if (Rear_view_active && recording()) demo_record_restore_rear_view();
  Rear_view_active = 0;
  if (Cockpit_mode != COCKPIT_FULL && Cockpit_mode != COCKPIT_STATUS_BAR &&
      Cockpit_mode != COCKPIT_FULL_SCREEN) {
    // Any other remembered value, -1 included, becomes the full cockpit.
    if (Cockpit_mode_saved != COCKPIT_FULL && Cockpit_mode_saved != COCKPIT_STATUS_BAR &&
        Cockpit_mode_saved != COCKPIT_FULL_SCREEN)
      Cockpit_mode_saved = COCKPIT_FULL;
    if (Cockpit_mode_saved != Cockpit_mode) {
      Cockpit_mode = Cockpit_mode_saved;
      cockpit_window_setup();
    }
  }
  Cockpit_mode_saved = -1;
}

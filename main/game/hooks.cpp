// The hooks through which the lower libraries reach the game.
#include "main/game/hooks.h"

#include "main/assets/firstgen.h"
#include "main/assets/gamefont.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/assets/texmerge.h"
#include "main/assets/text.h"
#include "main/game/gametime.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/menus/dialog.h"
#include "main/menus/menu.h"
#include "main/mine/mine_reader.h"
#include "main/mine/paging.h"
#include "main/mine/robot.h"
#include "main/mine/soundobj.h"
#include "main/render/frame.h"
#include "platform/digi.h"
#include "platform/event.h"
#include "platform/joy.h"

// Hands callbacks to the device, graphics and asset code so that it can reach the game without
// including its headers. Some hooks are game functions passed directly; the lambdas read game
// state when called, so a demo begun after registration still records its sounds.
void game_hooks_register() {
  event_set_quit_hook(program_exit);
  sound_set_record_hooks(
      [](int game_sound) {
        if (Demo_state == DEMO_STATE_RECORDING) demo_record_sound(game_sound);
      },
      [](int game_sound, fix pan, fix volume) {
        if (Demo_state == DEMO_STATE_RECORDING) demo_record_sound_3d(game_sound, pan, volume);
      });
  sound_set_volume_hook(sound_objects_update);
  joystick_set_game_hooks(
      [] { return Game_text[TXT_INIT_JOYSTICK]; },
      // The text is shown as it stands, never used as a format.
      [] { return message_box(nullptr, 1, Game_text[TXT_OK], "%s", Game_text[TXT_NO_JOYSTICK]); });
  palette_set_game_hooks([] { return Main_loop_mode == MAIN_MODE_GAME ? 1 : 0; },
                         menu_background_remap);
  // The lambda drops the depth that game_time_resume returns. Pauses nest, so a pause made through
  // this hook inside another one leaves the clock stopped after its resume.
  piggy_set_clock_hooks(game_time_pause, [] { game_time_resume(); });
  piggy_set_level_page_in_hook(page_in_level);
  piggy_set_first_gen_texture_hooks(old_texture_uses_old_bitmap, old_texture_convert);
  polymodel_set_joint_angles_hook(robot_set_joint_angles);
  // Passes the counter's address, so the cache can read the current count at each use.
  texture_cache_set_frame_counter(&Frames_rendered);
}

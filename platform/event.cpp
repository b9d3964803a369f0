/*
 * Drains SDL's event queue into the keyboard code and starts the input devices and sound. Key
 * events go on to key_handle_event, while a quit request runs the registered hook and then
 * error_exit. Start-up runs from input_init through arch_init to the joystick and keyboard.
 */
#include "platform/event.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/digi.h"
#include "platform/joy.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "support/args.h"
#include "support/console.h"
#include "support/error.h"

namespace {
bool Platform_quit_registered;
void (*Quit_hook)() = nullptr;
}  // namespace

void event_set_quit_hook(void (*quit)()) { Quit_hook = quit; }

void event_pump() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: key_handle_event(event.key.keysym.sym, event.type == SDL_KEYDOWN); break;
      case SDL_QUIT:
        if (Quit_hook) Quit_hook();
        error_exit(0);
      default: break;
    }
  }
}

void platform_quit() { SDL_Quit(); }

void arch_init() {
  if (!args_find("-nomouse")) mouse_reset();
  if (!args_find("-nosound")) sound_init();
  // Guards against registering platform_quit again when arch_init is called more than once.
  if (!Platform_quit_registered) {
    Platform_quit_registered = true;
    std::atexit(platform_quit);
  }
}

void input_init() {
  arch_init();
  if (!args_find("-nojoystick")) {
    console_print(1, "\n%s", joystick_start_line());
    joystick_init();
  }
  keyboard_init();
}

// These stubs pass their argument through and touch no state.
int platform_pre_input_stub(int value) { return value; }
int palette_loaded_hook_stub(int value) { return value; }
int palette_set_hook_stub(int value) { return value; }
void input_grab(int on) { SDL_WM_GrabInput(on ? SDL_GRAB_ON : SDL_GRAB_OFF); }

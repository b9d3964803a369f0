#pragma once
// The event pump and the input start-up. SDL's events are read only when
// the game asks the keyboard something: key events go to the keyboard, a
// quit request ends the program at once with status 0.

// Drains SDL's event queue.
void event_pump();
// What a quit request runs: the game's program_exit, which sits above this
// library and registers itself at start-up. Without it the program ends
// with status 0 all the same.
void event_set_quit_hook(void (*quit)());

// Input start-up, called by main after platform_pre_input_stub: the
// platform start-up, the joystick unless "-nojoystick", the keyboard.
void input_init();
// The mouse unless "-nomouse", sound unless "-nosound"; SDL is shut down
// at exit.
void arch_init();
void platform_quit();

// Empty hooks: before the input start-up, after a palette is loaded (the
// status-bar picture's result) and after the screen palette is set at level
// start. Each returns its argument.
int platform_pre_input_stub(int value);
int palette_loaded_hook_stub(int value);
int palette_set_hook_stub(int value);

// "-grabmouse": keeps the mouse inside the window while on (SDL's input
// grab).
void input_grab(int on);

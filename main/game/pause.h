#pragma once
// The pause screen, the keys help and screenshots. Each stops the game
// clock while it is shown.
#include <cstddef>

// 1 while the pause screen runs (its text is drawn as the boxed message).
extern int Game_paused;
// The pause box's text, while the pause screen runs.
inline constexpr int PAUSE_TEXT_SIZE = 256;
extern char Pause_text[PAUSE_TEXT_SIZE];
// The number tried first for the next screenshot, 0..99.
extern int Screenshot_count;
inline constexpr int SCREENSHOT_LIMIT = 100;
// The message the last screenshot showed.
inline constexpr int SCREENSHOT_MESSAGE_SIZE = 96;
extern char Screenshot_message[SCREENSHOT_MESSAGE_SIZE];

// Holds the game until the pause key or Escape (Escape resumes; it does not
// ask to leave); keys in between reach the debug keys and game_keys. Returns
// the key that ended it. Called while the pause runs (the pause key inside
// it), it only ends the pause and returns KEY_PAUSE.
int pause_screen();
// "H:MM:SS" of a number of seconds into out (at most size bytes, always
// terminated); a negative count prints as 0:00:00.
void time_format(char* out, std::size_t size, int seconds);
// The pause box's text: skill level and hostages, with the level and game
// times unless a demo plays. A skill level outside 0..4 counts as the
// nearest one.
void pause_text_format(char* out, std::size_t size);

// The keys help list; the options menu opens it through the second.
void keys_help_show();
void keys_help_show_from_menu();

// Writes the picture of the current canvas to the first free
// "screenNN.pcx" from Screenshot_count on (none free: the count's own name
// is overwritten) with the palette on the display, and shows the file's name
// (or why it could not be written) centred for a second; the picture is put
// back afterwards. With flag 1 the message goes on the current canvas, with
// 0 on the screen's. Returns the pcx_save result.
int screenshot_save(int flag);
// A w x h rectangle of the colour closest to black at (x, y) of the current
// canvas.
void box_fill_black(int x, int y, int w, int h);

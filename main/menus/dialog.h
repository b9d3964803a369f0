#pragma once
// Dialogs built on the menus: message boxes (a notice or question with up to
// five answers), the scrolling list box of strings, and the file selector
// for pilots and demos with deletion by Ctrl+D.
#include "main/menus/menu.h"

inline constexpr int MESSAGE_BOX_MAX_CHOICES = 5;
inline constexpr int MESSAGE_BOX_TEXT_SIZE = 2176;
// Entries of the file selector, and the longest name it lists.
inline constexpr int FILE_SELECT_MAX_FILES = 300;
inline constexpr int FILE_SELECT_NAME_LEN = 13;
// Rows the list box and the file selector show at once.
inline constexpr int LIST_ROWS = 8;

// Shows the message formatted from the format and its arguments (cut to
// MESSAGE_BOX_TEXT_SIZE - 1 characters) under the title (or none) with
// nchoices answers (1..5; further ones are not shown), given as texts before
// the format. Returns the chosen index, -1 on Escape.
int message_box(const char* title, int nchoices, ...);
// The same with a callback called on every pass of the box.
int message_box_with_callback(const char* title, menu_callback callback, int nchoices, ...);
// The text of the last message box, shown or only logged (what the player
// was told, for the log and tests).
extern char Message_box_text[MESSAGE_BOX_TEXT_SIZE];

// Called once per pass of a list box after the key was read, with the
// current index, the count, the strings and the key; it may move the
// current index or replace the key (a value below -1 ends the list with
// it). A non-zero result redraws every row.
using list_box_callback = int (*)(int* citem, int* nitems, const char** items, int* key);

// A list of strings to choose from. Returns the chosen index, -1 on Escape
// when allow_abort is set (and at once when there are no strings), or the
// key value below -1 that the callback stored. first_item outside
// 0..nitems-1 starts at 0.
int list_box(const char* title, int nitems, const char** items, int allow_abort, int first_item,
             list_box_callback callback);
int list_box_with_callback(const char* title, int nitems, const char** items, int allow_abort,
                           list_box_callback callback);

// The file list of a pattern: "*.plr" (the pilots of the data directory,
// headed by the new-pilot entry) or "demos/*.dem" (the demos of the device
// root and of the data directory). Only names that fit the list are shown
// (pilots: those whose name is a callsign). Returns 1 with the chosen name
// (at most 13 characters; a pilot's without its extension and leading '$')
// in out_name, which holds FILE_SELECT_NAME_LEN + 1 bytes; 0 when nothing
// was chosen. Ctrl+D deletes the current file after a question (a pilot
// with its saved games).
int file_select(const char* title, const char* pattern, char* out_name, int allow_abort);

// Deletes the ten saved games "NAME.sg0" .. "NAME.sg9" of the pilot.
void pilot_delete_saved_games(const char* name);

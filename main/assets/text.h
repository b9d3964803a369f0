#pragma once
// The game's numbered texts and the byte scrambler of the game's text files.
//
// Every message, menu line and HUD text is one of GAME_TEXT_COUNT strings,
// loaded at start-up from "karvane.tex" (plain, or the file named by "-text")
// or else from its scrambled twin "karvane.txb"; one string per line, with
// the escapes \n, \t and \\. Every entry is a valid string once
// game_text_load has run (an empty one when no text file could be read).
#include <cstdint>

inline constexpr int GAME_TEXT_COUNT = 649;

// The fixed byte of the scrambler of every scrambled text file of the game.
inline constexpr uint8_t TEXT_SCRAMBLE_BYTE = 0xD3;

// Length of the older edition's 644-string text file whose entries 169..172
// sit one place lower.
inline constexpr int TEXT_OLD_EDITION_LENGTH = 18237;

extern const char* Game_text[GAME_TEXT_COUNT];

void game_text_load();
void game_text_free();

// Rotates the byte left by one bit (bit 7 moves to bit 0).
void text_rotate_byte_left(uint8_t* c);
// Decodes a scrambled line in place up to its NUL: each byte is rotated left,
// combined with TEXT_SCRAMBLE_BYTE by exclusive or and rotated left again.
void text_unscramble_line(char* line);
// The inverse of the decoding, for one byte (used by tools and tests).
uint8_t text_scramble_byte(uint8_t c);

// 1 when the text is safe as a printf format given arguments of the kinds in
// `args` ('d' an int, 's' a string), in order: every conversion (after "%%")
// is of the kind of the argument it takes and there are no more of them
// than arguments.
int text_format_fits(const char* text, const char* args);

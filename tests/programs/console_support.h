// Statement shapes of the console test programs: those of the game's translation,
// plus PRINT of a number.
#pragma once

#include "translator/support/translate.h"

// PRINT n; -- the number's text and the blank behind it.
inline void print_number(RtString *text) { basic_print_item(rtstr_concat(text, LIT(" "))); }

// Stand-in for the console's standard input until console programs are built.
#include "input/input.h"

int32_t kbd_console_read_byte() { return -1; }

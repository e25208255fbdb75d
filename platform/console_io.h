// Standard input and output of a program that runs in a terminal or a pipe.
#pragma once

#include <cstdint>

// Whether standard input (0) or standard output (1) is a terminal.
bool plat_is_terminal(int stream);

// Reads what standard input holds now, up to size bytes, without waiting: the count
// read, 0 when nothing is waiting, -1 at the end of input (or when it cannot be read).
int32_t plat_console_read(uint8_t *buffer, int32_t size);

// Calls handler (from a signal context: it may only store lock-free atomics) when the
// terminal's interrupt key, Ctrl+C, is pressed.
void plat_on_interrupt(void (*handler)(int));

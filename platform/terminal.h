// The terminal a console program runs in.
#pragma once

// Sets the terminal's window title with its title escape; nothing when standard
// output is not a terminal (a pipe or file must not receive the escape).
void plat_terminal_title(const char *title);

// The terminal's title through the xterm title escape.
#include "platform/terminal.h"

#include <stdio.h>
#include <unistd.h>

void plat_terminal_title(const char *title) {
  if (!isatty(1)) return;
  fflush(stdout);
  printf("\033]0;");
  for (const char *c = title; *c; c++)
    if (static_cast<unsigned char>(*c) >= 32 && *c != 127) putchar(*c);  // no escape inside the escape
  printf("\007");
  fflush(stdout);
}

// Console program: LPRINT "A", then wait. With the argument "end" it ends two seconds
// later; otherwise it waits until it is stopped.
//   LPRINT "A"
//   t! = TIMER: DO: LOOP UNTIL COMMAND$ = "end" AND TIMER - t! >= 2
//   END
#include "console_support.h"
#include "platform/clock.h"
#include "print/print.h"

#include <cstring>

static uint32_t mark;
static bool ends = false;

static void lprint_wait_main() {
  rt_prologue();
  mark = temp_count;
  RT_STMT(10, prn_lprint(LIT("A"), 0); prn_lprint(null_string, 1); rtstr_release_temps(mark, 0));
  int64_t start = plat_clock_ms();
  while (!ends || plat_clock_ms() - start < 2000) RT_STMT(20, plat_sleep_ms(20));
}

int main(int argc, char **argv) {
  ends = argc > 1 && strcmp(argv[1], "end") == 0;
  return rt_entry(argc, argv, lprint_wait_main, RT_CONSOLE_PROGRAM);
}

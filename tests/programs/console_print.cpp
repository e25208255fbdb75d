// Console program: PRINT zones, TAB, SPC and numbers on standard output, then the
// code of every key INKEY$ reads until standard input ends; SLEEP waits for the first.
//   PRINT "A", "B"; "C"
//   PRINT TAB(10); "tab"; SPC(3); "spc"
//   PRINT 1; -2; 3.5
//   PRINT CHR$(201); CHR$(205); CHR$(187)
//   SLEEP
//   DO: k$ = INKEY$: IF k$ <> "" THEN PRINT ASC(k$);
//   LOOP
#include "console_support.h"
#include "input/input.h"

static uint32_t mark;
static RtString *k;

static void console_print_main() {
  rt_prologue();
  mark = temp_count;
  k = rtstr_new(0, false);
  RT_STMT(10, basic_print_item(LIT("A")); scr_print_zone(); basic_print_item(LIT("B"));
          basic_print_item(LIT("C")); basic_print_end(); rtstr_release_temps(mark, 0));
  RT_STMT(20, basic_print_item(scr_tab(10)); basic_print_item(LIT("tab")); basic_print_item(scr_spc(3));
          basic_print_item(LIT("spc")); basic_print_end(); rtstr_release_temps(mark, 0));
  RT_STMT(30, print_number(num_str_int(1)); print_number(num_str_int(-2)); print_number(num_str_single(3.5f));
          basic_print_end(); rtstr_release_temps(mark, 0));
  RT_STMT(40, basic_print_item(LIT("\xC9\xCD\xBB")); basic_print_end(); rtstr_release_temps(mark, 0));
  RT_STMT(45, kbd_sleep(0, false));
  for (;;) {
    RT_STMT(50, rtstr_assign(k, kbd_inkey()); rtstr_release_temps(mark, 0));
    RT_STMT(60, if (rtstr_not_equal(k, LIT(""))) print_number(num_str_int(rtstr_asc(k)));
            rtstr_release_temps(mark, 0));
  }
}

int main(int argc, char **argv) { return rt_entry(argc, argv, console_print_main, RT_CONSOLE_PROGRAM); }

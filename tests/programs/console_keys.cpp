// Console program: a row of code-page-437 box characters, then the code of every key
// until Enter, then END.
//   PRINT CHR$(201); CHR$(205); CHR$(187); " done"
//   DO: k$ = INKEY$: IF k$ <> "" THEN PRINT ASC(k$);
//   LOOP UNTIL k$ = CHR$(13)
//   END
#include "console_support.h"
#include "input/input.h"

static uint32_t mark;
static RtString *k;

static void console_keys_main() {
  rt_prologue();
  mark = temp_count;
  k = rtstr_new(0, false);
  RT_STMT(10, basic_print_item(LIT("\xC9\xCD\xBB done")); basic_print_end(); rtstr_release_temps(mark, 0));
  int32_t enter;
  do {
    RT_STMT(20, rtstr_assign(k, kbd_inkey()); rtstr_release_temps(mark, 0));
    RT_STMT(30, if (rtstr_not_equal(k, LIT(""))) print_number(num_str_int(rtstr_asc(k)));
            rtstr_release_temps(mark, 0));
    RT_STMT(40, enter = rtstr_release_temps(mark, rtstr_equal(k, rtstr_chr(13))));
  } while (!enter);
  RT_STMT(50, rt_end());
}

int main(int argc, char **argv) { return rt_entry(argc, argv, console_keys_main, RT_CONSOLE_PROGRAM); }

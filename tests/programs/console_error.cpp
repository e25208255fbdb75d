// Console program with an unhandled error: a graphics screen needs a window.
//   PRINT "before"
//   SCREEN 12
//   PRINT "after"
#include "console_support.h"

static uint32_t mark;

static void console_error_main() {
  if (err_take_handler_jump()) err_exit_without_handler();  // no ON ERROR handler
  rt_prologue();
  mark = temp_count;
  RT_STMT(10, basic_print_item(LIT("before")); basic_print_end(); rtstr_release_temps(mark, 0));
  RT_STMT(20, scr_screen(12, 0, 0, 0, 0, 1));
  RT_STMT(30, basic_print_item(LIT("after")); basic_print_end(); rtstr_release_temps(mark, 0));
  rt_end();
}

int main(int argc, char **argv) { return rt_entry(argc, argv, console_error_main, RT_CONSOLE_PROGRAM); }

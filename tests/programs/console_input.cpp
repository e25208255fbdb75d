// Console program: INPUT and LINE INPUT from standard input, then INPUT at its end.
//   INPUT "Name"; n$
//   INPUT "Two numbers", a%, b%
//   LINE INPUT "Line: "; l$
//   PRINT n$; a% + b%; l$
//   INPUT x!
//   PRINT "never"
#include "console_support.h"
#include "input/input.h"

static uint32_t mark;
static RtString *n, *l;
static int16_t a, b;
static float x;

static void console_input_main() {
  rt_prologue();
  mark = temp_count;
  n = rtstr_new(0, false);
  l = rtstr_new(0, false);
  RT_STMT(10, basic_print_item(LIT("Name? ")); input_targets[0] = n; input_types[0] = INPUT_STRING;
          kbd_input(1, 1); rtstr_release_temps(mark, 0));
  RT_STMT(20, basic_print_item(LIT("Two numbers")); input_targets[0] = &a; input_types[0] = 16;
          input_targets[1] = &b; input_types[1] = 16; kbd_input(2, 1); rtstr_release_temps(mark, 0));
  RT_STMT(30, basic_print_item(LIT("Line: ")); input_targets[0] = l; input_types[0] = INPUT_STRING | INPUT_LINE;
          kbd_input(1, 1); rtstr_release_temps(mark, 0));
  RT_STMT(40, basic_print_item(n); print_number(num_str_int(a + b)); basic_print_item(l); basic_print_end();
          rtstr_release_temps(mark, 0));
  RT_STMT(50, basic_print_item(LIT("? ")); input_targets[0] = &x; input_types[0] = INPUT_FLOAT | 32;
          kbd_input(1, 1); rtstr_release_temps(mark, 0));
  RT_STMT(60, basic_print_item(LIT("never")); basic_print_end(); rtstr_release_temps(mark, 0));
  rt_end();
}

int main(int argc, char **argv) { return rt_entry(argc, argv, console_input_main, RT_CONSOLE_PROGRAM); }

// Test program for the INPUT tests, in the shapes a translation would take:
//   IF COMMAND$ = "12" THEN SCREEN 12
//   INPUT "Name"; N$
//   INPUT "Two numbers"; A%, B%
//   INPUT "Single"; S!
//   PRINT "Hello "; N$: PRINT A%; B%: PRINT S!
//   END
// The values are also reported on standard output for the test to read.
#include "translator/support/translate.h"

#include <cstdio>
#include <string>

static RtString *name_var;  // N$
static int16_t a_var, b_var;  // A%, B%
static float s_var;           // S!

static void input_demo() {
  uint32_t mark = temp_count;
  name_var = rtstr_new(0, false);
  std::string arguments(reinterpret_cast<const char *>(command_line->bytes), size_t(command_line->length));
  if (arguments == "12") RT_STMT(1, scr_screen(12, 0, 0, 0, 0, 1));
  RT_STMT(2, scr_print(LIT("Name? "), 0); input_targets[0] = name_var; input_types[0] = INPUT_STRING;
          kbd_input(1, 1); rtstr_release_temps(mark, 0));
  RT_STMT(3, scr_print(LIT("Two numbers? "), 0); input_targets[0] = &a_var; input_types[0] = 16;
          input_targets[1] = &b_var; input_types[1] = 16; kbd_input(2, 1); rtstr_release_temps(mark, 0));
  RT_STMT(4, scr_print(LIT("Single? "), 0); input_targets[0] = &s_var; input_types[0] = INPUT_FLOAT | 32;
          kbd_input(1, 1); rtstr_release_temps(mark, 0));
  RT_STMT(5, basic_print_item(LIT("Hello ")); basic_print_item(name_var); basic_print_end());
  RT_STMT(6, basic_print_item(num_str_int(a_var)); basic_print_item(num_str_int(b_var)); basic_print_end();
          rtstr_release_temps(mark, 0));
  RT_STMT(7, basic_print_item(num_str_single(s_var)); basic_print_end(); rtstr_release_temps(mark, 0));
  printf("values %.*s|%d|%d|%.9g\n", name_var->length, reinterpret_cast<const char *>(name_var->bytes), a_var, b_var,
         double(s_var));
  fflush(stdout);
  rt_end();
}

static void input_demo_main() {
  rt_prologue();
  input_demo();
}

int main(int argc, char **argv) { return rt_entry(argc, argv, input_demo_main); }

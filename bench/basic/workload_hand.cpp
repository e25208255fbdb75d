// workload.bas translated by hand in the game's style, the yardstick of the translator.
#include "core/core.h"
#include "translator/support/translate.h"

// Runs three million rounds of string and number work through the runtime. Each BASIC statement is
// wrapped in RT_STMT with its line number, so the epilogue check follows it. Statements that build
// strings release temporaries back to the mark taken at entry. basic_system runs at the end.
static void workload_main() {
  rt_prologue();
  if (err_take_handler_jump()) err_exit_without_handler();
  const uint32_t mark = temp_count;
  double &total = *static_cast<double *>(rt_scratch_alloc(sizeof(double)));
  int32_t &count = *static_cast<int32_t *>(rt_scratch_alloc(sizeof(int32_t)));
  int32_t &i = *static_cast<int32_t *>(rt_scratch_alloc(sizeof(int32_t)));
  total = 0;
  count = i = 0;
  RtString *s = rtstr_new(0, false), *t = rtstr_new(0, false);
  RT_STMT(3, i = 1);
  while (i <= 3000000) {
    // For example, i = 1234 gives i % 1000 = 234, whose number text becomes s.
    RT_STMT(4, rtstr_assign(s, num_str_int(i % 1000)); rtstr_release_temps(mark, 0));
    RT_STMT(5, total = total + double(num_val(s)) * 1.5; rtstr_release_temps(mark, 0));
    RT_STMT(6, if (rtstr_len(s) > 3) count = count + 1);
    RT_STMT(7, rtstr_assign(t, rtstr_concat(rtstr_left(s, 2), LIT("x"))); rtstr_release_temps(mark, 0));
    RT_STMT(8, i = i + 1);
  }
  RT_STMT(9, basic_system());
}

int main(int argc, char **argv) { return rt_entry(argc, argv, workload_main); }

// LPRINT items, separators, TAB and SPC and LPRINT USING of translated programs.
#include "translator/support/lprint.h"

void basic_lprint_item(RtString *item) {
  RtString *copy = rtstr_assign(rtstr_new(0, false), item);  // a permanent copy, as PRINT makes
  if (!err_pending()) {
    prn_lprint_fit(copy);
    prn_lprint(copy, 0);
  }
  rtstr_free(copy);
}

void basic_lprint_end() {
  if (!err_pending()) prn_lprint(null_string, 1);
}

void basic_lprint_zone() {
  if (!err_pending()) prn_lprint_zone();
}

static void lprint_text(RtString *text) {
  if (!err_pending()) prn_lprint(text, 0);
}

void basic_lprint_tab(int32_t n) { lprint_text(prn_tab(n)); }
void basic_lprint_spc(int32_t n) { lprint_text(prn_spc(n)); }

void basic_lprint_using_end(BasicUsing *u, bool line_end) {
  if (!err_pending()) prn_lprint(u->output, line_end ? 1 : 0);
  rtstr_free(u->output);
}

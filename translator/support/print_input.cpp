// PRINT separators, TAB and SPC, PRINT USING and the INPUT prompt of translated programs.
#include "translator/support/translate.h"

void basic_print_zone() {
  if (!err_pending()) scr_print_zone();
}

static void print_text(RtString *text) {
  if (!err_pending()) scr_print(text, 0);
}

void basic_print_tab(int32_t n) { print_text(scr_tab(n)); }
void basic_print_spc(int32_t n) { print_text(scr_spc(n)); }

void basic_using_begin(BasicUsing *u, RtString *format) {
  u->format = format;
  u->output = rtstr_new(0, false);
  u->position = 0;
}

void basic_using(BasicUsing *u, RtString *value) {
  u->position = num_using(u->format, u->position, u->output, value);
}

// The output line goes out once, with the line end unless the PRINT ends in ; or ,.
void basic_using_end(BasicUsing *u, bool line_end) {
  if (!err_pending()) scr_print(u->output, line_end ? 1 : 0);
  rtstr_free(u->output);
}

void basic_input_prompt(RtString *prompt, bool question) {
  if (prompt) basic_print_item(prompt);
  if (question) basic_print_item(LIT("? "));
}

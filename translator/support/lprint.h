// LPRINT in translated programs: the shapes of PRINT with the printer page as the
// destination, and the printing statements.
#pragma once

#include "print/print.h"
#include "translator/support/translate.h"

void basic_lprint_item(RtString *item);  // LPRINT item; (pre-wrap, then the item)
void basic_lprint_end();                 // the line end of an LPRINT without a trailing ;
void basic_lprint_zone();                // LPRINT ,
void basic_lprint_tab(int32_t n);        // LPRINT TAB(n)
void basic_lprint_spc(int32_t n);        // LPRINT SPC(n)
void basic_lprint_using_end(BasicUsing *u, bool line_end);
template <class T>
inline void basic_lprint_number(T v) {
  basic_lprint_item(rtstr_concat(basic_str(v), LIT(" ")));
}

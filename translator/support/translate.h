// Helpers of the translation scheme, shared by every translated program: the shapes of
// statements that would otherwise repeat on every line, checked arithmetic, arrays.
#pragma once

#include "core/core.h"
#include "errors/errors.h"
#include "translator/support/file_statements.h"
#include "files/files.h"
#include "input/input.h"
#include "net/net.h"
#include "mouse/mouse.h"
#include "screen/screen.h"
#include "graphics/graphics.h"
#include "strings/strings.h"
#include "translator/support/os_calls.h"
#include "translator/support/mem_access.h"
#include "x86/x86.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <type_traits>

// A string literal of the listing, passed with its length.
#define LIT(text) rtstr_from_bytes(text, sizeof(text) - 1)

// PRINT of one string item: a permanent copy, the pre-wrap, the item, then freed.
inline void basic_print_item(RtString *item) {
  RtString *copy = rtstr_assign(rtstr_new(0, false), item);
  if (!err_pending()) {
    scr_print_fit(copy);
    scr_print(copy, 0);
  }
  rtstr_free(copy);
}

// The line end of a PRINT without a trailing semicolon.
inline void basic_print_end() {
  if (!err_pending()) scr_print(null_string, 1);
}

// PRINT "text" -- one row of the listing's prose.
#define PRINT_ROW(line, text) \
  RT_STMT(line, basic_print_item(LIT(text)); basic_print_end(); rtstr_release_temps(mark, 0))

// A GOTO ends its statement: the epilogue check runs before the jump.
#define GOTO_AFTER(line, label) \
  do {                          \
    rt_after_label(line);       \
    goto label;                 \
  } while (0)

// The GOSUB return stack: return points are small integers, one per GOSUB site.
void basic_gosub_push(int32_t site);
// Doubles a stack's block (first_capacity entries the first time); false after the
// fatal error 256 when it cannot grow.
template <typename T>
bool basic_stack_grow(T **block, int32_t *capacity, int32_t first_capacity) {
  int32_t grown_capacity = *capacity ? *capacity * 2 : first_capacity;
  void *grown = grown_capacity > *capacity ? realloc(*block, size_t(grown_capacity) * sizeof(T)) : nullptr;
  if (!grown) {
    err_raise(256);
    return false;
  }
  *block = static_cast<T *>(grown);
  *capacity = grown_capacity;
  return true;
}
// The site to return to, or 0 with error 3 when the stack is empty.
int32_t basic_gosub_pop();

// DO: LOOP WHILE INKEY$ = "" -- wait for a key, taking it from the key buffer.
inline void basic_wait_for_key(int32_t line, uint32_t mark) {
  int32_t empty;
  do RT_STMT(line, empty = rtstr_release_temps(mark, rtstr_equal(kbd_inkey(), LIT(""))));
  while (empty);
}

// DO: LOOP UNTIL INKEY$ = "" -- drain the keys.
inline void basic_drain_keys(int32_t line, uint32_t mark) {
  int32_t empty;
  do RT_STMT(line, empty = rtstr_release_temps(mark, rtstr_equal(kbd_inkey(), LIT(""))));
  while (!empty);
}

using long_double = long double;  // the extended type, one word for casts

// ---- Numbers: BASIC's overflow (error 6) and division by zero (error 11) -------------

// An integer result that must fit its type.
template <class T>
inline T basic_fit(__int128 v) {
  if (v < __int128(std::numeric_limits<T>::min()) || v > __int128(std::numeric_limits<T>::max())) {
    err_raise(6);
    return 0;
  }
  return T(v);
}

// A floating value to an integer type: nearest, ties to even, error 6 outside it.
template <class T>
inline T basic_to(long double v) {
  long double r = std::nearbyint(v);  // the default rounding mode: ties to even
  if (!(r >= (long double)std::numeric_limits<T>::min() && r <= (long double)std::numeric_limits<T>::max())) {
    err_raise(6);
    return 0;
  }
  return T(r);
}

// Single and double overflow raise error 6 when a result is infinite.
template <class T>
inline T basic_real(T v) {
  if (std::isinf(v)) {
    err_raise(6);
    return 0;
  }
  return v;
}

template <class T> inline T basic_add(T a, T b) { return basic_fit<T>(__int128(a) + __int128(b)); }
template <class T> inline T basic_sub(T a, T b) { return basic_fit<T>(__int128(a) - __int128(b)); }
template <class T> inline T basic_mul(T a, T b) {
  __int128 r;
  if (__builtin_mul_overflow(__int128(a), __int128(b), &r)) {
    err_raise(6);
    return 0;
  }
  return basic_fit<T>(r);
}
template <class T> inline T basic_neg(T a) { return basic_fit<T>(-__int128(a)); }

template <class T>
inline T basic_div(T a, T b) {
  if (b == 0) {
    err_raise(11);
    return 0;
  }
  return basic_real<T>(a / b);
}

template <class T>
inline T basic_idiv(T a, T b) {
  if (b == 0) {
    err_raise(11);
    return 0;
  }
  return basic_fit<T>(__int128(a) / __int128(b));
}

template <class T>
inline T basic_mod(T a, T b) {
  if (b == 0) {
    err_raise(11);
    return 0;
  }
  return T(__int128(a) % __int128(b));
}

template <class T>
inline T basic_pow(T a, T b) {
  if (a == 0 && b < 0) {
    err_raise(11);
    return 0;
  }
  T r = T(std::pow(a, b));
  if (std::isnan(r)) {
    err_raise(5);
    return 0;
  }
  return basic_real<T>(r);
}

// Assignment of a value whose computation may have failed: the variable keeps its value.
template <class T>
inline void basic_store(T &dest, T value) {
  if (!err_pending()) dest = value;
}

inline int16_t basic_truth(bool b) { return b ? -1 : 0; }

template <class T> inline T basic_int(T v) {
  if constexpr (std::is_floating_point_v<T>) return std::floor(v);
  return v;
}
template <class T> inline T basic_fix(T v) {
  if constexpr (std::is_floating_point_v<T>) return std::trunc(v);
  return v;
}
template <class T> inline T basic_abs(T v) {
  if constexpr (std::is_floating_point_v<T>) return std::fabs(v);
  else if constexpr (std::is_signed_v<T>) return v < 0 ? basic_neg<T>(v) : v;
  return v;
}
template <class T> inline int16_t basic_sgn(T v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
template <class T> inline T basic_sqr(T v) {
  if (v < 0) {
    err_raise(5);
    return 0;
  }
  return std::sqrt(v);
}
template <class T> inline T basic_log(T v) { return T(num_log(double(v))); }
template <class T> inline T basic_exp(T v) {
  if constexpr (std::is_same_v<T, float>) return basic_real<T>(T(num_exp_single(v)));
  return basic_real<T>(T(num_exp(v)));
}

// FOR: whether the loop goes on with this value.
template <class T> inline bool basic_for_continue(T v, T end, T step) { return step >= 0 ? v <= end : v >= end; }

// FOR records of line-numbered programs, whose NEXT finds its loop at run time. The
// limit and step keep the loop variable's type exactly (a long double holds them all).
struct BasicForRecord {
  void *var;
  long double end, step;
  int32_t id;                          // the FOR statement, for the jump back
  bool (*advance)(BasicForRecord *r);  // steps the variable: true while the loop goes on
};
template <class T> bool basic_for_advance(BasicForRecord *r) {
  T &v = *static_cast<T *>(r->var);
  const T step = T(r->step);
  if constexpr (std::is_floating_point_v<T>) v = basic_real<T>(T(v + step));
  else v = basic_add<T>(v, step);
  return basic_for_continue(v, T(r->end), step);
}
// Drops the record of var and those above it; pushes a new one when the loop runs.
void basic_for_start(void *var, long double end, long double step, int32_t id, bool runs, bool (*advance)(BasicForRecord *));
template <class T> bool basic_for_begin(T &v, T end, T step, int32_t id) {
  const bool runs = basic_for_continue(v, end, step);
  basic_for_start(&v, end, step, id, runs, &basic_for_advance<T>);
  return runs;
}
// NEXT v (null: the innermost loop): the FOR to go back to, or 0 when the loop is done
// or there is none (error 1).
int32_t basic_for_next(void *var);
// EXIT FOR: drops the innermost loop and gives its FOR, or 0 with error 1.
int32_t basic_for_exit();
// A GOSUB or a procedure call starts a level whose NEXT sees only its own loops;
// leaving it drops the loops it left open.
struct BasicForLevel {
  int32_t depth, floor;
};
BasicForLevel basic_for_enter();
void basic_for_leave(BasicForLevel level);

// ---- Number text --------------------------------------------------------------------
template <class T>
inline RtString *basic_str(T v) {
  if constexpr (std::is_same_v<T, float>) return num_str_single(v);
  else if constexpr (std::is_same_v<T, double>) return num_str_double(v);
  else if constexpr (std::is_same_v<T, long double>) return num_str_extended(v);
  else if constexpr (std::is_same_v<T, int64_t>) return num_str_i64(v);
  else if constexpr (std::is_same_v<T, uint64_t>) return num_str_u64(v);
  else if constexpr (std::is_signed_v<T>) return num_str_int(v);
  else return num_str_uint(v);
}
template <class T>
inline RtString *basic_hex(T v) {
  if constexpr (std::is_floating_point_v<T>) return num_hex_float(v);
  else return num_hex(int64_t(v), int32_t(sizeof(T) * 2));
}
template <class T>
inline RtString *basic_oct(T v) {
  if constexpr (std::is_floating_point_v<T>) return num_oct_float(v);
  else return num_oct(int64_t(v), int32_t(sizeof(T) * 8));
}
inline int32_t basic_asc(RtString *s, int32_t position, bool given) {
  return given ? rtstr_asc(s, position) : rtstr_asc(s);
}

// PRINT of a number: its text and the blank that follows every printed number.
template <class T>
inline void basic_print_number(T v) {
  basic_print_item(rtstr_concat(basic_str(v), LIT(" ")));
}
void basic_print_zone();         // PRINT ,
void basic_print_tab(int32_t n);  // PRINT TAB(n)
void basic_print_spc(int32_t n);  // PRINT SPC(n)

// PRINT USING: the values go one by one into the output line.
struct BasicUsing {
  RtString *format;
  RtString *output;
  int32_t position;
};
void basic_using_begin(BasicUsing *u, RtString *format);
void basic_using(BasicUsing *u, RtString *value);
void basic_using(BasicUsing *u, long double value, bool is_float, bool is_unsigned);
template <class T>
inline void basic_using(BasicUsing *u, T v) {
  if constexpr (std::is_same_v<T, float>) u->position = num_using_single(u->format, u->position, v, u->output);
  else if constexpr (std::is_same_v<T, double>) u->position = num_using_double(u->format, u->position, v, u->output);
  else if constexpr (std::is_same_v<T, long double>) u->position = num_using_extended(u->format, u->position, v, u->output);
  else if constexpr (std::is_unsigned_v<T>) u->position = num_using_u64(u->format, u->position, uint64_t(v), u->output);
  else u->position = num_using_i64(u->format, u->position, int64_t(v), u->output);
}
void basic_using_end(BasicUsing *u, bool line_end);

// INPUT: the prompt (and "? " when asked for), then kbd_input reads the targets.
void basic_input_prompt(RtString *prompt, bool question);

// ---- Arrays ---------------------------------------------------------------------------
struct BasicArray {
  ArrayDescriptor header;
  ArrayDimension dims[8];  // the last dimension's record first, as LBOUND reads them
  int32_t dim_count;
  int32_t element_size;
  int32_t is_string;  // elements are RtString pointers
  int32_t is_static;  // ERASE clears it instead of freeing it
  MemLock *mem_lock;  // stands for the data: blocks over it end when it is freed
};
// DIM / REDIM: bounds holds lower and upper of each dimension, first dimension first.
void basic_dim(BasicArray *a, int32_t element_size, bool is_string, bool is_static, int32_t dims,
               const int32_t *bounds, bool redim);
void basic_erase(BasicArray *a);
void basic_array_free(BasicArray *a);  // a procedure's own array, at its end
void basic_redim_preserve(BasicArray *a, int32_t element_size, bool is_string, int32_t dims, const int32_t *bounds);
void *basic_element(BasicArray *a, int32_t count, const int32_t *subscripts);
template <class T, class... I>
inline T &basic_at(BasicArray *a, I... subscripts) {
  const int32_t list[] = {int32_t(subscripts)...};
  void *p = basic_element(a, int32_t(sizeof...(I)), list);
  if (p) return *static_cast<T *>(p);
  static T dummy;  // an element of a failed access: error 9 is already pending
  dummy = T{};
  return dummy;
}
template <class... I>
inline RtString *basic_at_str(BasicArray *a, I... subscripts) {
  const int32_t list[] = {int32_t(subscripts)...};
  void *p = basic_element(a, int32_t(sizeof...(I)), list);
  if (p) return *static_cast<RtString **>(p);
  static RtString *dummy = rtstr_new(0, false);
  return dummy;
}
int32_t basic_bound(BasicArray *a, int32_t dimension, bool given, bool upper);

// ---- Procedures: copies of arguments passed by value ---------------------------------
template <class T>
inline T *basic_arg(T v) {
  T *slot = static_cast<T *>(rt_scratch_alloc(sizeof(T)));
  *slot = v;
  return slot;
}
RtString *basic_arg_str(RtString *value);  // a permanent copy, freed by basic_drop_held
int32_t basic_held_depth();
void basic_drop_held(int32_t depth);
void basic_swap_strings(RtString *a, RtString *b);

// ---- DATA and READ ----------------------------------------------------------------------
struct BasicData {
  const char *text;
  int32_t length;
  int32_t quoted;
};
void basic_data_table(const BasicData *items, int32_t count);
long double basic_read_number();
void basic_read_string(RtString *dest);
void basic_restore(int32_t index);

// ---- Errors, traps and the end ---------------------------------------------------------
extern int32_t basic_error_target;  // which ON ERROR label is in force, 0 none
extern int64_t basic_trap_target;   // the trap subroutine a re-entry must run, 0 none
void basic_on_error(int32_t target);
void basic_resume(bool retry);
void basic_on_key(int32_t n, int64_t id, RtTrapHandler handler);
void basic_on_timer(double seconds, int64_t id, RtTrapHandler handler);
void basic_trap_switch(bool key, int32_t n, int32_t state);  // 0 off, 1 on, 2 stop
int32_t basic_on_index(int32_t n);  // ON n GOTO: error 5 outside 0..255
[[noreturn]] void basic_system();

#include "translator/support/graphics_arrays.h"  // GET and PUT with arrays
#include "translator/support/draw_references.h"  // VARPTR$ for DRAW
#include "translator/support/lprint.h"  // printing

// Program-wide services of translated programs: argument copies, DATA and READ, ON ERROR
// and RESUME, the key and timer traps, SYSTEM.
#include "translator/support/translate.h"

#include <cstdlib>
#include <vector>

// A stack of permanent copies of by-value string arguments: a caller notes basic_held_depth before
// a call and basic_drop_held frees back down to it, so a nested call's copies go first.
static std::vector<RtString *> held_strings;

RtString *basic_arg_str(RtString *value) {
  RtString *copy = rtstr_assign(rtstr_new(0, false), value);
  held_strings.push_back(copy);
  return copy;
}

int32_t basic_held_depth() { return int32_t(held_strings.size()); }

// Frees the newest copies first until the stack is depth high; a depth at or above the current
// size frees nothing.
void basic_drop_held(int32_t depth) {
  while (int32_t(held_strings.size()) > depth) {
    rtstr_free(held_strings.back());
    held_strings.pop_back();
  }
}

// Strings change places through copies: the descriptors stay in their lists.
void basic_swap_strings(RtString *a, RtString *b) {
  if (err_pending()) return;
  // keep holds a's old text, because a is overwritten before b receives it.
  RtString *keep = rtstr_assign(rtstr_new(0, false), a);
  rtstr_assign(a, b);
  rtstr_assign(b, keep);
  rtstr_free(keep);
}

// The table is borrowed, not copied; data_next is the index of the next item, shared by every READ
// and RESTORE.
static const BasicData *data_items = nullptr;
static int32_t data_count = 0;
static int32_t data_next = 0;

void basic_data_table(const BasicData *items, int32_t count) {
  data_items = items;
  data_count = count;
}

static const BasicData *next_item() {
  if (err_pending()) return nullptr;
  // With count 3, the fourth READ finds data_next at 3 and raises error 4 without advancing.
  if (data_next >= data_count) {
    err_raise(4);  // Out of DATA
    return nullptr;
  }
  return &data_items[data_next++];
}

long double basic_read_number() {
  const BasicData *item = next_item();
  if (!item) return 0;
  if (item->quoted) {
    err_raise(13);  // a quoted item is a string
    return 0;
  }
  RtString *text = rtstr_from_bytes(item->text, item->length);
  long double v = num_val(text);
  rtstr_free(text);
  return v;
}

void basic_read_string(RtString *dest) {
  const BasicData *item = next_item();
  // A string READ takes quoted and unquoted items alike, unlike basic_read_number.
  if (item) rtstr_assign(dest, rtstr_from_bytes(item->text, item->length));
}

void basic_restore(int32_t index) {
  // The index is not checked here; one at or past the table's count makes the next READ raise
  // error 4.
  if (!err_pending()) data_next = index;
}

int32_t basic_error_target = 0;
int64_t basic_trap_target = 0;

// ON ERROR GOTO 0 inside the handler hands the error on to the dialog.
void basic_on_error(int32_t target) {
  if (err_pending()) return;
  basic_error_target = target;
  handler_active = target != 0;
  // Inside a handler, ON ERROR GOTO 0 leaves the handler and raises the current err_number again.
  if (target == 0 && in_handler) {
    in_handler = 0;
    err_raise(err_number);
  }
}

void basic_resume(bool retry) {
  in_handler = 0;
  // Only a retrying RESUME sets retry_request; both kinds leave the handler.
  if (retry) retry_request = 1;
}

void basic_on_key(int32_t n, int64_t id, RtTrapHandler handler) {
  if (err_pending()) return;
  // Only slots 1 to KEY_TRAP_SLOTS - 1 take a handler, since n = 0 stands for every key in
  // basic_trap_switch.
  if (n < 1 || n >= KEY_TRAP_SLOTS) {
    err_raise(5);
    return;
  }
  // One trap_handler serves all traps: the latest ON KEY or ON TIMER sets it, and the id picks the
  // subroutine.
  trap_handler = handler;
  key_trap_slots[n].handler_id = id;
  key_trap_slots[n].trap_defined = 1;
}

void basic_on_timer(double seconds, int64_t id, RtTrapHandler handler) {
  if (err_pending()) return;
  // Written as !(seconds > 0) so that NaN is rejected along with zero and negatives.
  if (!(seconds > 0)) {
    err_raise(5);
    return;
  }
  trap_handler = handler;
  TimerTrapSlot &slot = timer_trap_slots[0];
  slot.handler_id = id;
  slot.interval = seconds;
  slot.last_fired = 0;
  slot.has_handler = 1;
}

void basic_trap_switch(bool key, int32_t n, int32_t state) {
  if (err_pending()) return;
  if (!key) {
    TimerTrapSlot &slot = timer_trap_slots[0];
    // Off drops a pending firing, on restarts the interval through last_fired, and stop only
    // changes the state.
    if (state == 0) slot.pending.store(0, std::memory_order_relaxed);
    if (state == 1) slot.last_fired = 0;
    slot.state.store(uint8_t(state), std::memory_order_relaxed);
    return;
  }
  // KEY(0) spans slots 1 to KEY_TRAP_SLOTS - 1; any other n switches that slot alone.
  int32_t first = n == 0 ? 1 : n, last = n == 0 ? KEY_TRAP_SLOTS - 1 : n;  // KEY(0): every key
  if (n < 0 || n >= KEY_TRAP_SLOTS) {
    err_raise(5);
    return;
  }
  for (int32_t i = first; i <= last; i++) {
    key_trap_slots[i].state = uint8_t(state);
    if (state == 0) key_trap_slots[i].pending.store(0, std::memory_order_relaxed);
  }
}

int32_t basic_on_index(int32_t n) {
  if (err_pending()) return 0;
  // Zero passes, so ON 0 GOTO goes through to the caller.
  if (n < 0 || n > 255) {
    err_raise(5);
    return 0;
  }
  return n;
}

void basic_system() {
  // The end flag is set before the program thread halts; the call never returns.
  end_requested.store(1, std::memory_order_relaxed);
  rt_halt_program_thread();
}

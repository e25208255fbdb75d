// The FOR records of line-numbered programs: one stack, grown when full; NEXT and FOR
// look only above the floor that the latest GOSUB or procedure call set.
#include "translator/support/translate.h"

static BasicForRecord *records = nullptr;
static int32_t capacity = 0;
static int32_t depth = 0;
static int32_t floor_depth = 0;

// The record of var above the floor, or -1.
static int32_t find(const void *var) {
  for (int32_t i = depth - 1; i >= floor_depth; i--)
    if (records[i].var == var) return i;
  return -1;
}

void basic_for_start(void *var, long double end, long double step, int32_t id, bool runs, bool (*advance)(BasicForRecord *)) {
  int32_t old = find(var);
  if (old >= 0) depth = old;  // a FOR of a running loop's variable starts it afresh
  if (!runs) return;
  if (depth == capacity && !basic_stack_grow(&records, &capacity, 256))
    return;
  records[depth++] = BasicForRecord{var, end, step, id, advance};
}

int32_t basic_for_next(void *var) {
  int32_t at = var ? find(var) : depth - 1;
  if (at < floor_depth) {
    err_raise(1);
    return 0;
  }
  depth = at + 1;  // loops opened inside this one end with it
  if (records[at].advance(&records[at]) && !err_pending()) return records[at].id;
  depth = at;
  return 0;
}

int32_t basic_for_exit() {
  if (depth <= floor_depth) {
    err_raise(1);
    return 0;
  }
  return records[--depth].id;
}

BasicForLevel basic_for_enter() {
  BasicForLevel level{depth, floor_depth};
  floor_depth = depth;
  return level;
}

void basic_for_leave(BasicForLevel level) {
  depth = level.depth;
  floor_depth = level.floor;
}

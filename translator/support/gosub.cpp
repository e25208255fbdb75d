// The GOSUB return stack: room for 16,384 return points, doubled when full. Each keeps
// the FOR level of its GOSUB, so that RETURN drops the loops the subroutine left open.
#include "translator/support/translate.h"

struct ReturnPoint {
  int32_t site;
  BasicForLevel loops;
};

static ReturnPoint *return_points = nullptr;
static int32_t return_capacity = 0;
static int32_t return_depth = 0;

void basic_gosub_push(int32_t site) {
  if (return_depth == return_capacity && !basic_stack_grow(&return_points, &return_capacity, 16384))
    return;
  return_points[return_depth++] = ReturnPoint{site, basic_for_enter()};
}

int32_t basic_gosub_pop() {
  if (return_depth == 0) {
    err_raise(3);
    return 0;
  }
  const ReturnPoint &point = return_points[--return_depth];
  basic_for_leave(point.loops);
  return point.site;
}

// Stand-in for the INPUT editor until it is built: targets are cleared, nothing read.
#include "input/input.h"

void *input_targets[INPUT_MAX_TARGETS];
uint32_t input_types[INPUT_MAX_TARGETS];

void kbd_input(int32_t, int32_t) {}

// Prints the keyboard's lock and modifier state as the runtime reads it, one line.
// With "watch": prints the lock state as the housekeeping thread follows it, a line per
// change, for ten seconds.
#include "platform/keylocks.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

static int watch() {
  int last = -1;
  for (int i = 0; i < 1000; i++) {
    PlatKeyState k = plat_lock_state();
    int now = k.caps_lock_on | k.num_lock_on << 1 | k.scroll_lock_on << 2;
    if (now != last) printf("locks caps=%d num=%d scroll=%d\n", k.caps_lock_on, k.num_lock_on, k.scroll_lock_on);
    fflush(stdout);
    last = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

int main(int argc, char **argv) {
  if (argc > 1 && !strcmp(argv[1], "watch")) return watch();
  PlatKeyState k = plat_key_state();
  printf("caps=%d num=%d scroll=%d lshift=%d rshift=%d lctrl=%d rctrl=%d lalt=%d ralt=%d scrolldown=%d\n",
         k.caps_lock_on, k.num_lock_on, k.scroll_lock_on, k.left_shift, k.right_shift, k.left_ctrl,
         k.right_ctrl, k.left_alt, k.right_alt, k.scroll_lock_down);
  return 0;
}

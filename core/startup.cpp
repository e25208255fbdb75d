// Process entry and start-up order, COMMAND$ and the start-up clock synchronisation.
#include "core/core.h"
#include "core/core_private.h"
#include "display/display.h"
#include "errors/errors.h"
#include "input/input.h"
#include "net/net.h"
#include "platform/clock.h"
#include "platform/console_io.h"
#include "platform/keylocks.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "screen/screen.h"
#include "strings/strings.h"

#include <cstring>
#include <cstdlib>
#include <vector>

std::atomic<int32_t> event_pending{0};
std::atomic<int32_t> retry_statement{0};
std::atomic<uint8_t> program_paused{0};
std::atomic<uint8_t> end_requested{0};
std::atomic<int32_t> exit_status{0};
std::atomic<uint8_t> exit_in_progress{0};
std::atomic<int32_t> parked_threads{0};
std::atomic<int32_t> window_close_requested{0};
std::atomic<int32_t> exit_trapping{0};
std::atomic<int32_t> autodisplay{1};
std::atomic<int32_t> threads_started{0};
std::atomic<int32_t> window_hidden{0};
std::atomic<int32_t> frame_counter{0};

int32_t start_clock_ms = 0;
int32_t start_ms_of_day = 0;
RtString *command_line = nullptr;
int32_t environment_count = 0;

HandleList *device_handles = nullptr;
HandleList *stream_handles = nullptr;
HandleList *socket_handles = nullptr;

RtMainRoutine program_main_routine = nullptr;

int64_t rt_clock_ms() { return plat_clock_ms(); }

// Cut the executable's path at its last separator: before a slash, after a colon.
static void change_to_executable_folder() {
  std::vector<char> path(65536);
  if (!plat_module_path(path.data(), path.size())) return;
  for (size_t i = strlen(path.data()); i-- > 0;) {
    if (path[i] == '/' || path[i] == '\\') {
      path[i] = 0;
      break;
    }
    if (path[i] == ':') {
      path[i + 1] = 0;
      break;
    }
  }
  plat_chdir(path.data());  // fails silently, as a name without a folder does
}

RtString *rt_build_command_line(int argc, char **argv) {
  size_t total = 0;
  for (int i = 1; i < argc; i++) total += strlen(argv[i]) + (i > 1);
  RtString *s = rtstr_new(uint32_t(total), false);
  uint8_t *out = s->bytes;
  for (int i = 1; i < argc; i++) {
    if (i > 1) *out++ = ' ';
    size_t n = strlen(argv[i]);
    memcpy(out, argv[i], n);
    out += n;
  }
  return s;
}

// TIMER's fraction follows the wall clock's seconds. Instead of waiting for the next
// second, start_clock_ms is put back to the moment the current wall-clock second began,
// read between two clock readings of the same millisecond.
void rt_synchronise_clock() {
  int64_t seconds = 0;
  int32_t ms = 0;
  int64_t before = 0;
  bool wall = false;
  for (int attempt = 0; attempt < 5; attempt++) {  // a preemption between the readings
    before = rt_clock_ms();
    wall = plat_wall_clock(&seconds, &ms);
    if (rt_clock_ms() == before) break;
  }
  if (!wall) ms = 0;
  start_clock_ms = int32_t(before - ms);
  int h, m, s;
  start_ms_of_day = wall && plat_local_time(seconds, &h, &m, &s) ? (h * 3600 + m * 60 + s) * 1000 : 0;
}

static bool tables_ready = false;

void rt_init_tables(int argc, char **argv) {
  if (tables_ready) return;
  tables_ready = true;
  device_handles = rt_hlist_new(int32_t(sizeof(NetHandleEntry)));  // connection handles
  stream_handles = rt_hlist_new(int32_t(sizeof(NetStream)));
  socket_handles = rt_hlist_new(int32_t(sizeof(NetSocket)));
  disp_clear_ring();
  rt_key_traps_reset();
  rt_timer_slots_reserve(1);
  timer_trap_slots.load(std::memory_order_relaxed)[0].in_use = 1;
  // basic run keeps a cached program in the folder the user ran it from
  const char *start_folder = getenv("RT_START_FOLDER");
  if (argc > 0 && start_folder && *start_folder) plat_chdir(start_folder);
  else if (argc > 0) change_to_executable_folder();
  environment_count = plat_environment_size() + 1;
  rtstr_init();
  command_line = rt_build_command_line(argc, argv);
  rt_synchronise_clock();
  // A console program's keys come from standard input, not from the desktop's keyboard.
  if (rt_console_program()) kbd_startup_from(PlatKeyState{});
  else kbd_startup();
  kbd_reset_queues();
  scr_startup();
  if (rt_console_program()) scr_open_console();
}

int32_t rt_program_flags = 0;

// Ctrl+C in the terminal is a console program's Ctrl+Break: the program ends in order
// (or, while it takes over end requests, is only told). Runs as a signal handler.
static void console_break(int) {
  if (exit_trapping.load(std::memory_order_relaxed))
    window_close_requested.fetch_or(2, std::memory_order_relaxed);
  else
    end_requested.store(1, std::memory_order_relaxed);
}

int rt_entry(int argc, char **argv, RtMainRoutine main_routine, int32_t program_flags) {
  rt_program_flags = program_flags;
  program_main_routine = main_routine;
  err_main_routine = main_routine;
  rt_init_tables(argc, argv);
  if (rt_console_program()) plat_on_interrupt(console_break);
  else disp_window_environment();
  plat_thread_start(rt_program_thread);
  plat_thread_start(rt_timer_thread);
  threads_started.store(1, std::memory_order_release);
  plat_thread_start(rt_housekeeping_thread);
  // Without a window the display thread has nothing to run: it waits for the
  // housekeeping thread to end the process.
  if (rt_console_program())
    for (;;) plat_sleep_ms(1000);
  disp_window_run(argc, argv);
}

static bool first_entry = true;

void rt_prologue() {
  if (first_entry) {
    first_entry = false;
    plat_fpu_extended_precision();
  }
  plat_route_arith_fault(rt_fpe_handler);
}

void rt_fpe_handler(int) { err_raise(11); }

// The program, timer-trap and housekeeping threads, program end and shutdown.
#include "core/core_private.h"
#include "display/display.h"
#include "errors/errors.h"
#include "files/files.h"
#include "input/input.h"
#include "os/os.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "print/print.h"
#include "screen/screen.h"
#include "strings/strings.h"

constexpr auto relaxed = std::memory_order_relaxed;

void rt_program_thread() {
  program_main_routine();
  rt_end();  // a main routine ends in its implicit END; this only guards a bare return
}

void rt_timer_thread() {
  for (;;) {
    // A 1 ms sleep keeps millisecond resolution without spinning a core; with no
    // timer armed the thread only needs to notice the shutdown.
    bool armed = rt_timer_poll(double(rt_clock_ms()) * 0.001);
    plat_sleep_ms(armed ? 1 : 16);
    if (exit_in_progress.load(relaxed)) {
      parked_threads.fetch_or(2);
      return;
    }
  }
}

// The time of day comes from TIMER's own 64-bit reckoning, so the two agree however
// long the process runs. PEEK reads the bytes on the program thread meanwhile.
void rt_update_bios_ticks_at(int64_t clock_ms) {
  uint32_t ticks = uint32_t(double(num_ms_of_day_at(clock_ms)) * 0.0182);
  for (int i = 0; i < 3; i++)
    std::atomic_ref<uint8_t>(conventional_memory[BIOS_TICK_COUNT + i]).store(uint8_t(ticks >> (8 * i)), relaxed);
}

void rt_update_bios_ticks() { rt_update_bios_ticks_at(rt_clock_ms()); }

void rt_housekeeping_thread() {
  int phase = 0;
  bool shell_seen = false;
  for (;;) {
    if (window_close_requested.load(relaxed) && !exit_trapping.load(relaxed)) rt_shutdown();
    rt_update_bios_ticks();
    bool from_shell = false;
    if (shell_running.load(relaxed)) {
      if (shell_seen) {
        plat_sleep_ms(64);
        continue;
      }
      shell_seen = from_shell = true;
    } else {
      shell_seen = false;
    }
    if (!from_shell) {
      plat_sleep_ms(15);
      plat_sleep_ms(1);
      if (end_requested.load(relaxed)) rt_shutdown();
      phase ^= 1;
      prn_idle_check();
    }
    // The retrace status port sees one vertical retrace per frame step.
    retrace_now.store(phase == 1, relaxed);
    if (phase == 1) retrace_latch.store(1, relaxed);
    if (phase == 1 || from_shell) {
      // Acquire: a program thread that hands building back has its copies seen here.
      if (autodisplay.load(std::memory_order_acquire)) disp_build_frame();
      frame_counter.fetch_add(1, relaxed);
    }
    // A console program's keys are standard input, not the desktop's keyboard.
    if (phase == 0 && !shell_running.load(relaxed) && !rt_console_program()) kbd_sync_locks();
  }
}

void rt_shutdown() {
  exit_in_progress.store(1, relaxed);
  event_pending.store(1, relaxed);
  // Acquire: the files and the printer page the program thread left are seen whole.
  while (parked_threads.load(std::memory_order_acquire) != 3) plat_sleep_ms(16);
  prn_flush_pending();
  file_close_all();
  plat_exit(exit_status.load(relaxed));
}

void rt_halt_program_thread() {
  parked_threads.fetch_or(1);
  while (!exit_in_progress.load(relaxed)) plat_sleep_ms(16);
  for (;;) plat_sleep_ms(16);
}

// INKEY$ returned a key; its temporaries go at once.
static bool key_waiting() {
  uint32_t mark = temp_count;
  return rtstr_release_temps(mark, kbd_inkey()->length != 0 ? -1 : 0) != 0;
}

// An error raised in END's own statement (IF ASC(a$) = 0 THEN END with a$ empty) is
// handled first, as after any statement: INKEY$ stays empty while it is pending, so
// the prompt below would wait for ever. A RESUME that asks for the statement again
// finds END running already and the end goes on.
static void handle_pending_error(int32_t line) {
  if (err_pending()) rt_statement_epilogue(line);
}

void rt_end(int32_t line) {
  handle_pending_error(line);
  file_close_all();
  exit_trapping.store(0, relaxed);
  // A console program runs in a terminal or a pipe, which keep its text after the
  // end: no "Press enter to continue", and nothing to wait for.
  if (!window_hidden.load(relaxed) && !rt_console_program()) {
    scr_end_prompt();
    handle_pending_error(line);
    if (kbd_available()) {
      while (key_waiting()) plat_sleep_ms(0);
      // Release: the housekeeping thread builds from here on and must see our copies.
      autodisplay.store(1, std::memory_order_release);
      do {
        plat_sleep_ms(1);  // a 1 ms poll instead of a yield: the prompt may wait for hours
        if (exit_in_progress.load(relaxed)) rt_halt_program_thread();
        handle_pending_error(line);
      } while (!key_waiting());
    } else {
      autodisplay.store(1, std::memory_order_release);
    }
  }
  end_requested.store(1, relaxed);
  rt_halt_program_thread();
}

int32_t rt_exit_requests() {
  exit_trapping.store(1, relaxed);
  return window_close_requested.exchange(0, relaxed);
}

// Runtime core: the clock, COMMAND$, the BIOS tick counter, timer traps, exit requests, key-trap defaults.
#include "core/core.h"
#include "fixture.h"
#include "strings/strings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <thread>

static std::string text_of(const RtString *s) { return std::string(reinterpret_cast<char *>(s->bytes), size_t(s->length)); }

// Stored readings of 0 mean "never" (limiter, timer traps); a program's first
// statements run within its first millisecond, so the clock must not read 0 then.
TEST(Clock, ReadsAtLeastOneFromTheStart) {
  EXPECT_GE(rt_clock_ms(), 1);
  rt_test_init();
  EXPECT_GE(rt_clock_ms(), 1);
}

static int64_t wall_ms_of_day() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  time_t seconds = time_t(ms / 1000);
  tm parts;
  localtime_r(&seconds, &parts);
  return (parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec) * 1000 + ms % 1000;
}

// Start-up no longer waits for the next wall-clock second, yet TIMER's fraction follows
// the wall clock's: TIMER(.001) lies within 2 ms of the wall clock read around it.
TEST(Clock, TimerFractionFollowsTheWallClockWithoutWaiting) {
  rt_test_init();
  for (int round = 0; round < 20; round++) {
    rt_synchronise_clock();
    int64_t before = wall_ms_of_day();
    int64_t timer = std::llround(double(num_timer(0.001, true)) * 1000);
    int64_t after = wall_ms_of_day();
    if (after < before) continue;  // midnight passed between the readings
    EXPECT_GE(timer, before - 2);
    EXPECT_LE(timer, after + 2);
    std::this_thread::sleep_for(std::chrono::microseconds(370 * round));
  }
}

TEST(CommandLine, JoinsArgumentsWithSingleBlanks) {
  rt_test_init();
  char prog[] = "prog", a_b[] = "a b", c[] = "c";
  char *two[] = {prog, a_b, c};
  EXPECT_EQ(text_of(rt_build_command_line(3, two)), "a b c");
  char *none[] = {prog};
  EXPECT_EQ(rt_build_command_line(1, none)->length, 0);
  EXPECT_EQ(rt_build_command_line(0, none)->length, 0);
}

TEST(BiosTicks, CountsEighteenPointTwoPerSecondSinceMidnight) {
  rt_test_init();
  start_clock_ms = int32_t(rt_clock_ms());
  start_ms_of_day = 3600 * 1000;  // one o'clock: 65,520 ticks
  rt_update_bios_ticks();
  const uint8_t *p = conventional_memory + BIOS_TICK_COUNT;
  uint32_t ticks = p[0] | p[1] << 8 | p[2] << 16;
  EXPECT_GE(ticks, 65520u);
  EXPECT_LE(ticks, 65521u);
  start_ms_of_day = 86400 * 1000 - 1;  // wraps at midnight
  start_clock_ms = int32_t(rt_clock_ms()) - 2;
  rt_update_bios_ticks();
  EXPECT_EQ(p[0] | p[1] << 8 | p[2] << 16, 0);
}

// The tick counter and TIMER read the same 64-bit clock: a 32-bit sum wraps after
// 2^32 ms (49.7 days) of process life, and the two would no longer agree.
TEST(BiosTicks, AgreeWithTimerPastTwoToTheThirtyTwoMilliseconds) {
  rt_test_init();
  start_clock_ms = 5;
  start_ms_of_day = 3600 * 1000;
  const uint8_t *p = conventional_memory + BIOS_TICK_COUNT;
  const int64_t clocks[] = {int64_t(1) << 32, (int64_t(1) << 32) + 3 * int64_t(86400000) + 12345, int64_t(1) << 41};
  for (int64_t clock : clocks) {
    int64_t ms = (clock - 5 + 3600 * 1000) % 86400000;
    EXPECT_EQ(num_ms_of_day_at(clock), uint32_t(ms)) << clock;
    rt_update_bios_ticks_at(clock);
    EXPECT_EQ(uint32_t(p[0] | p[1] << 8 | p[2] << 16), uint32_t(double(ms) * 0.0182)) << clock;
  }
}

TEST(TimerTraps, FirstCycleStartsTheClockThenFiresEachInterval) {
  rt_test_init();
  TimerTrapSlot &slot = timer_trap_slots.load()[0];
  slot.has_handler = 1;
  slot.state = 1;
  slot.interval = 1.0;
  rt_timer_poll(10.0);
  EXPECT_EQ(slot.last_fired, 10.0);
  EXPECT_EQ(slot.pending, 0);
  rt_timer_poll(10.5);
  EXPECT_EQ(slot.pending, 0);
  event_pending = 0;
  rt_timer_poll(11.25);
  EXPECT_EQ(slot.pending, 1);
  EXPECT_EQ(slot.last_fired, 11.0);
  EXPECT_EQ(event_pending, 1);
  slot.pending = 0;
  rt_timer_poll(20.0);  // fell behind by whole intervals: restart from now
  EXPECT_EQ(slot.last_fired, 20.0);
}

TEST(TimerTraps, SlotsSurviveGrowth) {
  rt_test_init();
  timer_trap_slots.load()[0].interval = 2.5;
  rt_timer_slots_reserve(40);
  EXPECT_EQ(timer_trap_count, 40);
  EXPECT_EQ(timer_trap_slots.load()[0].in_use, 1);
  EXPECT_EQ(timer_trap_slots.load()[0].interval, 2.5);
  EXPECT_EQ(timer_trap_slots.load()[39].in_use, 0);
}

TEST(ExitRequests, TakeOverReturnsAndClearsTheBits) {
  rt_test_init();
  window_close_requested = 1;
  EXPECT_EQ(rt_exit_requests(), 1);
  EXPECT_EQ(exit_trapping, 1);
  EXPECT_EQ(rt_exit_requests(), 0);
}

TEST(KeyTraps, DefaultKeyCodes) {
  rt_test_init();
  struct { int slot; int32_t code, alt; } rows[] = {
      {1, 0x3B00, 0}, {10, 0x4400, 0}, {11, 0x4800, 100264}, {12, 0x4B00, 100260},
      {13, 0x4D00, 100262}, {14, 0x5000, 100258}, {30, 0x8500, 0}, {31, 0x8600, 0}, {15, 0, 0}, {0, 0, 0}};
  for (auto r : rows) {
    EXPECT_EQ(key_trap_slots[r.slot].key_code, r.code) << r.slot;
    EXPECT_EQ(key_trap_slots[r.slot].alt_key_code, r.alt) << r.slot;
  }
}

// Shape 1: a statement runs again while the epilogue asks for it.
TEST(Statements, RetryRunsTheStatementAgainAndLabelsNever) {
  rt_test_init();
  int runs = 0;
  event_pending = 0;
  RT_STMT(1, runs++);
  EXPECT_EQ(runs, 1);
  event_pending = 1;  // nothing pending behind it: the epilogue clears and goes on
  RT_STMT(2, runs++);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(event_pending, 0);
  event_pending = 1;
  RT_LABEL(3);
  EXPECT_EQ(retry_statement, 0);
}

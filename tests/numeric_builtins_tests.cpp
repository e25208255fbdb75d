// Numeric built-ins: RND and RANDOMIZE, TIMER, the delay and the frame-rate limiter,
// LOG/EXP/FIX and rounding, HEX$/OCT$, array bounds, TAB and SPC.
#include "core/core.h"
#include "fixture.h"
#include "input/input.h"
#include "platform/clock.h"
#include "screen/screen.h"
#include "string_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>

// ---- RND and RANDOMIZE ---------------------------------------------------------------
// Expected states worked out from seed = (seed * 0xFD43FD + 0xC39EC3) AND 0xFFFFFF.

static float state_value(uint32_t state) { return float(state) / 16777216.0f; }

TEST(Random, FirstValuesAfterStart) {
  rt_test_init();
  // Traced: 0x50000 / 2^24 = 0.01953125. With 0 and true, no step is taken.
  EXPECT_EQ(num_rnd(0, true), 0.01953125f);  // 0x50000: the last number again
  // One step from 0x50000: the low 24 bits of 0x50000 * 0xFD43FD are 0xF10000. Adding 0xC39EC3
  // gives 0x1B49EC3, which is masked to 0xB49EC3.
  EXPECT_EQ(num_rnd(0, false), state_value(0xB49EC3));
  EXPECT_EQ(num_rnd(1, true), state_value(0x888E7A));
  // An argument of 0 repeats the value just made, and a positive argument of any size makes one
  // new step, as 7.5 shows next.
  EXPECT_EQ(num_rnd(0, true), state_value(0x888E7A));
  EXPECT_EQ(num_rnd(7.5f, true), state_value(0x945B55));
}

TEST(Random, NegativeArgumentReseedsFromItsBitPattern) {
  rt_test_init();
  // -1 is 0xBF800000: 0x800000 + 0xBF = 0x8000BF, then one step.
  EXPECT_EQ(num_rnd(-1, true), state_value(0x395886));
  // A step in between makes no difference, because each negative argument reseeds from its own
  // bits.
  num_rnd(0, false);
  EXPECT_EQ(num_rnd(-1, true), state_value(0x395886));
}

TEST(Random, RandomizeWithASeedAndWithUsing) {
  rt_test_init();
  // 1.0 has high word 0x3FF00000; folded: 0x3FF03FF0; low 16 bits << 8 = 0x3FF000.
  num_randomize(1.0, 1);
  // The starting seed 0x50000 has a low byte of 0, so only the folded part shows.
  EXPECT_EQ(rnd_seed, 0x3FF000u);
  EXPECT_EQ(num_rnd(0, false), state_value(0xC3CEC3));

  rnd_seed = 0x945B55;  // low byte 0x55 survives RANDOMIZE, not RANDOMIZE USING
  num_randomize(1.0, 1);
  EXPECT_EQ(rnd_seed, 0x3FF055u);
  EXPECT_EQ(num_rnd(0, false), state_value(0xDB61C4));
  rnd_seed = 0x945B55;
  // With mode 3, the low byte 0x55 is cleared instead of kept.
  num_randomize(1.0, 3);
  EXPECT_EQ(rnd_seed, 0x3FF000u);

  num_randomize(12345.678, 1);
  EXPECT_EQ(rnd_seed, 0x5C1E00u);
}

TEST(Random, DoNothingWhileAnErrorIsPending) {
  rt_test_init();
  err_raise(5);
  // With error 5 pending, RND returns 0 without stepping, and RANDOMIZE leaves the starting seed
  // 0x50000 in place.
  EXPECT_EQ(num_rnd(1, true), 0.0f);
  num_randomize(1.0, 1);
  EXPECT_EQ(rnd_seed, 0x50000u);
}

// ---- TIMER, DATE$, TIME$ ------------------------------------------------------------------

TEST(Timer, StepsOfOneEighteenPointTwoAndMilliseconds) {
  // With accuracy 0 and false, TIMER counts whole 1/18.2 s ticks and returns a single. For
  // example, 1000 ms is 18 ticks, and 18 / 18.2 = 0.98901099.
  rt_test_init();
  struct { uint32_t ms; float plain; } cases[] = {
      {43200030, 43200.0546875f},  // 12:00:00.030: 786241 ticks of 1/18.2 s
      {0, 0.0f},
      {1000, 0.98901099f},         // 18 ticks
      {86399999, 86400.0f},        // the last tick of the day rounds up
  };
  for (auto &c : cases) {
    EXPECT_EQ(float(num_timer_at(c.ms, 0, false)), c.plain) << c.ms;
    // The long double result equals the single widened, so this form carries only single
    // precision.
    EXPECT_EQ(num_timer_at(c.ms, 0, false), (long double)c.plain);  // a single, widened
  }
  for (uint32_t ms = 43200030; ms < 43200040; ms++) {
    // With accuracy 0.001, each millisecond is returned as its own value: multiplying by 1000
    // recovers the count exactly.
    long double t = num_timer_at(ms, 0.001, true);
    EXPECT_NEAR(double(t), ms / 1000.0, 1e-9);
    EXPECT_EQ(std::nearbyint(t * 1000), ms);
  }
  // The value is rounded to a multiple of the accuracy. 43200.030 s becomes 43200.0 in steps of
  // 0.5 and 43200.03 in steps of 0.01.
  EXPECT_NEAR(double(num_timer_at(43200030, 0.5, true)), 43200.0, 1e-9);
  EXPECT_NEAR(double(num_timer_at(43200030, 0.01, true)), 43200.03, 1e-9);
  // Ties go to the even step: 0.25 s in steps of 0.5 s is 0, 0.75 s is 1.
  EXPECT_EQ(num_timer_at(250, 0.5, true), 0.0L);
  EXPECT_EQ(num_timer_at(750, 0.5, true), 1.0L);
  EXPECT_EQ(take_error(), 0u);
}

TEST(Timer, NonPositiveAccuracyRaisesError5) {
  rt_test_init();
  // Zero, a negative number and NaN each give 0 and raise error 5.
  for (double accuracy : {0.0, -1.0, double(NAN)}) {
    EXPECT_EQ(num_timer(accuracy, true), 0.0L);
    EXPECT_EQ(take_error(), 5u);
  }
}

TEST(Timer, RestartsAtMidnightAndAdvances) {
  rt_test_init();
  // The clock base is set to now and the day offset to 2 ms before midnight. After 5 ms, the
  // milliseconds of the day must have wrapped below 1000.
  start_clock_ms = int32_t(rt_clock_ms());
  start_ms_of_day = 86400000 - 2;
  plat_sleep_ms(5);
  EXPECT_LT(num_ms_of_day(), 1000u);
  EXPECT_LT(num_timer(0.001, true), 1.0L);

  // Restarting at 36000000 ms (10:00) keeps both readings away from midnight while the advance is
  // measured.
  start_ms_of_day = 36000000;
  long double first = num_timer(0.001, true);
  plat_sleep_ms(20);
  long double later = num_timer(0.001, true);
  // A 20 ms sleep must show at least 19 ms to allow for clock granularity. The 5 s bound catches
  // only a gross jump.
  EXPECT_GE(later - first, 0.019L);
  EXPECT_LT(later - first, 5.0L);
}

TEST(Timer, DateAndTimeTexts) {
  rt_test_init();
  // Only the shape MM-DD-YYYY and HH:MM:SS and plausible ranges are checked, since the values come
  // from the wall clock.
  std::string date = bytes_of(rt_date()), time = bytes_of(rt_time());
  ASSERT_EQ(date.size(), 10u);
  EXPECT_EQ(date[2], '-');
  EXPECT_EQ(date[5], '-');
  int month = std::stoi(date.substr(0, 2)), day = std::stoi(date.substr(3, 2));
  EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31) << date;
  EXPECT_GE(std::stoi(date.substr(6)), 2000);
  ASSERT_EQ(time.size(), 8u);
  EXPECT_EQ(time[2], ':');
  EXPECT_EQ(time[5], ':');
  EXPECT_LT(std::stoi(time.substr(0, 2)), 24);
}

// ---- Delay and frame-rate limiter ----------------------------------------------------------

static void unpause_after(int32_t ms) {
  // Runs on a second thread and clears the shared atomic program_paused after `ms` milliseconds,
  // letting a held wait finish.
  plat_sleep_ms(ms);
  program_paused.store(0);
}

TEST(Delay, RangeErrorsAndTheShortestWait) {
  rt_test_init();
  // Each of these is rejected with error 5: a negative value, NaN, infinity, and 2147483.648 s,
  // which is 2147483648 ms, one past the largest int32.
  for (double seconds : {-0.001, 2147483.648, double(NAN), double(INFINITY)}) {
    num_delay(seconds);
    EXPECT_EQ(take_error(), 5u) << seconds;
  }
  int64_t start = rt_clock_ms();
  num_delay(0);
  // Even a delay of 0 waits at least 1 ms.
  EXPECT_GE(rt_clock_ms() - start, 1);
  start = rt_clock_ms();
  num_delay(0.05);
  int64_t waited = rt_clock_ms() - start;
  EXPECT_GE(waited, 50);
  EXPECT_LT(waited, 1000);
}

TEST(Delay, PauseHoldsTheWaitThroughTheEpilogue) {
  rt_test_init();
  program_paused.store(1);
  int64_t start = rt_clock_ms();  // before the releaser's 150 ms start counting
  std::thread releaser(unpause_after, 150);
  num_delay(0.02);
  int64_t waited = rt_clock_ms() - start;
  releaser.join();
  // The 20 ms delay cannot end until the releaser clears the pause at 150 ms. The 140 ms floor
  // allows for clock granularity.
  EXPECT_GE(waited, 140);
}

TEST(Limiter, RejectsRatesOutOfRange) {
  rt_test_init();
  // Each of these is rejected with error 5: zero, a negative rate, NaN, and the small positive
  // rate 0.0166.
  for (double rate : {0.0, -30.0, double(NAN), 0.0166}) {
    num_limit(rate);
    EXPECT_EQ(take_error(), 5u) << rate;
  }
  // limit_last stays 0, so no rejected call started a cadence.
  EXPECT_EQ(limit_last, 0.0);
}

TEST(Limiter, ThirtyPerSecondCadence) {
  rt_test_init();
  num_limit(30);  // the first call only starts the cadence
  int64_t start = rt_clock_ms();
  const int rounds = 90;
  double worst = 0;
  int64_t previous = start;
  // 90 rounds at 30 per second take about 3 s. The longest single gap is printed only to help
  // diagnose a slow machine.
  for (int i = 0; i < rounds; i++) {
    num_limit(30);
    int64_t now = rt_clock_ms();
    worst = std::max(worst, double(now - previous));
    previous = now;
  }
  double average = double(previous - start) / rounds;
  printf("limiter 30/s: average %.3f ms per round, longest %.0f ms\n", average, worst);
  // RecordProperty adds the average to the test report alongside the console line.
  RecordProperty("average_ms", std::to_string(average));
  // It must wait about an interval per round; the upper bound only catches gross
  // faults (a doubled wait), since a busy machine makes rounds late.
  EXPECT_GT(average, 30.0);
  EXPECT_LT(average, 60.0);
}

TEST(Limiter, PauseHoldsItAndNoCatchUpFollows) {
  rt_test_init();
  num_limit(30);
  // The first call starts the cadence and the second completes a normal round, so the paused call
  // below is an ordinary round.
  num_limit(30);
  program_paused.store(1);
  std::thread releaser(unpause_after, 150);
  int64_t start = rt_clock_ms();
  num_limit(30);
  int64_t held = rt_clock_ms() - start;
  releaser.join();
  EXPECT_GE(held, 140);

  // After a late round the cadence restarts: the next rounds wait a full interval each
  // instead of returning at once to make up for the lost ones.
  plat_sleep_ms(100);
  num_limit(30);
  start = rt_clock_ms();
  num_limit(30);
  num_limit(30);
  // Two rounds after the restart must still take at least two intervals, about 66.7 ms, with 60 ms
  // allowing for granularity.
  EXPECT_GE(rt_clock_ms() - start, 60);
}

TEST(Limiter, DoesNothingWhileAnErrorIsPending) {
  rt_test_init();
  err_raise(5);
  num_limit(30);
  // With the error pending, neither call waits. A working DELAY 10 would block for ten seconds,
  // and limit_last shows that the limiter never started.
  num_delay(10);
  EXPECT_EQ(limit_last, 0.0);
}

// ---- LOG, EXP, FIX, rounding ----------------------------------------------------------------

TEST(MathBuiltins, ArgumentChecks) {
  rt_test_init();
  EXPECT_NEAR(double(num_log(std::exp(2.0))), 2.0, 1e-15);
  // Zero and negative arguments return 0 and raise error 5.
  for (double bad : {0.0, -1.0}) {
    EXPECT_EQ(num_log(bad), 0.0L);
    EXPECT_EQ(take_error(), 5u);
  }
  // A single EXP accepts 88 but overflows at 88.03 with error 6. The tolerance of 1e22 is small
  // next to exp(88), which is about 1.65e38.
  EXPECT_NEAR(double(num_exp_single(88.0f)), std::exp(88.0), 1e22);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(num_exp_single(88.03f), 0.0L);
  EXPECT_EQ(take_error(), 6u);
  EXPECT_GT(num_exp(709.78), 1e308L);
  EXPECT_EQ(take_error(), 0u);
  // For double, the overflow limit lies between 709.78 and 709.7828. NaN and 1e4 also raise error
  // 6.
  EXPECT_EQ(num_exp(709.7828), 0.0L);
  EXPECT_EQ(take_error(), 6u);
  EXPECT_EQ(num_exp(double(NAN)), 0.0L);
  EXPECT_EQ(take_error(), 6u);
  EXPECT_EQ(num_exp(1e4L), 0.0L);
  EXPECT_EQ(take_error(), 6u);
  // A result too small to represent returns 0 without an error.
  EXPECT_EQ(num_exp(-1e4), 0.0L);
  EXPECT_EQ(take_error(), 0u);
}

TEST(MathBuiltins, FixTruncatesAndRoundingTiesGoToEven) {
  rt_test_init();
  // FIX truncates toward zero, while num_round_int rounds ties to the even integer: 2.5 gives 2,
  // 3.5 gives 4 and -3.5 gives -4. 2147483647.4 still rounds to the largest int32.
  struct { double x; long double fix; int32_t rounded; } cases[] = {
      {2.5, 2, 2},   {3.5, 3, 4},    {-2.5, -2, -2}, {-3.5, -3, -4},
      {0.5, 0, 0},   {1.5, 1, 2},    {-0.5, -0, 0},  {2.4999, 2, 2},
      {-7.9, -7, -8}, {2147483647.4, 2147483647, 2147483647},
  };
  for (auto &c : cases) {
    EXPECT_EQ(num_fix(c.x), c.fix) << c.x;
    EXPECT_EQ(num_round_int(c.x), c.rounded) << c.x;
  }
  // The float overload follows the same half-even rule.
  EXPECT_EQ(num_round_int(2.5f), 2);
  EXPECT_EQ(num_round_int(-2.5f), -2);
  EXPECT_EQ(num_round_int(599.5L), int64_t(600));
  EXPECT_EQ(num_round_int(539.5L), int64_t(540));
  // 2^62 + 0.5 is exact in long double, and its tie goes to the even 2^62.
  EXPECT_EQ(num_round_int(4611686018427387904.5L), int64_t(4611686018427387904));
  // FIX of -(2^62) - 1.5 keeps -(2^62) - 1, which is exact in long double.
  EXPECT_EQ(num_fix(-(long double)(uint64_t(1) << 62) - 1.5L), -(long double)(uint64_t(1) << 62) - 1);
  // Out of range is not checked: the integer-indefinite pattern, not undefined behaviour.
  EXPECT_EQ(num_round_int(3e9), INT32_MIN);
  EXPECT_EQ(num_round_int(double(NAN)), INT32_MIN);
  EXPECT_EQ(num_round_int(1e30L), INT64_MIN);
  EXPECT_EQ(take_error(), 0u);
}

// ---- HEX$ and OCT$ -------------------------------------------------------------------------

TEST(HexOct, DigitsAndSignWidths) {
  rt_test_init();
  // For HEX$, the width gives the number of digits: width 4 writes -1 as FFFF. A negative value
  // that does not fit the width moves to the doubled width: -129 at width 2 becomes FF7F, and
  // -32769 at width 4 becomes FFFF7FFF. Positive values have no leading zeros.
  struct { int64_t v; int32_t width; const char *hex; } hex_cases[] = {
      {255, 4, "FF"},     {0, 4, "0"},       {-1, 4, "FFFF"},      {-1, 2, "FF"},
      {-32769, 8, "FFFF7FFF"}, {-32768, 4, "8000"}, {-32769, 4, "FFFF7FFF"},
      {-1, 16, "FFFFFFFFFFFFFFFF"}, {INT64_MIN, 16, "8000000000000000"},
      {INT64_MIN, 8, "8000000000000000"}, {-129, 2, "FF7F"}, {-128, 2, "80"},
      {0x7FFFFFFFFFFFFFFF, 16, "7FFFFFFFFFFFFFFF"}, {-0x100000000ll, 8, "FFFFFFFF00000000"},
  };
  for (auto &c : hex_cases) EXPECT_EQ(bytes_of(num_hex(c.v, c.width)), c.hex) << c.v << " w" << c.width;

  // For OCT$, the width is in bits: -1 at 16 gives 177777, and at 8 gives 377. A value that does
  // not fit is doubled the same way: -32769 at 16 takes the 32-bit form.
  struct { int64_t v; int32_t width; const char *oct; } oct_cases[] = {
      {8, 16, "10"},       {0, 16, "0"},          {-1, 16, "177777"},
      {-1, 32, "37777777777"}, {-32768, 16, "100000"}, {-32769, 16, "37777677777"},
      {-1, 8, "377"},      {-1, 64, "1777777777777777777777"}, {511, 16, "777"},
      {INT64_MIN, 64, "1000000000000000000000"}, {-0x80000001ll, 32, "1777777777757777777777"},
  };
  for (auto &c : oct_cases) EXPECT_EQ(bytes_of(num_oct(c.v, c.width)), c.oct) << c.v << " w" << c.width;
}

TEST(HexOct, FloatingValues) {
  rt_test_init();
  // Floating values are rounded first. The tie 254.5 goes to the even 254, which is FE.
  EXPECT_EQ(bytes_of(num_hex_float(254.5L)), "FE");  // ties to even
  EXPECT_EQ(bytes_of(num_hex_float(-1.0L)), "FFFFFFFF");
  EXPECT_EQ(bytes_of(num_oct_float(-1.0L)), "37777777777");
  // -1 fits in 32 bits, but -3e9 does not, so it takes the 64-bit form.
  EXPECT_EQ(bytes_of(num_hex_float(-3e9L)), "FFFFFFFF4D2FA200");
  EXPECT_EQ(take_error(), 0u);
  // Both 2^63 and -2^63, as well as NaN, give an empty string and error 6 from both functions.
  for (long double bad : {9223372036854775808.0L, -9223372036854775808.0L, (long double)NAN}) {
    EXPECT_EQ(num_hex_float(bad)->length, 0);
    EXPECT_EQ(take_error(), 6u);
    EXPECT_EQ(num_oct_float(bad)->length, 0);
    EXPECT_EQ(take_error(), 6u);
  }
}

// ---- Array bounds -------------------------------------------------------------------------------

TEST(ArrayBounds, LboundUboundAndTheSubscriptCheck) {
  rt_test_init();
  // DIM a(1 TO 3, -2 TO 5): records of the last dimension first.
  ArrayWithDimensions<2> a{};
  a.header.flags = ARRAY_ALLOCATED;
  // Each record starts with the lower bound and the element count: -2 with 8 elements gives an
  // upper bound of -2 + 8 - 1 = 5.
  a.dimensions[0] = {-2, 8, 0, 0};
  a.dimensions[1] = {1, 3, 0, 0};
  // The arguments are the header, the dimension asked for (from 1) and the number of dimensions.
  EXPECT_EQ(num_lbound(&a.header, 1, 2), 1);
  EXPECT_EQ(num_ubound(&a.header, 1, 2), 3);
  EXPECT_EQ(num_lbound(&a.header, 2, 2), -2);
  EXPECT_EQ(num_ubound(&a.header, 2, 2), 5);
  EXPECT_EQ(take_error(), 0u);
  // Dimensions outside 1 to 2 return 0 and raise error 9.
  for (int32_t d : {0, 3, -1}) {
    EXPECT_EQ(num_lbound(&a.header, d, 2), 0);
    EXPECT_EQ(take_error(), 9u) << d;
  }
  // An array without the ARRAY_ALLOCATED flag has no bounds, so error 9 is raised.
  a.header.flags = 0;
  EXPECT_EQ(num_ubound(&a.header, 1, 2), 0);
  EXPECT_EQ(take_error(), 9u);

  // A valid index runs from 0 to count - 1 and is returned unchanged. Anything else, including
  // every index when count is 0, returns 0 with error 9.
  struct { int32_t index, count, result; uint32_t error; } checks[] = {
      {0, 3, 0, 0}, {2, 3, 2, 0}, {3, 3, 0, 9}, {-1, 3, 0, 9}, {0, 0, 0, 9}, {INT32_MIN, 5, 0, 9},
  };
  for (auto &c : checks) {
    EXPECT_EQ(rt_subscript_check(c.index, c.count), c.result) << c.index;
    EXPECT_EQ(take_error(), c.error) << c.index;
  }
}

// ---- TAB and SPC -----------------------------------------------------------------------------------

TEST(TabSpc, TextsForScreenAndFile) {
  rt_test_init();
  // The rows show the second field acting as the current column: TAB(15) from column 10 gives 5
  // spaces, and TAB(10) gives nothing.
  const TabDestination screen10{80, 10, false}, file10{0, 10, true}, narrow{20, 15, false};
  // On screen, a move left starts a new line with "\r", and a file uses "\r\n". TAB(85) on an
  // 80-wide screen acts as TAB(5). For SPC on the 20-wide screen at column 15, SPC(6) still fits
  // as six spaces, SPC(7) becomes a line break and one space, and SPC(25) counts as 5.
  struct { bool tab; int32_t n; TabDestination dest; std::string text; } cases[] = {
      {true, 15, screen10, "     "},        {true, 10, screen10, ""},
      {true, 5, screen10, "\r    "},        {true, 0, screen10, "\r"},
      {true, 85, screen10, "\r    "},       {true, 5, file10, "\r\n    "},
      {true, 300, file10, std::string(290, ' ')}, {true, -4, narrow, "\r"},
      {false, 3, screen10, "   "},          {false, -2, screen10, ""},
      {false, 7, narrow, "\r" + std::string(1, ' ')}, {false, 6, narrow, std::string(6, ' ')},
      {false, 25, narrow, std::string(5, ' ')}, {false, 300, file10, std::string(300, ' ')},
  };
  for (auto &c : cases) {
    RtString *r = c.tab ? rtstr_tab_text(c.n, c.dest) : rtstr_spc_text(c.n, c.dest);
    EXPECT_EQ(bytes_of(r), c.text) << (c.tab ? "TAB " : "SPC ") << c.n;
  }
  EXPECT_EQ(take_error(), 0u);
  // 32768 and -32769 fall outside the accepted range, so TAB and SPC return empty strings with
  // error 7.
  for (int32_t bad : {32768, -32769}) {
    EXPECT_EQ(rtstr_tab_text(bad, screen10)->length, 0);
    EXPECT_EQ(take_error(), 7u);
    EXPECT_EQ(rtstr_spc_text(bad, screen10)->length, 0);
    EXPECT_EQ(take_error(), 7u);
  }
}

// ---- Emulated ports ----------------------------------------------------------------------------

TEST(Ports, PaletteDacReadsAndWritesAfterPalette) {
  rt_test_init();
  scr_screen(12, 0, 0, 0, 0, 1);
  scr_palette(1, 65536 * 63 + 256 * 20 + 10, true);  // blue 63, green 20, red 10
  ASSERT_EQ(take_error(), 0u);
  rt_out(0x3C7, 1 + 256);  // the index keeps its low 8 bits
  // Successive reads of 0x3C9 return red, green and blue of the selected entry.
  EXPECT_EQ(rt_inp(0x3C9), 10);
  EXPECT_EQ(rt_inp(0x3C9), 20);
  EXPECT_EQ(rt_inp(0x3C9), 63);
  // After the third component, the read index has moved from 1 to 2.
  EXPECT_EQ(dac_read_index, 2);

  rt_out(0x3C8, 5);
  for (int32_t v : {63, 0, 32 + 64}) rt_out(0x3C9, v);  // components keep 6 bits
  // The writes 63, 0 and 96 (kept as 32) are stored in entry 5 as 0xFF0082. The write index moves
  // on to 6.
  EXPECT_EQ(dest_image->palette[5] & 0xFFFFFF, 0xFF0082u);
  EXPECT_EQ(dac_write_index, 6);
  rt_out(0x3C7, 5);
  rt_inp(0x3C9);
  // After one read has left the component position at green, writing 0x3C7 again starts over at
  // red.
  rt_out(0x3C7, 5);  // restarts at red
  EXPECT_EQ(rt_inp(0x3C9), 63);
  EXPECT_EQ(rt_inp(0x3C9), 0);
  EXPECT_EQ(rt_inp(0x3C9), 32);

  rt_out(0x3C7, 255);
  for (int i = 0; i < 3; i++) rt_inp(0x3C9);
  // Reading all three components of entry 255 moves the read index back to 0.
  EXPECT_EQ(dac_read_index, 0);  // wraps at 256
  EXPECT_EQ(take_error(), 0u);
}

TEST(Ports, KeyboardRetraceUnsupportedAndRange) {
  rt_test_init();
  EXPECT_EQ(rt_inp(0x60), 0x81);  // before any key
  // Negative port numbers down to -65536 are accepted and act on the same port: 0x60 - 65536 still
  // reads the keyboard.
  EXPECT_EQ(rt_inp(0x60 - 65536), 0x81);
  retrace_latch.store(1);
  EXPECT_EQ(rt_inp(0x3DA), 8);
  // The latch gives 8 once, while retrace_now set gives 8 on every read.
  EXPECT_EQ(rt_inp(0x3DA), 0);  // the latch is cleared by the read
  retrace_now.store(1);
  EXPECT_EQ(rt_inp(0x3DA), 8);
  EXPECT_EQ(rt_inp(0x3DA), 8);
  retrace_now.store(0);
  // port_unsupported follows each access in turn. INP(&H3C8) sets it, the next supported OUT
  // clears it, and OUT to &H60 sets it again.
  EXPECT_EQ(port_unsupported, 0);
  EXPECT_EQ(rt_inp(0x3C8), 0);
  EXPECT_EQ(port_unsupported, 1);
  rt_out(0x3C8, 0);
  EXPECT_EQ(port_unsupported, 0);
  rt_out(0x60, 0);
  EXPECT_EQ(port_unsupported, 1);
  EXPECT_EQ(take_error(), 0u);
  // 65536 and -65537 lie outside the accepted range, so INP returns 0 with error 6.
  EXPECT_EQ(rt_inp(65536), 0);
  EXPECT_EQ(take_error(), 6u);
  EXPECT_EQ(rt_inp(-65537), 0);
  EXPECT_EQ(take_error(), 6u);
}

TEST(Ports, WaitReturnsOnTheMaskedValue) {
  rt_test_init();
  // Each of these calls must return at once because the masked value is already nonzero. A port
  // that is not emulated also returns at once.
  rt_wait(0x60, 0x80, 0, false);       // 0x81 AND 0x80
  rt_wait(0x3DA, 8, 8, true);          // not in retrace, inverted
  rt_wait(0x378, 0xFF, 0, false);      // not emulated: at once
  retrace_latch.store(1);
  rt_wait(0x3DA, 8, 0, false);
  EXPECT_EQ(take_error(), 0u);
  // A mask of 65536 and a second value of -32769 are each out of range and raise error 6.
  rt_wait(0x3DA, 65536, 0, false);
  EXPECT_EQ(take_error(), 6u);
  rt_wait(0x3DA, 8, -32769, true);
  EXPECT_EQ(take_error(), 6u);
}

// ---- While an error is pending ---------------------------------------------------------------

// x% = ASC("") + 3.6: ASC raises 5, and if the user continues, x% holds 4. The checked
// functions compute with the error pending (their own errors do not replace it); the
// clock, generator and pacing functions stay quiet.
TEST(PendingError, CheckedFunctionsComputeAndThePacingOnesStayQuiet) {
  rt_test_init();
  kbd_key_down('a');  // make 30, break 158 for INP(&H60)
  kbd_key_up('a');
  retrace_latch.store(1);
  ArrayWithDimensions<1> a{};
  a.header.flags = ARRAY_ALLOCATED;
  a.dimensions[0] = {1, 3, 0, 0};
  // std::to_string writes six decimals, which is the form of the expected texts such as
  // "4.605170".
  auto number = [](long double v) { return std::to_string(v); };
  struct Row {
    const char *name;
    std::function<std::string()> run;
    const char *expected;
  } rows[] = {
      {"CINT(3.6)", [] { return std::to_string(num_round_int(3.6)); }, "4"},
      {"CINT single", [] { return std::to_string(num_round_int(2.5f)); }, "2"},
      {"CINT extended", [] { return std::to_string(num_round_int(539.5L)); }, "540"},
      {"LOG", [&] { return number(num_log(100.0)); }, "4.605170"},
      {"EXP single", [&] { return number(num_exp_single(1.0f)); }, "2.718282"},
      {"EXP double", [&] { return number(num_exp(2.0)); }, "7.389056"},
      {"EXP extended", [&] { return number(num_exp(-1.0L)); }, "0.367879"},
      {"EXP overflow", [&] { return number(num_exp(1000.0)); }, "0.000000"},
      {"FIX", [&] { return number(num_fix(-2.5)); }, "-2.000000"},
      {"FIX extended", [&] { return number(num_fix(7.9L)); }, "7.000000"},
      {"LBOUND", [&] { return std::to_string(num_lbound(&a.header, 1, 1)); }, "1"},
      {"UBOUND", [&] { return std::to_string(num_ubound(&a.header, 1, 1)); }, "3"},
      {"subscript", [] { return std::to_string(rt_subscript_check(2, 3)); }, "2"},
      {"HEX$", [] { return bytes_of(num_hex(-1, 4)); }, "FFFF"},
      {"OCT$", [] { return bytes_of(num_oct(8, 16)); }, "10"},
      {"HEX$ float", [] { return bytes_of(num_hex_float(254.5L)); }, "FE"},
      {"OCT$ float", [] { return bytes_of(num_oct_float(-1.0L)); }, "37777777777"},
      {"DATE$ length", [] { return std::to_string(rt_date()->length); }, "10"},
      {"TIME$ length", [] { return std::to_string(rt_time()->length); }, "8"},
      {"INP(&H60)", [] { return std::to_string(rt_inp(0x60)); }, "30"},
      {"INP(&H60) again", [] { return std::to_string(rt_inp(0x60)); }, "158"},
      {"INP(&H3DA)", [] { return std::to_string(rt_inp(0x3DA)); }, "8"},
      {"INP(&H3DA) latch", [] { return std::to_string(rt_inp(0x3DA)); }, "0"},
      {"TIMER", [&] { return number(num_timer(0.001, true)); }, "0.000000"},
      {"RND", [&] { return number(num_rnd(1, true)); }, "0.000000"},
      {"TAB", [] { return std::to_string(scr_tab(10)->length); }, "0"},
      {"SPC", [] { return std::to_string(scr_spc(10)->length); }, "0"},
  };
  // The error is raised after the key presses, the latch and the array are set up, so every row
  // runs with error 5 already pending.
  err_raise(5);
  for (const Row &r : rows) EXPECT_EQ(r.run(), r.expected) << r.name;
  // The pending error is still 5 after all rows, so no row's own error, such as the EXP overflow,
  // replaced it.
  EXPECT_EQ(take_error(), 5u);
}

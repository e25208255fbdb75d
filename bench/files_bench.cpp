// Benchmark: PRINT # of 1,000,000 short lines and LINE INPUT # of them back, in MB/s
// (compare `cat` of /tmp/files_bench.txt), and GET/PUT of 100,000 records of 64 bytes.
#include "files/files.h"
#include "fixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>

// Times the file layer's sequential text output and input and its random-access block I/O. Each
// benchmark runs exactly one iteration on channel 1 and reports milliseconds. BM_line_input reads
// back the file that BM_print_lines writes.
static const char *text_file = "/tmp/files_bench.txt";
static const char *record_file = "/tmp/files_bench.dat";
constexpr int LINES = 1000000, RECORDS = 100000;

static RtString *name(const char *text) { return rtstr_from_cstr(text); }

static void BM_print_lines(benchmark::State &state) {
  rt_test_init();
  RtString *line = rtstr_from_cstr("a short line of text");
  int64_t bytes = 0;
  for (auto _ : state) {
    file_open(name(text_file), FILE_OUTPUT, 0, 0, 1, 0, false);
    for (int i = 0; i < LINES; i++) file_print(1, line, false, false, true);
    file_close(1, true);
    // Each line counts as its 20 bytes plus 2, so one pass adds 22,000,000 bytes.
    bytes += int64_t(LINES) * (line->length + 2);
  }
  state.SetBytesProcessed(bytes);
}

// Expects text_file to exist already, written by BM_print_lines, which is registered before it.
static void BM_line_input(benchmark::State &state) {
  rt_test_init();
  RtString *line = rtstr_new(0, false);
  int64_t bytes = 0;
  for (auto _ : state) {
    file_open(name(text_file), FILE_INPUT, 0, 0, 1, 0, false);
    while (!file_eof(1)) file_line_input(1, line);
    // The throughput is taken from the file's length, not from the bytes returned by
    // file_line_input.
    bytes += file_lof(1);
    file_close(1, true);
  }
  state.SetBytesProcessed(bytes);
}

static void BM_put_get_records(benchmark::State &state) {
  rt_test_init();
  uint8_t record[64] = {1, 2, 3};
  for (auto _ : state) {
    // Deletes the previous iteration's file, so each pass starts from a fresh record file.
    remove(record_file);
    file_open(name(record_file), FILE_RANDOM, 0, 0, 1, 64, true);
    for (int i = 1; i <= RECORDS; i++) file_put_block(1, i, true, record, 64);
    for (int i = 1; i <= RECORDS; i++) file_get_block(1, i, true, record, 64);
    file_close(1, true);
  }
  // Counts the puts and the gets, which is 200,000 items per iteration.
  state.SetItemsProcessed(int64_t(state.iterations()) * RECORDS * 2);
}

BENCHMARK(BM_print_lines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_line_input)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_put_get_records)->Iterations(1)->Unit(benchmark::kMillisecond);

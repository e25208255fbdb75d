// Files: OPEN and CLOSE, the file-number table, record, block and sequential I/O,
// FIELD, LOCK, and what a full disk leaves behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "files/files.h"
#include "string_test_support.h"
#include "tests/fixture.h"

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    rt_test_init();
    char pattern[] = "/tmp/files_tests_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    // Relative names passed to OPEN must land in the scratch folder, so it becomes the current
    // folder.
    ASSERT_EQ(chdir(root.c_str()), 0);
  }
  void TearDown() override {
    // file_slots is global, so every file is closed before the folder goes; otherwise one test's
    // file numbers would stay in use in the next.
    file_close_all();
    ASSERT_EQ(chdir("/"), 0);
    ASSERT_EQ(system(("rm -rf " + root).c_str()), 0);
  }
  static void write_file(const std::string &name, const std::string &bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string read_file(const std::string &name) {
    std::ostringstream out;
    out << std::ifstream(name, std::ios::binary).rdbuf();
    return out.str();
  }
  // OPEN name FOR mode AS #n, the error it raised taken away and returned.
  static uint32_t open(const std::string &name, int32_t mode, int32_t n, int64_t length = 0,
                       bool length_given = false, int32_t lock = 0) {
    // length_given false means LEN was left out, in which case length is not used; lock 0 means no
    // LOCK clause.
    file_open(make_temp(name), mode, 0, lock, n, length, length_given);
    return take_error();
  }
  static void print(int32_t n, const std::string &text, bool zone = false, bool end = true) {
    // end set ends the line with CR LF, as the files read back show; zone set moves to the next
    // print zone instead.
    file_print(n, make_temp(text), false, zone, end);
  }
  std::string root;
};

TEST_F(Files, OpenRefusals) {
  write_file("there.txt", "x");
  // #1 is taken first so that the first case meets a number already in use.
  ASSERT_EQ(open("there.txt", FILE_INPUT, 1), 0u);
  struct Case {
    const char *name;
    int32_t mode, n;
    int64_t length;
    bool given;
    uint32_t error;
  } cases[] = {
      {"there.txt", FILE_INPUT, 1, 0, false, 55},  // a used number, even for the same file
      {"missing.txt", FILE_INPUT, 2, 0, false, 53},
      {"r.dat", FILE_RANDOM, 2, 0, true, 5},        // LEN = 0
      {"r.dat", FILE_RANDOM, 2, -2, true, 5},
      {"r.dat", FILE_RANDOM, 0, 0, false, 52},
      {"COM256:", FILE_RANDOM, 2, 0, false, 64},
      {"COM1:9600,X", FILE_RANDOM, 2, 0, false, 64},
      {"no/such/folder.txt", FILE_OUTPUT, 2, 0, false, 53},
      {"", FILE_OUTPUT, 2, 0, false, 64},
  };
  for (const Case &c : cases) {
    // Number 0 gives 52, a LEN of 0 or below when given gives 5, a bad device or empty name gives
    // 64, and a missing file or folder gives 53.
    EXPECT_EQ(open(c.name, c.mode, c.n, c.length, c.given), c.error) << c.name;
    // file_slot_of answers -1 for a number with no slot, so each refused OPEN must leave #2 free.
    EXPECT_EQ(file_slot_of(2), -1) << c.name;  // a failed OPEN leaves the number free
  }
  // An unknown mode letter in the short OPEN form raises 54.
  file_open_short(make_temp("Z"), 2, make_temp("r.dat"), 0, false);
  EXPECT_EQ(take_error(), 54u);
}

TEST_F(Files, LenMinusOneIsTheDefaultAndFreefileFindsTheGap) {
  // A LEN of -1 counts as not given, so the record length falls back to 128.
  ASSERT_EQ(open("a.dat", FILE_RANDOM, 1, -1, true), 0u);
  EXPECT_EQ(file_slots[file_slot_of(1)].record_length, 128);
  // Mode letter "b" opens for BINARY; with #1 and #3 open, FREEFILE gives 2, the lowest free
  // number.
  file_open_short(make_temp("b"), 3, make_temp("b.dat"), 0, false);
  ASSERT_EQ(take_error(), 0u);
  EXPECT_EQ(file_slots[file_slot_of(3)].mode, FILE_BINARY);
  EXPECT_EQ(file_freefile(), 2);
  // Closing a number that is not open raises nothing.
  file_close(7, true);  // not open: nothing happens
  EXPECT_EQ(take_error(), 0u);
  file_close(1, true);
  EXPECT_EQ(file_freefile(), 1);
}

TEST_F(Files, OutputTruncatesAppendCreatesAndAppends) {
  write_file("t.txt", "old contents");
  ASSERT_EQ(open("t.txt", FILE_OUTPUT, 1), 0u);
  // OUTPUT drops the old contents, and PRINT ends the line with CR LF.
  print(1, "new");
  file_close(1, true);
  EXPECT_EQ(read_file("t.txt"), "new\r\n");
  ASSERT_EQ(open("fresh.txt", FILE_APPEND, 1), 0u);
  print(1, "one");
  file_close(1, true);
  // The first APPEND created fresh.txt; this one finds it whatever its case and adds to its end.
  ASSERT_EQ(open("FRESH.TXT", FILE_APPEND, 1), 0u);  // found whatever its case
  print(1, "two");
  file_close(1, true);
  EXPECT_EQ(read_file("fresh.txt"), "one\r\ntwo\r\n");
}

TEST_F(Files, PrintZonesAndColumns) {
  ASSERT_EQ(open("z.txt", FILE_OUTPUT, 1), 0u);
  print(1, "A", true, false);
  print(1, "B", false, false);
  file_print(1, make_temp("C"), true, false, true);
  EXPECT_EQ(file_column(1), 1u);
  print(1, "12345678901234", true, false);  // a full zone: the next one is a whole zone on
  print(1, "X");
  file_close(1, true);
  // Zones are 14 columns wide: A is followed by 13 blanks, so B starts zone 2 at column 15. After
  // the line end the column is back at 1, and the 14-character item fills a whole zone, so 14
  // blanks come before X.
  EXPECT_EQ(read_file("z.txt"), "A" + std::string(13, ' ') + "BC \r\n12345678901234" + std::string(14, ' ') + "X\r\n");
}

TEST_F(Files, LineInputOverEveryLineEnd) {
  // CR LF, LF, LF CR and a lone CR each end one line; byte 26 ends the file, and the bytes after
  // it are never read.
  write_file("l.txt", "one\r\ntwo\nthree\n\rfour\rfive\x1Aignored");
  ASSERT_EQ(open("l.txt", FILE_INPUT, 1), 0u);
  RtString *line = make_variable("");
  for (const char *expected : {"one", "two", "three", "four", "five"}) {
    EXPECT_EQ(file_eof(1), 0);
    file_line_input(1, line);
    ASSERT_EQ(take_error(), 0u);
    EXPECT_EQ(bytes_of(line), expected);
  }
  EXPECT_EQ(file_eof(1), -1);  // byte 26 ends the file
  // Reading past the end raises 62 and leaves the variable empty.
  file_line_input(1, line);
  EXPECT_EQ(take_error(), 62u);
  EXPECT_EQ(bytes_of(line), "");
  file_line_input(1, line);  // the mark is met again
  EXPECT_EQ(take_error(), 62u);
}

TEST_F(Files, InputFileStartingWithTheMarkReadsAsEmpty) {
  write_file("e.txt", "\x1Ahello\r\n");
  ASSERT_EQ(open("e.txt", FILE_INPUT, 1), 0u);
  // The mark at the first byte gives EOF at once, and LOC still reports 1, as it does for any
  // position up to 128.
  EXPECT_EQ(file_eof(1), -1);
  EXPECT_EQ(file_loc(1), 1);
}

TEST_F(Files, InputStringsAndNumbers) {
  // Leading and trailing blanks around an unquoted item are dropped; &H and &O give hex 31 and
  // octal 15, 12abc reads as 12, and 40000 and 1E39 overflow INTEGER and SINGLE with error 6.
  write_file("i.txt", "  hello  ,world\r\n\"a, \"\"b\",&H1F , &o17,-1.5E+2 12abc,7\r\n40000,1E39\r\n");
  ASSERT_EQ(open("i.txt", FILE_INPUT, 1), 0u);
  RtString *s = make_variable("");
  file_input_string(1, s);
  EXPECT_EQ(bytes_of(s), "hello");
  file_input_string(1, s);
  EXPECT_EQ(bytes_of(s), "world");
  file_input_string(1, s);  // a quoted item ends at the next quote
  EXPECT_EQ(bytes_of(s), "a, ");
  struct Case {
    uint32_t type;
    double value;
    uint32_t error;
  } cases[] = {
      {16, 31, 0}, {32, 15, 0}, {0x20000000u | 64, -150, 0}, {16, 12, 0}, {16, 7, 0},
      {16, 0, 6},                      // 40000 does not fit an INTEGER
      {0x20000000u | 32, 0, 6},        // 1E39 does not fit a SINGLE
      {16, 0, 62},                     // the file has ended
  };
  for (const Case &c : cases) {
    double value = 0;
    int64_t raw = 0;
    // The 0x20000000 bit marks a floating target and the low bits its width: 16 and 32 are read
    // into raw, |64 into a double.
    void *target = (c.type & 0x20000000u) ? static_cast<void *>(&value) : &raw;
    // A SINGLE target needs a 4-byte float, so one is passed and widened for the comparison.
    if (c.type == (0x20000000u | 32)) {
      float f = 0;
      file_input_number(1, &f, c.type);
      value = f;
    } else {
      file_input_number(1, target, c.type);
    }
    EXPECT_EQ(take_error(), c.error) << c.value;
    if (c.error) continue;
    // Integer results are narrowed back to the width that was written, 16 or 32 bits, before the
    // comparison.
    if (!(c.type & 0x20000000u)) value = c.type == 16 ? int16_t(raw) : int32_t(raw);
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(Files, RecordsOfRandomFiles) {
  ASSERT_EQ(open("r.dat", FILE_RANDOM, 1, 10, true), 0u);
  int16_t v = 0x4241;
  // Record 3 of length 10 starts at byte offset 20; the int16 0x4241 is stored low byte first,
  // giving "A" then "B".
  file_put_block(1, 3, true, &v, 2);
  ASSERT_EQ(take_error(), 0u);
  const FileSlot &slot = file_slots[file_slot_of(1)];
  // The position is 30, the end of record 3, which LOC and SEEK both report as record 4.
  EXPECT_EQ(slot.position, 30u);
  EXPECT_EQ(file_loc(1), 4);
  EXPECT_EQ(file_seek_position(1), 4);
  EXPECT_EQ(read_file("r.dat"), std::string(20, '\0') + "AB");
  int64_t big = 0;
  file_put_block(1, 1, true, &big, 8);
  // Eight bytes fit a 10-byte record; eleven do not and raise 59.
  file_put_block(1, 1, true, "0123456789X", 11);  // longer than a record
  EXPECT_EQ(take_error(), 59u);
  // Records count from 1, so record 0 raises 63.
  file_get_block(1, 0, true, &v, 2);
  EXPECT_EQ(take_error(), 63u);
  // Strings carry a length prefix; a long one an 8-byte prefix.
  file_close(1, true);
  ASSERT_EQ(open("s.dat", FILE_RANDOM, 1, 40000, true), 0u);
  // 32767 and 32768 lie on either side of the change to the long prefix; 39992 + 8 prefix bytes is
  // exactly the 40000-byte record.
  for (int32_t length : {0, 5, 32767, 32768, 39992}) {
    RtString *out = make_variable(std::string(size_t(length), 'q'));
    file_put_string(1, 2, true, out);
    ASSERT_EQ(take_error(), 0u) << length;
    // Starting from "x" shows that a successful GET replaces the old length.
    RtString *in = make_variable("x");
    file_get_string(1, 2, true, in);
    ASSERT_EQ(take_error(), 0u) << length;
    EXPECT_EQ(in->length, length);
  }
  // One byte more than 39992 overflows the record and raises 59.
  file_put_string(1, 1, true, make_variable(std::string(39993, 'q')));
  EXPECT_EQ(take_error(), 59u);
}

TEST_F(Files, BinaryReadsPastTheEndGiveZerosAndEof) {
  write_file("b.bin", "\x01\x02\x03");
  ASSERT_EQ(open("b.bin", FILE_BINARY, 1), 0u);
  int32_t v = -1;
  // GET at byte 2 reads 02 and 03, then zeros past the end, giving 0x0302 with no error.
  file_get_block(1, 2, true, &v, 4);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(v, 0x0302);
  EXPECT_EQ(file_eof(1), -1);
  // LOC is the last byte read, 3, which is also the length of the file.
  EXPECT_EQ(file_loc(1), 3);
  EXPECT_EQ(file_lof(1), 3);
  file_seek(1, 1);
  RtString *got = file_input_chars(5, 1);  // three bytes left: those three, no error
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(bytes_of(got), "\x01\x02\x03");
}

TEST_F(Files, InputCharsFromATextFile) {
  write_file("c.txt", "abc");
  ASSERT_EQ(open("c.txt", FILE_INPUT, 1), 0u);
  // A count of 0 gives an empty string; a negative count raises 52, as does an unopened number;
  // reading past the end, or from an OUTPUT file, raises 62.
  EXPECT_EQ(bytes_of(file_input_chars(2, 1)), "ab");
  EXPECT_EQ(file_input_chars(0, 1)->length, 0);
  file_input_chars(-1, 1);
  EXPECT_EQ(take_error(), 52u);
  file_input_chars(2, 1);
  EXPECT_EQ(take_error(), 62u);
  ASSERT_EQ(open("o.txt", FILE_OUTPUT, 2), 0u);
  file_input_chars(1, 2);
  EXPECT_EQ(take_error(), 62u);
  file_input_chars(1, 9);
  EXPECT_EQ(take_error(), 52u);
}

TEST_F(Files, LocOfSequentialFiles) {
  write_file("p.txt", std::string(300, 'x'));
  ASSERT_EQ(open("p.txt", FILE_INPUT, 1), 0u);
  FileSlot &slot = file_slots[file_slot_of(1)];
  struct Case {
    uint64_t position;
    int64_t loc;
  } cases[] = {{0, 1}, {1, 1}, {128, 1}, {129, 2}, {257, 3}};
  for (const Case &c : cases) {
    slot.position = c.position;
    EXPECT_EQ(file_loc(1), c.loc) << c.position;
  }
}

TEST_F(Files, ReadOnlyRandomFileRefusesWrites) {
  // /proc/version is readable but not writable, so the OPEN succeeds and a PUT raises 75.
  ASSERT_EQ(open("/proc/version", FILE_RANDOM, 1), 0u);
  char byte = 'x';
  file_put_block(1, 1, true, &byte, 1);
  EXPECT_EQ(take_error(), 75u);
}

TEST_F(Files, LockRangesExcludeASecondHandle) {
  ASSERT_EQ(open("k.dat", FILE_RANDOM, 1, 100, true), 0u);
  ASSERT_EQ(open("k.dat", FILE_RANDOM, 2, 100, true), 0u);
  file_lock(1, 2, 3, 3);  // records 2 and 3: bytes 100 to 299
  ASSERT_EQ(take_error(), 0u);
  struct Case {
    int64_t start, end;
    int32_t given;
    uint32_t error;
  } cases[] = {{1, 1, 3, 0}, {4, 0, 1, 0}, {3, 0, 1, 70}, {1, 2, 3, 70}, {0, 0, 0, 70}, {0, 0, 1, 5}};
  for (const Case &c : cases) {
    file_lock(2, c.start, c.end, c.given);
    EXPECT_EQ(take_error(), c.error) << c.start << " " << c.end;
    // Each range is unlocked and the error dropped, so no case's lock stays to affect the next.
    file_unlock(2, c.start, c.end, c.given);
    take_error();
  }
  // UNLOCK must name exactly the locked range: 2 to 2 lies inside 2 to 3 but is refused with 70.
  file_unlock(1, 2, 2, 3);  // not the range locked
  EXPECT_EQ(take_error(), 70u);
  file_lock(1, 3, 0, 1);    // over the handle's own lock
  EXPECT_EQ(take_error(), 70u);
  file_unlock(1, 2, 3, 3);
  ASSERT_EQ(take_error(), 0u);
  file_unlock(1, 2, 3, 3);  // no longer locked
  EXPECT_EQ(take_error(), 70u);
  // With #1's lock gone, #2 can lock the whole file.
  file_lock(2, 0, 0, 0);
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(Files, RefusedOutputOpenLeavesTheHeldFileWhole) {
  write_file("held.txt", "precious");
  ASSERT_EQ(open("held.txt", FILE_BINARY, 1, 0, false, 2), 0u);
  // The lock held by #1 refuses the OUTPUT open with 70 before the file is truncated, so its
  // contents stay.
  EXPECT_EQ(open("held.txt", FILE_OUTPUT, 2), 70u);
  EXPECT_EQ(read_file("held.txt"), "precious");
}

TEST_F(Files, LockReadWriteRefusesASecondOpen) {
  ASSERT_EQ(open("x.dat", FILE_RANDOM, 1, 0, false, 2), 0u);
  // Lock value 2 refuses a second open, with or without a lock of its own, until #1 is closed.
  EXPECT_EQ(open("x.dat", FILE_RANDOM, 2, 0, false, 1), 70u);
  EXPECT_EQ(open("x.dat", FILE_INPUT, 2), 70u);
  file_close(1, true);
  EXPECT_EQ(open("x.dat", FILE_INPUT, 2), 0u);
}

TEST_F(Files, FieldBindsStringsToTheRecordBuffer) {
  ASSERT_EQ(open("f.dat", FILE_RANDOM, 1, 25, true), 0u);
  RtString *a = make_variable(""), *b = make_variable("");
  file_field_begin(1);
  file_field(a, 10);
  file_field(b, 20);
  // 10 + 20 = 30 bytes overflow the 25-byte record and raise 50; a was bound before the overflow,
  // b never was.
  EXPECT_EQ(take_error(), 50u);
  EXPECT_NE(a->field_binding, nullptr);
  EXPECT_EQ(b->field_binding, nullptr);
  file_field_begin(1);
  file_field(a, 10);
  file_field(b, 15);
  ASSERT_EQ(take_error(), 0u);
  rtstr_lset(a, make_temp("left"));
  // LSET pads on the right and RSET on the left, so "right" in 15 columns becomes 10 blanks then
  // "right".
  rtstr_rset(b, make_temp("right"));
  file_put_record(1, 2, true);
  // Record 2 starts at byte 25, so the PUT's bytes are everything from there on.
  EXPECT_EQ(read_file("f.dat").substr(25), "left      " + std::string(10, ' ') + "right");
  rtstr_lset(a, make_temp("changed"));
  // GET refills the buffer, so the bound string shows the stored text again in place of "changed".
  file_get_record(1, 2, true);
  EXPECT_EQ(bytes_of(a), "left      ");
  file_close(1, true);
  rtstr_lset(a, make_temp("stale"));  // the file is gone: a becomes an ordinary string
  EXPECT_EQ(a->field_binding, nullptr);
  EXPECT_EQ(bytes_of(a), "stale     ");
}

TEST_F(Files, FullDiskRaises61AndKeepsWhatWasWritten) {
  // Ignoring SIGXFSZ turns an oversized write into a failed write, instead of a signal that ends
  // the process.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit old, small = {1000, 1000};
  getrlimit(RLIMIT_FSIZE, &old);
  // The hard limit is kept, so the old limits can be restored afterwards.
  small.rlim_max = old.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  ASSERT_EQ(open("full.txt", FILE_OUTPUT, 1), 0u);
  // 98 bytes plus CR LF make 100 per line, so ten lines fill the 1000-byte limit exactly and the
  // eleventh raises 61.
  std::string line(98, 'x');
  int written = 0;
  while (written < 20) {
    print(1, line);
    if (take_error() != 0) break;
    written++;
  }
  file_close(1, true);
  // The old limit is restored before the checks, so a failed EXPECT cannot leave it lowered.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(written, 10);
  std::string kept = read_file("full.txt");
  EXPECT_EQ(kept.size(), 1000u);
  EXPECT_EQ(kept.substr(0, 1000), [&] { std::string all; for (int i = 0; i < 10; i++) all += line + "\r\n"; return all; }());
}

TEST_F(Files, SerialDeviceNames) {
  struct Case {
    const char *name;
    int32_t result, port, baud, parity, data, stop, rts_off;
  } cases[] = {
      {"COM1:", 1, 1, 300, 1, 7, 10, 0},
      {"COM1:110", 1, 1, 110, 1, 7, 20, 0},
      {"COM1:110,N,5", 1, 1, 110, 0, 5, 15, 0},
      {"com2:9600,N,8,1,RS", 1, 2, 9600, 0, 8, 10, 1},
      {"COM3:1200,O,8,1.5,CS0,DS0", 1, 3, 1200, 2, 8, 15, 0},
      {"COM4:,PE,,2", 1, 4, 300, 5, 7, 20, 0},
      {"COM256:", -1, 0, 0, 0, 0, 0, 0}, {"COM:", -1, 0, 0, 0, 0, 0, 0}, {"COM1:9600,X", -1, 0, 0, 0, 0, 0, 0}, {"COM1:9600,N,8,1,RS,RS", -1, 0, 0, 0, 0, 0, 0},
      {"COM1:9600,N,9", -1, 0, 0, 0, 0, 0, 0}, {"COM1:9600,N,8,1,CD70000", -1, 0, 0, 0, 0, 0, 0}, {"COM1:9600,N,8,3", -1, 0, 0, 0, 0, 0, 0},
      {"COM0:", 0, 0, 0, 0, 0, 0, 0}, {"COM1", 0, 0, 0, 0, 0, 0, 0}, {"COMX:", 0, 0, 0, 0, 0, 0, 0}, {"data.txt", 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    FileSlot slot = {};
    // 1 means a device was parsed, -1 a COM device with bad options such as a repeated RS, 9 data
    // bits or stop 3, and 0 a name that is not a COM device at all.
    int32_t result = file_parse_device(reinterpret_cast<const uint8_t *>(c.name), int32_t(strlen(c.name)), &slot);
    EXPECT_EQ(result, c.result) << c.name;
    // On a refused or non-device name the slot fields are not checked.
    if (result != 1) continue;
    EXPECT_EQ(slot.com_port, c.port) << c.name;
    EXPECT_EQ(slot.baud, c.baud) << c.name;
    EXPECT_EQ(slot.parity, c.parity) << c.name;
    EXPECT_EQ(slot.data_bits, c.data) << c.name;
    EXPECT_EQ(slot.stop_bits, c.stop) << c.name;
    // Stop bits are kept in tenths: the default is 10, 110 baud gives 20, five data bits give 15,
    // and 1.5 gives 15; parity N gives 0, the default 1, O 2 and PE 5.
    EXPECT_EQ(slot.rts_off, c.rts_off) << c.name;
  }
  FileSlot slot = {};
  const char *options = "COM1:9600,N,8,1,CD100,DS2000,ASC,LF";
  ASSERT_EQ(file_parse_device(reinterpret_cast<const uint8_t *>(options), int32_t(strlen(options)), &slot), 1);
  // open_timeout is 20000, ten times the DS2000 value; LF sets line_feed, and with no CS option
  // cs_timeout is 1000.
  EXPECT_EQ(slot.open_timeout, 20000);
  EXPECT_EQ(slot.line_feed, 1);
  EXPECT_EQ(slot.cs_timeout, 1000);
}

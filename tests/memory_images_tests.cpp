// Memory images and character input: BSAVE's file, BLOAD's header checks and bounds,
// and INPUT$ from the keyboard.
#include "errors/errors.h"
#include "files/files.h"
#include "fixture.h"
#include "input/input.h"
#include "platform/keylocks.h"
#include "print_test_support.h"
#include "strings/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Builds a runtime string holding the exact bytes of s, embedded zero bytes included, because the
// length is passed along with the data.
RtString *text(const std::string &s) { return rtstr_from_bytes(s.data(), int32_t(s.size())); }

// Reads the whole file as raw bytes; a missing file gives an empty string.
std::string bytes_of(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Produces the image header that the code under test would write for these values, so expected
// file contents and plans can be built without hand-written bytes.
std::string header(int32_t segment, int32_t offset, int32_t length) {
  uint8_t h[IMAGE_HEADER_SIZE];
  file_image_header(h, segment, offset, length);
  return std::string(reinterpret_cast<char *>(h), sizeof h);
}

class MemoryImages : public ::testing::Test {
 protected:
  // Each test runs inside a fresh temporary directory made current, so relative names such as
  // IMAGE.BIN land there and no test sees another's files.
  void SetUp() override {
    rt_test_init();
    pending_error.store(0);
    char pattern[] = "/tmp/memory_images_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    ASSERT_EQ(chdir(root.c_str()), 0);
  }
  // Leaves the directory before removing it, because the process's current directory is inside
  // root.
  void TearDown() override {
    ASSERT_EQ(chdir("/"), 0);
    fs::remove_all(root);
  }
  static void write(const std::string &name, const std::string &content) {
    std::ofstream(name, std::ios::binary) << content;
  }
  // Writes seed, seed+7, seed+14 and so on, wrapping as uint8_t; for example, seed 3 gives 3, 10,
  // 17, so a shifted or truncated copy cannot match.
  static void fill(int32_t address, int32_t count, uint8_t seed) {
    for (int32_t i = 0; i < count; i++) conventional_memory[address + i] = uint8_t(seed + i * 7);
  }
  static std::string memory(int32_t address, int32_t count) {
    return std::string(reinterpret_cast<char *>(conventional_memory + address), size_t(count));
  }
  std::string root;
};

}  // namespace

// Each row's address follows segment*16+offset: 0xB800 and 0x10 give 0xB8010, an offset of -1 acts
// as 65535, and a length of -1 saves 65535 bytes.
TEST_F(MemoryImages, BsaveWritesHeaderAndRegion) {
  struct Case {
    int32_t segment, offset, length;
    std::string head;   // expected header
    int32_t from;       // address of the first saved byte
    int32_t count;
  } cases[] = {
      {80, 0, 16, std::string("\xFD\x50\x00\x00\x00\x10\x00", 7), DATA_SEGMENT_START, 16},
      {80, -1, 4, std::string("\xFD\x50\x00\xFF\xFF\x04\x00", 7), DATA_SEGMENT_START + 65535, 4},
      {0xB800, 0x10, 65536, std::string("\xFD\x00\xB8\x10\x00\x00\x00", 7), 0xB8010, 65536},
      {80, 2, -1, std::string("\xFD\x50\x00\x02\x00\xFF\xFF", 7), DATA_SEGMENT_START + 2, 65535},
      {80, 0, 0, std::string("\xFD\x50\x00\x00\x00\x00\x00", 7), DATA_SEGMENT_START, 0},
      {-1, 0xFFEF, 16, std::string("\xFD\xFF\xFF\xEF\xFF\x10\x00", 7), 0xFFFF0 + 0xFFEF, 16},
  };
  for (const Case &c : cases) {
    // Seeding with the segment makes each case's bytes differ from the previous file's contents.
    fill(c.from, c.count, uint8_t(c.segment));
    rt_def_seg(c.segment, true);
    file_bsave(text("IMAGE.BIN"), c.offset, c.length);
    // ASSERT stops the loop, since a failed save would make the content check meaningless.
    ASSERT_EQ(take_error(), 0u) << c.segment << ":" << c.offset;
    EXPECT_EQ(bytes_of("IMAGE.BIN"), c.head + memory(c.from, c.count)) << c.segment << ":" << c.offset;
  }
  // An existing file of another case is replaced, not joined by a second one.
  file_bsave(text("image.bin"), 0, 1);
  // Eight bytes are the seven-byte header plus the one saved byte, so the lowercase name overwrote
  // IMAGE.BIN.
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(bytes_of("IMAGE.BIN").size(), 8u);
  EXPECT_FALSE(fs::exists("image.bin"));
}

TEST_F(MemoryImages, BsaveRefusesBadArgumentsBeforeTouchingTheFile) {
  struct Case {
    int32_t segment, offset, length;
    const char *name;
    uint32_t error;
  } cases[] = {
      {80, 65536, 1, "X.BIN", 6},   {80, -65537, 1, "X.BIN", 6},
      {80, 0, 65537, "X.BIN", 6},   {80, 0, -65537, "X.BIN", 6},
      {-1, 0xFFFF, 5, "X.BIN", 5},  // past the end of the emulated megabyte
      {80, 0, 1, "", 64},           {80, 0, 1, "nofolder\\X.BIN", 64},
  };
  // No case may create X.BIN, including error 5: the rows elsewhere place the end of memory just
  // past 0x10FFEF+4, so five bytes from -1:0xFFFF overrun it.
  for (const Case &c : cases) {
    rt_def_seg(c.segment, true);
    file_bsave(text(c.name), c.offset, c.length);
    EXPECT_EQ(take_error(), c.error) << c.offset << " " << c.length << " " << c.name;
    EXPECT_FALSE(fs::exists("X.BIN"));
  }
}

TEST_F(MemoryImages, BloadPutsTheBytesWhereHeaderOrOffsetSays) {
  fill(DATA_SEGMENT_START, 16, 3);
  std::string saved = memory(DATA_SEGMENT_START, 16);
  rt_def_seg(80, true);
  file_bsave(text("SIXTEEN.BIN"), 0, 16);
  // Clearing the region makes the following loads observable.
  memset(conventional_memory + DATA_SEGMENT_START, 0, 16);

  // The lowercase name still finds SIXTEEN.BIN, so the file name is matched regardless of case.
  file_bload(text("sixteen.bin"), 0, false);  // to segment 80, offset 0 of the header
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(memory(DATA_SEGMENT_START, 16), saved);

  rt_def_seg(0x2000, true);
  // The base is 0x2000*16 = 0x20000, and -2 is taken as offset 65534, so the 16 bytes extend past
  // the end of the 64K segment.
  file_bload(text("SIXTEEN.BIN"), -2, true);  // to the current segment, offset 65534
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(memory(0x20000 + 65534, 16), saved);

  fill(0x30000, 65536, 9);
  saved = memory(0x30000, 65536);
  rt_def_seg(0x3000, true);
  file_bsave(text("FULL.BIN"), 0, 65536);
  memset(conventional_memory + 0x30000, 0, 65536);
  file_bload(text("FULL.BIN"), 0, false);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(memory(0x30000, 65536), saved);
}

TEST_F(MemoryImages, BloadRefusesBadFiles) {
  struct Case {
    const char *name;
    std::string content;
    uint32_t error;
    int32_t stored;  // bytes that reach memory at 0x40000
  } cases[] = {
      {"NOHEADER.BIN", "plain text, no image", 54, 0},
      {"EMPTY.BIN", "", 54, 0},
      {"SHORT.BIN", std::string("\xFD\x00\x40\x00", 4), 54, 0},
      {"CUT.BIN", header(0x4000, 0, 100) + std::string(50, 'x'), 54, 50},
      {"TOP.BIN", header(0xFFFF, 0xFFFF, 10) + std::string(10, 'x'), 5, 0},
      {"MISSING.BIN", "", 53, 0},
  };
  for (const Case &c : cases) {
    // The CUT.BIN header targets segment 0x4000, which is address 0x40000, so this is where
    // partial data would show.
    memset(conventional_memory + 0x40000, 0, 100);
    // MISSING.BIN is never created, which makes the load fail with 53.
    if (std::string(c.name) != "MISSING.BIN") write(c.name, c.content);
    // Checked after the load to prove that the TOP.BIN header, which would run past the top,
    // writes nothing there.
    uint8_t last_byte = conventional_memory[CONVENTIONAL_MEMORY_SIZE - 1];
    file_bload(text(c.name), 0, false);
    EXPECT_EQ(take_error(), c.error) << c.name;
    // Only CUT.BIN stores bytes: its 50 present bytes reach memory even though the load still
    // reports 54.
    EXPECT_EQ(memory(0x40000, 100), std::string(size_t(c.stored), 'x') + std::string(size_t(100 - c.stored), '\0')) << c.name;
    EXPECT_EQ(conventional_memory[CONVENTIONAL_MEMORY_SIZE - 1], last_byte) << c.name;
  }
  // A directory with a file's name counts as not found (53).
  fs::create_directory("FOLDER.BIN");
  file_bload(text("FOLDER.BIN"), 0, false);
  EXPECT_EQ(take_error(), 53u);
  // An explicit offset of 65536 is out of range (6), unlike the 65535 allowed by -1.
  file_bload(text("CUT.BIN"), 65536, true);
  EXPECT_EQ(take_error(), 6u);
}

// The rows show that a header length of 0 is replaced by the file's data size once that exceeds
// 65,535, that memory ends at 1,114,099 bytes, and that a negative size gives length 0 without
// error.
TEST(ImagePlan, DestinationLengthAndBounds) {
  struct Case {
    std::string head;
    int64_t file_size;
    int32_t base, offset;
    bool given;
    int32_t error, destination, length;
  } cases[] = {
      {header(80, 0, 16), 23, 0, 0, false, 0, 1280, 16},
      {header(80, 0, 16), 23, 0xB8000, 5, true, 0, 0xB8005, 16},
      {header(80, 0, 0), 7 + 65536, 0, 0, false, 0, 1280, 65536},
      {header(80, 0, 0), 7 + 65535, 0, 0, false, 0, 1280, 0},  // 0 again up to 65,535
      {header(0, 0, 0), 7 + 1114099, 0, 0, false, 0, 0, 1114099},
      {header(0, 0, 0), 7 + 1114100, 0, 0, false, 5, 0, 0},
      {header(0xFFFF, 0xFFFF, 4), 11, 0, 0, false, 0, 0x10FFEF, 4},
      {header(0xFFFF, 0xFFFF, 5), 12, 0, 0, false, 5, 0, 0},
      {header(0, 0, 0), INT64_MAX, 0, 0, false, 5, 0, 0},
      {header(0, 0, 0), INT64_MIN, 0, 0, false, 0, 0, 0},
      {header(80, 0, 16).substr(0, 6), 6, 0, 0, false, 54, 0, 0},
      {"\xFE" + header(80, 0, 16).substr(1), 23, 0, 0, false, 54, 0, 0},
  };
  for (const Case &c : cases) {
    // Both fields start at -1, so any field the plan leaves unset would show up.
    ImagePlan plan{-1, -1};
    int32_t error = file_image_plan(reinterpret_cast<const uint8_t *>(c.head.data()), int32_t(c.head.size()), c.file_size,
                                    c.base, c.offset, c.given, &plan);
    EXPECT_EQ(error, c.error) << c.file_size;
    // A failed plan promises nothing about its fields, so they are compared only on success.
    if (error == 0) {
      EXPECT_EQ(plan.destination, c.destination) << c.file_size;
      EXPECT_EQ(plan.length, c.length) << c.file_size;
    }
  }
}

TEST(InputChars, KeyboardGivesOneByteForEachKey) {
  rt_test_init();
  kbd_startup_from(PlatKeyState{});
  pending_error.store(0);
  // The F1 code has no character of its own; the expected "a\0b" shows it contributes a zero byte.
  for (int32_t code : {int32_t('a'), 0x3B00, int32_t('b'), int32_t('c')}) kbd_key_down(code);  // F1 between a and b
  RtString *got = file_input_keyboard(3);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(got->bytes), size_t(got->length)), std::string("a\0b", 3));
  EXPECT_EQ(file_input_keyboard(0)->length, 0);
  EXPECT_EQ(take_error(), 0u);
  // A negative count returns an empty string and raises 52, unlike a count of zero, which raises
  // nothing.
  EXPECT_EQ(file_input_keyboard(-1)->length, 0);
  EXPECT_EQ(take_error(), 52u);
  // An error already pending makes the read return empty at once, leaving 'c' queued for the next
  // call.
  pending_error.store(5);
  EXPECT_EQ(file_input_keyboard(1)->length, 0);  // returns at once, the key stays
  EXPECT_EQ(take_error(), 5u);
  RtString *rest = file_input_keyboard(1);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(rest->bytes), size_t(rest->length)), "c");
}

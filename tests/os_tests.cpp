// Operating-system services: ENVIRON, how SHELL starts commands and their exit codes,
// CHAIN's names, the CHAIN file (round trip, refusal of damaged files) and the
// hand-over at start, the clipboard's code page conversion.
#include "core/core.h"
#include "errors/errors.h"
#include "fixture.h"
#include "graphics/graphics.h"
#include "os/os.h"
#include "os/os_private.h"
#include "platform/msgbox.h"
#include "platform/spawn.h"
#include "screen/screen.h"
#include "strings/strings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

// Copies exactly length bytes from the runtime string, so the result needs no terminator and keeps
// any NUL inside the text.
static std::string text_of(const RtString *s) { return std::string(reinterpret_cast<char *>(s->bytes), size_t(s->length)); }
// Wraps a std::string as a runtime string through os_copy_text, so each call below gets the
// runtime's own string type.
static RtString *str(const std::string &s) { return os_copy_text(s.data(), s.size()); }
// Reads the pending error code and sets it to 0 in one exchange, so each check sees only the
// errors raised since the previous call.
static int32_t take_error() { return pending_error.exchange(0); }

TEST(Environ, RoundTripsRemovalAndIndexes) {
  rt_test_init();
  // Only the first equals sign separates the name from the value, so the value here is "a
  // value=with equals".
  os_environ_set(str("RT_OS_TEST=a value=with equals"));
  EXPECT_EQ(text_of(os_environ_get(str("RT_OS_TEST"))), "a value=with equals");
  // An empty value removes the variable from the process environment. Reading a missing name then
  // gives an empty string, not an error.
  os_environ_set(str("RT_OS_TEST="));
  EXPECT_EQ(getenv("RT_OS_TEST"), nullptr);
  EXPECT_EQ(text_of(os_environ_get(str("RT_OS_TEST"))), "");
  extern char **environ;
  // Indexes count from 1: index 1 reads environ[0] as a whole "NAME=value" entry.
  EXPECT_EQ(text_of(os_environ_at(1)), environ[0]);
  // An index past the last entry gives an empty string without an error, while index 0 below
  // raises error 5.
  EXPECT_EQ(text_of(os_environ_at(1 << 30)), "");
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(text_of(os_environ_at(0)), "");
  EXPECT_EQ(take_error(), 5);
  // A setting without an equals sign is refused with error 5.
  os_environ_set(str("NO_EQUALS_SIGN"));
  EXPECT_EQ(take_error(), 5);
}

TEST(Shell, PlansDirectStartsAndTheShell) {
  // Each case gives whether the plan tries the command whole, whether it tries it split into
  // program and parameters, and split_at, the offset where the program part ends. "notepad
  // readme.txt" gives 7, the length of "notepad", and the quoted path gives 18, both quotes
  // included.
  struct Case {
    const char *command;
    bool whole, split;
    size_t split_at;
  } cases[] = {
      {"cd", false, false, 2},                      // a built-in word alone
      {"Echo hi", true, false, 4},                  // built-in program part: the shell
      {"notepad readme.txt", true, true, 7},        // program and its parameters
      {"\"/opt/my dir/prog\" 5", true, true, 18},   // split after the closing quote
      {"ls -l | wc", true, false, 2},               // a pipe needs the shell
      {"grep 'a b' \"c d\"", true, true, 4},        // quoted words need no shell
      {"echo $HOME", true, false, 4},
      {"prog ", true, false, 4},                    // an empty parameter part
  };
  for (const Case &c : cases) {
    // split_at is compared even where no split is tried: for "Echo hi" and "ls -l | wc" it still
    // marks the end of the first word.
    ShellPlan plan = os_shell_plan(c.command);
    EXPECT_EQ(plan.try_whole, c.whole) << c.command;
    EXPECT_EQ(plan.try_split, c.split) << c.command;
    EXPECT_EQ(plan.split_at, c.split_at) << c.command;
  }
}

// Quoted and unquoted pieces that touch form one word, as "pre'mid'post" shows, and "''" gives a
// single empty word, not none.
TEST(Shell, SplitsWordsAsTheShellDoes) {
  struct Case {
    const char *text;
    std::vector<std::string> words;  // empty with ok false: refused
    bool ok;
  } cases[] = {
      {"a  b\tc", {"a", "b", "c"}, true},
      {"'x y' \"z w\"", {"x y", "z w"}, true},
      {"a\\ b", {"a b"}, true},
      {"pre'mid'post", {"premidpost"}, true},
      {"''", {""}, true},
      {"\"unclosed", {}, false},
      {"a > b", {}, false},
      {"\"$HOME\"", {}, false},
      {"*.txt", {}, false},
  };
  // os_split_words refuses a quote left open, a redirection, a dollar sign inside double quotes
  // and a wildcard.
  for (const Case &c : cases) {
    char **words = nullptr;
    // On success the words come back as an array ended by a null pointer, which the loop below
    // walks and os_free_words releases. On refusal the array is never read.
    ASSERT_EQ(os_split_words(c.text, strlen(c.text), &words), c.ok) << c.text;
    if (!c.ok) continue;
    std::vector<std::string> got;
    for (char **w = words; *w; w++) got.push_back(*w);
    os_free_words(words);
    EXPECT_EQ(got, c.words) << c.text;
  }
}

// A folder with a blank in its name holding an executable script "prog" that exits
// with its first argument.
static std::string script_folder() {
  // mkdtemp fills in the six X characters and creates the folder. The blank in "rt os" means the
  // path must be quoted on a command line.
  char pattern[] = "/tmp/rt os XXXXXX";
  std::string dir = mkdtemp(pattern);
  // The script exits with its first argument, so the argument given in a command becomes the
  // expected exit code.
  std::ofstream(dir + "/prog") << "#!/bin/sh\nexit $1\n";
  // Mode 0755 makes the script executable, so it can be started as a program.
  chmod((dir + "/prog").c_str(), 0755);
  return dir;
}

TEST(Shell, ExitCodesOfEachRoute) {
  rt_test_init();
  std::string dir = script_folder();
  // A direct start returns the program's own status. A command that no route could start gives 1.
  // A failing shell built-in such as cd gives the shell's status, here 2.
  struct Case {
    std::string command;
    int64_t code;
  } cases[] = {
      {"sh -c 'exit 7'", 7},                          // started directly, split
      {"exit 3", 3},                                  // a built-in word: through the shell
      {"cd /rt-no-such-folder", 2},                   // the shell's own failure
      {"rt-no-such-program", 1},                      // nothing could be started
      {"rt-no-such-program with arguments", 1},
      {"\"" + dir + "/prog\" 5", 5},                  // a quoted path with a blank
      {"false | true", 0},                            // a pipeline's status
  };
  // os_shell_wait returns the finished command's exit code: the quoted case passes 5 to the script
  // and expects 5 back.
  for (const Case &c : cases) EXPECT_EQ(os_shell_wait(str(c.command)), c.code) << c.command;
  // Once every waiting call has returned, shell_running is back at 0, and none of the cases raised
  // an error.
  EXPECT_EQ(shell_running.load(), 0);
  EXPECT_EQ(take_error(), 0);
  // An empty command is refused: the hidden, waiting form returns 1 and raises error 5, and the
  // hidden, not waiting form also raises 5.
  EXPECT_EQ(os_shell_hidden_wait(str("")), 1);
  EXPECT_EQ(take_error(), 5);
  os_shell_hidden(str(""), 0);
  EXPECT_EQ(take_error(), 5);
  os_shell_nowait(str("true"), 1);  // flag 1 passes on to the hidden, not waiting form
  EXPECT_EQ(take_error(), 0);
  // The script goes first, because rmdir fails on a folder that still holds a file.
  remove((dir + "/prog").c_str());
  rmdir(dir.c_str());
}

// Each case splits a CHAIN argument. The text after the first blank is the arguments, and the
// folder comes from the name alone. ".exe" is replaced by ".bas" for the source, while ".BAS" is
// kept as written, and a backslash in the folder becomes a slash.
TEST(Chain, DerivesProgramSourceAndFolder) {
  struct Case {
    const char *argument, *directory, *program, *arguments, *source;
  } cases[] = {
      {"next", "", "next", "", "next.bas"},
      {"next.BAS", "", "next", "", "next.BAS"},
      {"next.exe", "", "next", "", "next.bas"},
      {"next a b", "", "next", "a b", "next.bas"},
      {"games\\level2.bas", "games/", "level2", "", "level2.bas"},
      {"/opt/games/next x/y", "/opt/games/", "next", "x/y", "next.bas"},  // the folder is the name's
  };
  for (const Case &c : cases) {
    ChainNames n;
    // The argument is passed as bytes with an explicit length, not as a NUL-ended string.
    ASSERT_TRUE(os_chain_names(reinterpret_cast<const uint8_t *>(c.argument), int32_t(strlen(c.argument)), &n)) << c.argument;
    EXPECT_STREQ(n.directory, c.directory) << c.argument;
    EXPECT_STREQ(n.program, c.program) << c.argument;
    EXPECT_STREQ(n.arguments, c.arguments) << c.argument;
    EXPECT_STREQ(n.source, c.source) << c.argument;
    // os_chain_names fills the struct with strings that os_chain_names_free releases after each
    // case.
    os_chain_names_free(&n);
  }
}

// Counts the entries whose names start with "chain" and contain ".tmp"; a folder that can't be
// opened counts as 0.
static int chain_files_in(const std::string &folder) {
  int n = 0;
  DIR *dir = opendir(folder.c_str());
  // The loop ends when readdir returns null, or at once if opendir failed.
  while (dirent *e = dir ? readdir(dir) : nullptr)
    if (strncmp(e->d_name, "chain", 5) == 0 && strstr(e->d_name, ".tmp")) n++;
  if (dir) closedir(dir);
  return n;
}

TEST(Chain, NothingToStartIsError53AndLeavesNoFile) {
  rt_test_init();
  char pattern[] = "/tmp/rt-chain-none-XXXXXX";
  std::string dir = mkdtemp(pattern);
  // Working in a new, empty folder leaves neither a program nor a source for the name to be found
  // there.
  ASSERT_EQ(chdir(dir.c_str()), 0);
  // os_run_program and os_chain both raise error 53 when nothing can be started.
  os_run_program(str("rt-no-such-program"));
  EXPECT_EQ(take_error(), 53);
  os_chain(str("rt-no-such-program"));  // no program, no source to build it from
  EXPECT_EQ(take_error(), 53);
  // A failed CHAIN leaves no chain file behind, neither in the working folder nor in PROGRAM_DIR.
  EXPECT_EQ(chain_files_in(dir), 0);
  EXPECT_EQ(chain_files_in(PROGRAM_DIR), 0);
  rmdir(dir.c_str());
}

// CHAIN builds a program again when its source changed after the last build.
TEST(Chain, SourceNewerThanItsProgram) {
  char pattern[] = "/tmp/rt-newer-XXXXXX";
  std::string dir = mkdtemp(pattern), source = dir + "/next.bas", program = dir + "/next";
  std::ofstream(source) << "PRINT\n";
  std::ofstream(program) << "x";
  // Sets both the access and the modification time to the given second, so only the order of the
  // numbers decides.
  auto set_time = [](const std::string &path, time_t seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  };
  // With the source at 1000 and the program at 2000 the source is older; at 3000 it is newer.
  set_time(source, 1000), set_time(program, 2000);
  EXPECT_FALSE(plat_file_newer(source.c_str(), program.c_str()));
  set_time(source, 3000);
  EXPECT_TRUE(plat_file_newer(source.c_str(), program.c_str()));
  remove(program.c_str());
  EXPECT_TRUE(plat_file_newer(source.c_str(), program.c_str()));  // nothing built yet
  remove(source.c_str());
  EXPECT_FALSE(plat_file_newer(source.c_str(), program.c_str()));  // no source at all
  rmdir(dir.c_str());
}

static std::string box_text, box_caption;
// The hook stores the box's text and caption and answers 1, so the test can read what would have
// been shown.
static int capture_box(const char *text, const char *caption, unsigned) {
  box_text = text, box_caption = caption;
  return 1;
}

TEST(ShowValue, ShowsTheNumberAsStrDoesInABox) {
  rt_test_init();
  plat_message_box_set_hook(capture_box);
  // The number is formatted as STR formats it: a negative value starts with its minus sign, and a
  // positive one with a blank, giving " 42".
  os_show_value(-2.5);
  EXPECT_EQ(box_caption, "showvalue");
  EXPECT_EQ(box_text, "-2.5");
  os_show_value(42);
  EXPECT_EQ(box_text, " 42");
}

// SCREEN 12 with two pages of known pixels, a changed palette entry, a moved cursor
// and colours; the CHAIN file of that screen.
static std::vector<uint8_t> mode12_chain_file() {
  // Page 0 gets colour 9 at x 10, y 20, and PCOPY copies that pixel to page 1. Colour 14 at x 639,
  // y 479, the bottom right corner of the 640 by 480 page, then goes to page 1 only.
  scr_screen(12, 0, 0, 0, 0, 1);
  gfx_put_pixel(dest_image, 10, 20, 9);
  scr_pcopy(0, 1);
  gfx_put_pixel(scr_image_at(page_table[1]), 639, 479, 14);
  // Entry 9 of the displayed palette gets a value that the default doesn't hold, so a restore that
  // skipped the palette would show.
  display_image.load()->palette[9] = 0x123456;
  scr_color(4, 2, 0, 3);
  scr_locate(7, 11, 0, 0, 0, 3);
  uint8_t *data = nullptr;
  size_t size = 0;
  // The file records "/tmp/rt chain" as its folder. The writer allocates the buffer, which is
  // copied into the vector and freed here.
  EXPECT_TRUE(os_chain_file_write("/tmp/rt chain", &data, &size));
  std::vector<uint8_t> file(data, data + size);
  free(data);
  return file;
}

static void expect_mode12_restored() {
  // Pixels are one byte each in rows of 640, so x 10, y 20 sits at 20 * 640 + 10 = 12810.
  const ImageSurface *page0 = scr_image_at(page_table[0]);
  ASSERT_EQ(page0->mode, 12);
  EXPECT_EQ(page0->pixels[20 * 640 + 10], 9);
  ASSERT_GT(page_count, 1);
  const ImageSurface *page1 = scr_image_at(page_table[1]);
  EXPECT_EQ(page1->pixels[479 * 640 + 639], 14);
  EXPECT_EQ(page1->pixels[20 * 640 + 10], 9);
  // Only the colour bits are compared, because the alpha byte of an entry carries no meaning.
  EXPECT_EQ(display_image.load()->palette[9] & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(dest_image->fore_colour, 4u);
  EXPECT_EQ(dest_image->back_colour, 2u);
  EXPECT_EQ(dest_image->cursor_row.load(), 7);
  EXPECT_EQ(dest_image->cursor_col.load(), 11);
}

TEST(ChainFile, RestoresTheScreenItDescribes) {
  rt_test_init();
  std::vector<uint8_t> file = mode12_chain_file();
  // Switching to text mode 0 first makes every restored detail a real change.
  scr_screen(0, 0, 0, 0, 0, 1);
  char *dir = nullptr;
  // os_chain_file_apply returns the stored folder in a string that the caller frees.
  ASSERT_TRUE(os_chain_file_apply(file.data(), file.size(), &dir));
  EXPECT_STREQ(dir, "/tmp/rt chain");
  free(dir);
  expect_mode12_restored();
  EXPECT_EQ(take_error(), 0);
}

// Writes v little-endian over the four bytes at offset at, so 0x01020304 becomes 04 03 02 01.
static void put32(std::vector<uint8_t> &f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) f[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Offset of the first page record's stored image record in a mode 12 file.
static size_t first_record(const std::vector<uint8_t> &f) {
  // Bytes 4 and 5 hold the folder text's length, little-endian. The header's 4 bytes, the length's
  // 4 bytes and the 13 bytes of "/tmp/rt chain" give 21.
  size_t dir = 4 + 4 + (f[4] | f[5] << 8);
  // Three 8-byte entries and one 640 * 480 page of pixels follow: 21 + 24 + 307200 = 307245.
  return dir + 8 /* 256, 12 */ + 8 /* 259, font */ + 8 /* 260, page */ + 640 * 480;
}

TEST(ChainFile, RefusesDamagedFilesAndChangesNothing) {
  rt_test_init();
  const std::vector<uint8_t> good = mode12_chain_file();
  size_t rec = first_record(good);
  // Each damage either writes one 32-bit value at an offset or changes the length. An offset of 4
  // + 4 + 13 + n falls n bytes after the 13-byte folder text.
  struct Damage {
    const char *what;
    size_t at;           // SIZE_MAX: no change at an offset
    uint32_t value;
    long resize;         // bytes added (or removed, negative) at the end
  } damages[] = {
      {"header", 0, 511, 0},
      {"directory longer than the file", 4, 0x7FFFFFFF, 0},
      {"unknown screen mode", 4 + 4 + 13 + 4, 5, 0},
      {"page number beyond any page", 4 + 4 + 13 + 20, 1u << 31, 0},
      {"record width not the page's", rec + 20, 641, 0},
      {"cursor row beyond the page", rec + 56, 0x7FFF0000, 0},
      {"viewport outside the page", rec + 92, 640, 0},
      {"text window upside down", rec + 52, 0x00010009, 0},
      {"a trailing byte", SIZE_MAX, 0, 1},
      {"the end value missing", SIZE_MAX, 0, -4},
      {"cut inside the palette", SIZE_MAX, 0, -20},
      {"cut inside a page", SIZE_MAX, 0, -long(good.size() - rec + 1000)},
  };
  // Starting from mode 0 lets every case check that a refused file changed nothing: page 0 must
  // still be in mode 0.
  scr_screen(0, 0, 0, 0, 0, 1);
  for (const Damage &d : damages) {
    std::vector<uint8_t> f = good;
    if (d.at != SIZE_MAX) put32(f, d.at, d.value);
    // A negative resize cuts bytes from the end. "cut inside a page" leaves the file ending 1000
    // bytes before rec, inside the page pixels.
    if (d.resize) f.resize(size_t(long(f.size()) + d.resize));
    char *dir = nullptr;
    // os_chain_file_check and os_chain_file_apply must agree: both refuse, and apply gives no
    // folder and leaves the screen as it was.
    EXPECT_FALSE(os_chain_file_check(f.data(), f.size())) << d.what;
    EXPECT_FALSE(os_chain_file_apply(f.data(), f.size(), &dir)) << d.what;
    EXPECT_EQ(dir, nullptr) << d.what;
    EXPECT_EQ(scr_image_at(page_table[0])->mode, 0) << d.what;
  }
  // A file cut at every 4099th length, 0 included, must also be refused, while the whole file
  // passes.
  for (size_t cut = 0; cut < good.size(); cut += 4099)  // truncated anywhere
    EXPECT_FALSE(os_chain_file_check(good.data(), cut)) << cut;
  EXPECT_TRUE(os_chain_file_check(good.data(), good.size()));
}

static void set_command_line(const std::string &text) {
  // Makes a runtime string of the text's length, copies the bytes in and stores it in
  // command_line, where rt_chain_receive looks for its file name.
  RtString *s = rtstr_new(uint32_t(text.size()), false);
  memcpy(s->bytes, text.data(), text.size());
  command_line = s;
}

TEST(ChainReceive, RestoresDeletesTheFileAndShortensTheCommandLine) {
  rt_test_init();
  std::vector<uint8_t> good = mode12_chain_file();
  char pattern[] = "/tmp/rt-receive-XXXXXX";
  std::string dir = mkdtemp(pattern);
  // The folder length becomes 4 and bytes 12 to 20 are removed, so of "/tmp/rt chain" at offsets 8
  // to 20 only "/tmp" is left.
  put32(good, 4, 4);  // the directory "/tmp/rt chain" becomes "/tmp"
  good.erase(good.begin() + 12, good.begin() + 21);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  std::vector<uint8_t> bad = good;
  // The header 512 is 0x0200 little-endian, so byte 1 holds 2; zeroing it makes the header 0.
  bad[1] = 0;  // the header 512 becomes 0
  struct Case {
    const std::vector<uint8_t> *file;
    const char *line, *left;
    bool restored;
  } cases[] = {
      {&good, "a b (unique-tag:=/@*$+-)chain123.tmp", "a b", true},
      {&bad, "(unique-tag:=/@*$+-)chain456.tmp", "", false},  // refused, still deleted
  };
  for (const Case &c : cases) {
    scr_screen(0, 0, 0, 0, 0, 1);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // The last 12 characters, "chain123.tmp" or "chain456.tmp", are the file's name in the working
    // folder.
    std::string name = std::string(c.line).substr(strlen(c.line) - 12);
    FILE *f = fopen(name.c_str(), "wb");
    fwrite(c.file->data(), 1, c.file->size(), f);
    fclose(f);
    set_command_line(c.line);
    // rt_chain_receive finds the tagged name at the end of command_line, applies the file, deletes
    // it and cuts off the tag with the blank before it, leaving "a b".
    rt_chain_receive();
    EXPECT_EQ(text_of(command_line), c.left);
    // The file is gone in both cases, even the refused one, and a refusal raises no error.
    EXPECT_NE(access((dir + "/" + name).c_str(), F_OK), 0) << "left behind: " << name;
    EXPECT_EQ(take_error(), 0);
    if (c.restored) expect_mode12_restored();
    else EXPECT_EQ(scr_image_at(page_table[0])->mode, 0);
  }
  rmdir(dir.c_str());
}

TEST(ChainReceive, IgnoresCommandLinesWithoutAFileOfThisFolder) {
  rt_test_init();
  // None of these tails has the form of the accepted names. "chain12.tmp" has two digits where the
  // names above have three, one holds slashes and dots, one ends in ".tmq" and one has no tag. In
  // each case command_line stays as it was.
  const char *lines[] = {"(unique-tag:=/@*$+-)chain12.tmp", "x(unique-tag:=/@*$+-)chain/...tmp",
                         "(unique-tag:=/@*$+-)chain123.tmq", "plain arguments"};
  for (const char *line : lines) {
    set_command_line(line);
    rt_chain_receive();
    EXPECT_EQ(text_of(command_line), line);
  }
}

TEST(Clipboard, CodePageTextAgainstUtf8) {
  rt_test_init();
  struct Case {
    std::string cp437, utf8;
  } cases[] = {
      {"plain", "plain"},
      {"\x81" "ber \x9c" "5", "\xC3\xBC" "ber \xC2\xA3" "5"},  // u-umlaut, pound sign
      {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},  // box drawing
      {"a\r\nb", "a\r\nb"},
  };
  // Each direction must give the other side exactly: 0x81 and 0x9C become two-byte UTF-8, each
  // box-drawing byte becomes three bytes, and CR LF passes through unchanged.
  for (const Case &c : cases) {
    EXPECT_EQ(os_utf8_of_cp437(reinterpret_cast<const uint8_t *>(c.cp437.data()), c.cp437.size()), c.utf8);
    EXPECT_EQ(os_cp437_of_utf8(c.utf8.data(), c.utf8.size()), c.cp437);
  }
  EXPECT_EQ(os_cp437_of_utf8("\xE2\x82\xAC x", 5), "? x");  // the euro sign has no code
  EXPECT_EQ(os_cp437_of_utf8("ab\0cd", 5), "ab");           // the text ends at its NUL
  EXPECT_EQ(os_cp437_of_utf8("\xC3", 1), "?");              // a broken sequence
}

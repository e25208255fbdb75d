// File-system commands: DOS wildcards on long names, KILL, NAME ... AS, the folder
// commands, the existence tests and the FILES listing, each in a fresh folder.
#include "errors/errors.h"
#include "files/files.h"
#include "fixture.h"
#include "print_test_support.h"
#include "strings/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Passes byte pointers with explicit lengths, so neither pattern nor name needs a terminator, and
// the empty cases pass a length of 0.
bool matches(const std::string &pattern, const std::string &name) {
  return file_wildcard_match(reinterpret_cast<const uint8_t *>(pattern.data()), int32_t(pattern.size()),
                             reinterpret_cast<const uint8_t *>(name.data()), int32_t(name.size()));
}

// Wraps the bytes in a runtime string; an empty std::string gives a string of length 0, which
// several error cases use.
RtString *text(const std::string &s) { return rtstr_from_bytes(s.data(), int32_t(s.size())); }

// A scratch folder as the current folder, holding
//   a.txt  b.txt  c.dat  ro.txt (read-only)  sub/  sub/x.txt  empty/
class FileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    rt_test_init();
    // Clears any error left by an earlier test, since every command does nothing while one is
    // pending.
    pending_error.store(0);
    char pattern[] = "/tmp/fs_commands_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    // The commands are given relative names, so the scratch folder must be the current folder
    // before any of them runs.
    ASSERT_EQ(chdir(root.c_str()), 0);
    // "sub/x.txt" also creates sub, because write makes missing parent folders first.
    for (const char *name : {"a.txt", "b.txt", "c.dat", "ro.txt", "sub/x.txt"}) write(name, "data");
    // Dropping every write bit makes ro.txt the file that KILL and the other commands must refuse.
    ASSERT_EQ(chmod("ro.txt", 0444), 0);
    fs::create_directory("empty");
  }
  void TearDown() override {
    // Leaves the scratch folder before removing it, so the process never sits in a deleted folder;
    // the looped tests call TearDown then SetUp to get a fresh tree for each case.
    ASSERT_EQ(chdir("/"), 0);
    fs::remove_all(root);
  }
  static void write(const std::string &name, const std::string &content) {
    fs::path path(name);
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(name, std::ios::binary) << content;
  }
  // Every entry below the scratch folder, sorted, folders marked with "/".
  std::string tree() {
    // Collects paths relative to root, so the result does not depend on the temporary folder's
    // name.
    std::vector<std::string> names;
    for (const auto &e : fs::recursive_directory_iterator(root))
      names.push_back(fs::relative(e.path(), root).string() + (e.is_directory() ? "/" : ""));
    std::sort(names.begin(), names.end());
    std::string all;
    // Each name is followed by a space, which is why FULL_TREE and every expected tree end with
    // one.
    for (const std::string &n : names) all += n + " ";
    return all;
  }
  std::string root;
};

// The tree SetUp builds, expected after every case that must leave the folder untouched.
const std::string FULL_TREE = "a.txt b.txt c.dat empty/ ro.txt sub/ sub/x.txt ";

}  // namespace

TEST(Wildcards, DosPatternsOnLongNames) {
  struct Case {
    const char *pattern, *name;
    bool match;
  } cases[] = {
      {"*", "README.TXT", true},         {"*", ".profile", true},
      {"*.*", "README", true},           {"*.*", "a.b.c", true},
      {"*.TXT", "readme.txt", true},     {"*.txt", "a.b.txt", true},
      {"*.txt", "a.txt.bak", false},     {"*.txt", "txt", false},
      {"*.", "README", true},            {"*.", "README.TXT", false},
      {"DATA.*", "DATA", true},          {"DATA.*", "data.bin", true},
      {"DATA.*", "DATABIN", false},      {"FILE?.TXT", "FILE1.TXT", true},
      {"FILE?.TXT", "FILE.TXT", true},   {"FILE?.TXT", "FILE12.TXT", false},
      {"A??", "A", true},                {"A??", "abc", true},
      {"A??", "ABCD", false},            {"a?c", "a.c", false},
      {"rep*2024*.csv", "Report-2024-final.CSV", true},
      {"rep*2024*.csv", "Report-2023.csv", false},
      {"readme.txt", "README.TXT", true}, {"readme.txt", "readme.txt2", false},
      {"", "", true},                    {"", "a", false},
  };
  for (const Case &c : cases) EXPECT_EQ(matches(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
  // Windows refuses a component of 256 characters or more: such a pattern matches nothing.
  EXPECT_TRUE(matches(std::string(255, '*'), "x"));
  // One star more than the 255 accepted above reaches the limit, so even a pattern that would
  // match anything now fails.
  EXPECT_FALSE(matches(std::string(256, '*'), "x"));
}

TEST_F(FileSystem, KillDeletesOnlyWhatThePatternMatches) {
  struct Case {
    const char *pattern;
    uint32_t error;
    const char *left;  // the tree afterwards
  } cases[] = {
      {"A.TXT", 0, "b.txt c.dat empty/ ro.txt sub/ sub/x.txt "},
      {"*.dat", 0, "a.txt b.txt empty/ ro.txt sub/ sub/x.txt "},
      {"SUB\\*.TXT", 0, "a.txt b.txt c.dat empty/ ro.txt sub/ "},
      {"sub/*", 0, "a.txt b.txt c.dat empty/ ro.txt sub/ "},
      {"su*", 53, FULL_TREE.c_str()},  // only a folder matches
      {"*MPTY", 53, FULL_TREE.c_str()},
      {"sub", 53, FULL_TREE.c_str()},
      {"ro.txt", 55, FULL_TREE.c_str()},  // read-only, as Windows refuses it
      {"*.txt", 55, "c.dat empty/ ro.txt sub/ sub/x.txt "},  // a and b went first
      {"missing.txt", 53, FULL_TREE.c_str()},
      {"*.xyz", 53, FULL_TREE.c_str()},
      {"nofolder\\*.txt", 53, FULL_TREE.c_str()},
      {"", 53, FULL_TREE.c_str()},
  };
  for (const Case &c : cases) {
    // Rebuilds the scratch tree before each case, so one case's deletions cannot change what the
    // next one sees.
    TearDown();
    SetUp();
    // KILL deletes files only, so a pattern that hits nothing but folders raises 53 as a missing
    // file does; it works inside one folder, so *.txt leaves sub/x.txt. On ro.txt it raises 55
    // after deleting the earlier matches, which is why a.txt and b.txt are gone in that case.
    file_kill(text(c.pattern));
    // take_error both returns and clears the pending error, so the next case starts with none.
    EXPECT_EQ(take_error(), c.error) << c.pattern;
    EXPECT_EQ(tree(), c.left) << c.pattern;
  }
}

TEST_F(FileSystem, NameNeverReplacesAnExistingEntry) {
  struct Case {
    const char *from, *to;
    uint32_t error;
    const char *left;
  } cases[] = {
      {"A.TXT", "new.txt", 0, "b.txt c.dat empty/ new.txt ro.txt sub/ sub/x.txt "},
      {"a.txt", "SUB\\moved.txt", 0, "b.txt c.dat empty/ ro.txt sub/ sub/moved.txt sub/x.txt "},
      {"a.txt", "A.TXT", 0, "A.TXT b.txt c.dat empty/ ro.txt sub/ sub/x.txt "},  // case only
      {"EMPTY", "gone", 0, "a.txt b.txt c.dat gone/ ro.txt sub/ sub/x.txt "},
      {"missing.txt", "x.txt", 53, FULL_TREE.c_str()},
      {"a.txt", "b.txt", 75, FULL_TREE.c_str()},
      {"a.txt", "B.TXT", 75, FULL_TREE.c_str()},
      {"a.txt", "sub", 75, FULL_TREE.c_str()},
      {"a.txt", "nofolder/x.txt", 53, FULL_TREE.c_str()},
      {"sub", "sub/inner", 64, FULL_TREE.c_str()},  // a folder into itself
  };
  for (const Case &c : cases) {
    TearDown();
    SetUp();
    // The target is found whatever its case, so B.TXT collides with b.txt and raises 75, while
    // renaming a.txt to A.TXT is allowed because both name the same entry. A missing source or
    // target folder gives 53, and moving a folder into itself gives 64.
    file_name_as(text(c.from), text(c.to));
    EXPECT_EQ(take_error(), c.error) << c.from << " AS " << c.to;
    EXPECT_EQ(tree(), c.left) << c.from << " AS " << c.to;
  }
}

TEST_F(FileSystem, FolderCommandsAndTheirErrors) {
  struct Case {
    // A function pointer lets one loop drive MKDIR, RMDIR and CHDIR through the same checks.
    void (*command)(RtString *);
    const char *path;
    uint32_t error;
    const char *left;
  } cases[] = {
      {file_mkdir, "new", 0, "a.txt b.txt c.dat empty/ new/ ro.txt sub/ sub/x.txt "},
      {file_mkdir, "SUB\\deeper", 0, "a.txt b.txt c.dat empty/ ro.txt sub/ sub/deeper/ sub/x.txt "},
      {file_mkdir, "sub", 75, FULL_TREE.c_str()},
      {file_mkdir, "SUB", 75, FULL_TREE.c_str()},
      {file_mkdir, "a.txt", 75, FULL_TREE.c_str()},
      {file_mkdir, "no\\deeper", 76, FULL_TREE.c_str()},
      {file_mkdir, "", 76, FULL_TREE.c_str()},
      {file_rmdir, "EMPTY", 0, "a.txt b.txt c.dat ro.txt sub/ sub/x.txt "},
      {file_rmdir, "sub", 75, FULL_TREE.c_str()},
      {file_rmdir, "missing", 76, FULL_TREE.c_str()},
      {file_rmdir, "a.txt", 76, FULL_TREE.c_str()},
      {file_chdir, "missing", 76, FULL_TREE.c_str()},
      {file_chdir, "a.txt", 76, FULL_TREE.c_str()},
      {file_chdir, "", 76, FULL_TREE.c_str()},
  };
  for (const Case &c : cases) {
    TearDown();
    SetUp();
    // An existing entry, a non-empty folder or a name already used by a file gives 75; a path that
    // cannot be reached, a file where a folder is expected, or an empty name gives 76.
    c.command(text(c.path));
    EXPECT_EQ(take_error(), c.error) << c.path;
    EXPECT_EQ(tree(), c.left) << c.path;
  }
  // The loop's last SetUp leaves the current folder at root, and SUB is found as sub whatever its
  // case.
  file_chdir(text("SUB"));
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(fs::current_path(), fs::path(root) / "sub");
  file_chdir(text(".."));
  EXPECT_EQ(fs::current_path(), fs::path(root));
}

TEST_F(FileSystem, ExistenceTestsTellFilesFromFolders) {
  struct Case {
    const char *path;
    int32_t file, folder;
  } cases[] = {
      {"a.txt", -1, 0},  {"A.TXT", -1, 0},   {"SUB\\X.TXT", -1, 0}, {"sub", 0, -1},
      {"SUB/", 0, -1},   {"missing", 0, 0}, {"sub\\missing", 0, 0}, {"", 0, 0},
  };
  for (const Case &c : cases) {
    // Both tests answer -1 for true and 0 for false; a file is never a folder nor the reverse, and
    // a trailing separator still finds the folder.
    EXPECT_EQ(file_exists(text(c.path)), c.file) << c.path;
    EXPECT_EQ(file_dir_exists(text(c.path)), c.folder) << c.path;
  }
  // Neither test raises an error, even for an empty or missing name.
  EXPECT_EQ(take_error(), 0u);
}

TEST(FilesListing, EntriesLineUpTheirExtensions) {
  struct Case {
    const char *name;
    bool folder;
    std::string shown;
  } cases[] = {
      {"README.TXT", false, "README  .TXT      "},
      {"readme.txt", false, "README  .TXT      "},
      {"sub", true, "SUB         <DIR> "},
      {"makefile", false, "MAKEFILE" + blanks(10)},
      {"a.b", false, "A" + blanks(7) + ".B" + blanks(8)},
      {".profile", false, ".PROFILE" + blanks(10)},
      {"x.html", false, "X.HTML" + blanks(12)},  // not 8.3: padded as it is
      {"longer-name.text", false, "LONGER-NAME.TEXT" + blanks(6)},
  };
  for (const Case &c : cases) {
    char out[FILE_PATTERN_MAX + 13];
    // Names are upper-cased; a name that fits 8.3 is split into an 8-column part and a 10-column
    // ".EXT" part, 18 columns in all, and a folder shows its name in 12 columns followed by "<DIR>
    // ". Names that do not fit are shown whole and padded: X.HTML to 18 columns, LONGER-NAME.TEXT
    // with 6 blanks to 22.
    file_listing_entry(c.name, c.folder, out);
    EXPECT_EQ(std::string(out), c.shown) << c.name;
  }
}

TEST_F(FileSystem, FilesPrintsFolderEntriesAndFreeSpace) {
  write("README.TXT", "x");
  write("averyverylongname.text", "x");
  std::string folder = root;
  // The folder line shows the current folder upper-cased, so the expected text is root
  // upper-cased.
  std::transform(folder.begin(), folder.end(), folder.begin(), ::toupper);
  file_files(nullptr, false);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(screen_row(1), padded(folder));
  // Entries of 18 columns, the long name 28: one that does not fit starts a new line.
  EXPECT_EQ(screen_row(2), padded("A       .TXT      AVERYVERYLONGNAME.TEXT      B       .TXT      "));
  // Row 2 holds 18 + 28 + 18 = 64 columns, and C.DAT's 18 would reach 82 and does not fit, so it
  // starts this row; here 4 x 18 = 72 columns leave no room for SUB's 18.
  EXPECT_EQ(screen_row(3), padded("C       .DAT      EMPTY       <DIR> README  .TXT      RO      .TXT      "));
  EXPECT_EQ(screen_row(4), padded("SUB         <DIR> "));
  std::string last = screen_row(5);
  // The free-space number depends on the disk, so only the line's leading blank and its " Bytes
  // free" ending are checked.
  EXPECT_EQ(last.substr(0, 1), " ");
  EXPECT_NE(last.find(" Bytes free"), std::string::npos) << last;

  scr_cls(0, 0, 0);
  // A trailing separator lists the contents of that folder.
  file_files(text("sub\\"), true);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(screen_row(2), padded("X       .TXT      "));

  scr_cls(0, 0, 0);
  // No match raises 53, yet the folder line has already been printed.
  file_files(text("*.none"), true);
  EXPECT_EQ(take_error(), 53u);
  EXPECT_EQ(screen_row(1), padded(folder));  // the folder line comes before the search
}

TEST_F(FileSystem, NothingHappensWhileAnErrorIsPending) {
  // Error 5 is pending, so each command below must do nothing: the tree stays whole, file_exists
  // answers 0 although a.txt exists, and the pending error is still 5 rather than being replaced.
  pending_error.store(5);
  file_kill(text("*"));
  file_name_as(text("a.txt"), text("z.txt"));
  file_mkdir(text("new"));
  file_rmdir(text("empty"));
  EXPECT_EQ(file_exists(text("a.txt")), 0);
  EXPECT_EQ(take_error(), 5u);
  EXPECT_EQ(tree(), FULL_TREE);
}

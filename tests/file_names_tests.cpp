// File names: either separator, and existing names found whatever their case.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/file_names.h"

// Measures the text with strlen, so the length passed leaves out the terminator; the returned
// buffer belongs to the caller, and each user here frees it.
static char *name_of(const char *text) {
  return plat_file_name(reinterpret_cast<const uint8_t *>(text), int32_t(strlen(text)));
}

TEST(FileNames, BackslashBecomesSlashAndBadNamesAreRefused) {
  char *path = name_of("DATA\\SUB/X.TXT");
  ASSERT_NE(path, nullptr);
  EXPECT_STREQ(path, "DATA/SUB/X.TXT");
  free(path);
  // Three bytes with a NUL in the middle are refused with nullptr, and so is a name of zero length
  // on the next line.
  EXPECT_EQ(plat_file_name(reinterpret_cast<const uint8_t *>("a\0b"), 3), nullptr);
  EXPECT_EQ(plat_file_name(reinterpret_cast<const uint8_t *>(""), 0), nullptr);
}

class FileNamesFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the X's in place, so the pattern must be a writable array rather than a
    // string literal.
    char pattern[] = "/tmp/file_names_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    ASSERT_EQ(mkdir((root + "/Data").c_str(), 0700), 0);
    touch(root + "/Data/scores.txt");
    touch(root + "/Data/Twin.txt");
    // Twin.txt and TWIN.txt differ only in case, so a case-blind lookup of twin.txt finds two
    // candidates and must refuse to choose.
    touch(root + "/Data/TWIN.txt");
  }
  void TearDown() override {
    std::string command = "rm -rf " + root;
    ASSERT_EQ(system(command.c_str()), 0);
  }
  static void touch(const std::string &path) {
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
  }
  // The lookup's result for a name under root, or "" when nothing matched.
  std::string resolve(const char *name) {
    char *path = name_of((root + name).c_str());
    // The lookup receives the pointer's address and may swap the buffer, so path is read and freed
    // only after it returns; cutting root.size() bytes keeps results independent of the temporary
    // folder's name.
    bool found = plat_match_existing(&path);
    std::string result = found ? std::string(path).substr(root.size()) : "";
    free(path);
    return result;
  }
  std::string root;
};

TEST_F(FileNamesFolder, CaseInsensitiveMatchOfEveryComponent) {
  struct Case {
    const char *given, *found;
  } cases[] = {
      {"/Data/scores.txt", "/Data/scores.txt"},  // exact
      {"\\DATA\\SCORES.TXT", "/Data/scores.txt"},
      {"/data/Scores.Txt", "/Data/scores.txt"},
      {"/DATA/MISSING.TXT", ""},
      {"/Data/twin.txt", ""},  // two candidates: no guess
      {"/Data/TWIN.txt", "/Data/TWIN.txt"},
  };
  for (const Case &c : cases) EXPECT_EQ(resolve(c.given), c.found) << c.given;
}

// The hash table, the string utilities and the memory report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvx_test.h"
#include "support/hash.h"
#include "support/memreport.h"
#include "support/strutil.h"

using kvx_test::literal;

namespace {

// A requested minimum is rounded up to a power of two, with 2 as the floor, so 3 gives 4 and 300
// gives 512. The power of two is what makes size - 1 usable as a bit mask: 512 gives 511, nine one
// bits.
TEST(HashTable, Sizes) {
  struct {
    int min, size;
  } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 4}, {300, 512}, {4096, 4096}};
  for (auto& c : cases) {
    hashtable ht;
    EXPECT_EQ(hashtable_init(&ht, c.min), 0);
    EXPECT_EQ(ht.size, c.size) << c.min;
    EXPECT_EQ(ht.and_mask, c.size - 1);
    EXPECT_EQ(ht.nitems, 0);
    hashtable_free(&ht);
    EXPECT_EQ(ht.size, 0);
  }
  // 4096 still works above, while one more ends the process with code 1. The statement runs in a
  // child process, and gtest matches its stderr alone.
  EXPECT_EXIT(
      {
        kvx_test::stdout_to_stderr();
        hashtable ht;
        hashtable_init(&ht, 4097);
      },
      ::testing::ExitedWithCode(1), literal("\nError: Hashtable has size of 0\n"));
}

TEST(HashTable, Hash) {
  // Each character is shifted left by its position and XORed in: 97 ^ 196 = 165.
  EXPECT_EQ(hashtable_hash("ab"), 97 ^ (98 << 1));
  EXPECT_EQ(hashtable_hash(""), 0);
  // A byte from 0x80 up counts as negative: all its high bits are set.
  EXPECT_EQ(hashtable_hash("\xff"), -1);
  EXPECT_EQ(static_cast<uint32_t>(hashtable_hash("a\xff")), 97u ^ 0xfffffffeu);
  // Positions 32..255 add nothing; from 256 the positions start again.
  std::string s(40, 'a');
  std::string t = s.substr(0, 32) + std::string(8, 'z');
  EXPECT_EQ(hashtable_hash(s.c_str()), hashtable_hash(t.c_str()));
  std::string u(257, 'a');
  // Index 256 shifts by 0 again, so the 'b' enters unshifted on top of the hash of the first 256
  // characters.
  u[256] = 'b';
  std::string v(256, 'a');
  EXPECT_EQ(hashtable_hash(u.c_str()), hashtable_hash(v.c_str()) ^ 'b');
}

TEST(HashTable, InsertAndSearchIgnoreCase) {
  hashtable ht;
  hashtable_init(&ht, 8);
  // Keys are writable arrays because insert and search both lower-case the caller's text; a string
  // literal would not do.
  char k1[] = "Door01.BBM", k2[] = "door01.bbm", k3[] = "wall";
  hashtable_insert(&ht, k1, 5);
  EXPECT_STREQ(k1, "door01.bbm");  // lower-cased in place
  hashtable_insert(&ht, k2, 9);    // equal key: the first value stays
  // A stored 0 must stay distinct from the -1 that search returns for a missing key.
  hashtable_insert(&ht, k3, 0);
  EXPECT_EQ(ht.nitems, 2);
  char q1[] = "DOOR01.BBM", q2[] = "none", q3[] = "WALL";
  EXPECT_EQ(hashtable_search(&ht, q1), 5);
  EXPECT_STREQ(q1, "door01.bbm");
  EXPECT_EQ(hashtable_search(&ht, q2), -1);
  EXPECT_EQ(hashtable_search(&ht, q3), 0);
  hashtable_free(&ht);
}

TEST(HashTable, FullTable) {
  hashtable ht;
  hashtable_init(&ht, 2);
  char a[] = "a", b[] = "b", c[] = "c", d[] = "d";
  hashtable_insert(&ht, a, 1);
  // Both slots are now taken, so a search for a missing key meets no empty slot to stop at and has
  // to end by itself.
  hashtable_insert(&ht, b, 2);
  EXPECT_EQ(hashtable_search(&ht, c), -1);  // every slot probed
  EXPECT_EQ(hashtable_search(&ht, b), 2);
  EXPECT_EXIT(
      {
        kvx_test::stdout_to_stderr();
        hashtable_insert(&ht, d, 3);
      },
      ::testing::ExitedWithCode(1), literal("\nError: Out of hash slots\n\n"));
  hashtable_free(&ht);
}

TEST(Strings, SplitFirstWord) {
  struct {
    const char* in;
    char sep;
    const char* word;
    const char* rest;
  } cases[] = {
      {"-hogdir two words", ' ', "-hogdir", "two words"},
      {"-nosound", ' ', "-nosound", ""},
      {" lead", ' ', "", "lead"},
      {"a,b,c", ',', "a", "b,c"},
      {"", ' ', "", ""},
  };
  for (auto& c : cases) {
    // The split edits its input, so each case works on its own copy.
    std::string s = c.in;
    char* word = str_split_first_word(s.data(), c.sep);
    ASSERT_NE(word, nullptr);
    EXPECT_STREQ(word, c.word) << c.in;
    // Compared through c_str() because the std::string keeps its old length while the terminator
    // inside it has moved.
    EXPECT_STREQ(s.c_str(), c.rest) << c.in;
    std::free(word);
  }
}

// The directory keeps its last separator, either slash counts as one, and the extension starts at
// the first dot of the file name, so "file.tar.gz" gives "tar.gz".
TEST(Strings, SplitPath) {
  struct {
    const char* path;
    const char *drive, *dir, *name, *ext;
  } cases[] = {
      {"D:\\dir\\sub\\file.ext", "D", "\\dir\\sub\\", "file", "ext"},
      {"D:\\dir\\file.tar.gz", "D", "\\dir\\", "file", "tar.gz"},
      {"demos/run/x.dem", "", "demos/run/", "x", "dem"},
      {"a\\b/c.d", "", "a\\b/", "c", "d"},
      {"noext", "", "", "noext", ""},
      {"dir\\noext", "", "dir\\", "noext", ""},
      {".hidden", "", "", "", "hidden"},
      {"", "", "", "", ""},
  };
  for (auto& c : cases) {
    char drive[8], dir[64], name[64], ext[64];
    split_path(c.path, drive, sizeof drive, dir, sizeof dir, name, sizeof name, ext, sizeof ext);
    EXPECT_STREQ(drive, c.drive) << c.path;
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
    EXPECT_STREQ(ext, c.ext) << c.path;
  }
  // Outputs may be left out, and each is cut to its size.
  char name[4], ext[3];
  // Sizes include the terminator: 4 bytes hold three characters, 3 bytes hold two.
  split_path("C:\\long\\filename.extension", nullptr, 0, nullptr, 0, name, sizeof name, ext,
             sizeof ext);
  EXPECT_STREQ(name, "fil");
  EXPECT_STREQ(ext, "ex");
}

TEST(Strings, WideConversions) {
  const WCHAR wide[] = u"Caf\u00e9 \u20ac5";
  // The literal is split before the 5 because a hex escape takes as many digits as follow; "\x805"
  // would be one escape.
  EXPECT_STREQ(str_wide_to_narrow_static(wide),
               "Caf\xe9 \x80"
               "5");
  // Not in the code page: the default character.
  EXPECT_STREQ(str_wide_to_narrow_static(u"\u4e2d!"), "?!");
  EXPECT_STREQ(str_wide_to_narrow_static(nullptr), "");
  // Text that is too long yields an empty string here, not a cut one.
  std::u16string too_long(300, u'x');
  EXPECT_STREQ(str_wide_to_narrow_static(too_long.c_str()), "");
  WCHAR* w = str_ansi_to_wide_alloc(
      "Caf\xe9 \x80"
      "5");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(std::u16string(w), std::u16string(wide));
  char* n = str_wide_to_ansi_alloc(w);
  ASSERT_NE(n, nullptr);
  EXPECT_STREQ(n,
               "Caf\xe9 \x80"
               "5");
  std::free(w);
  std::free(n);
  // The allocating conversions pass null through, whereas the static one turns null into an empty
  // string.
  EXPECT_EQ(str_ansi_to_wide_alloc(nullptr), nullptr);
  EXPECT_EQ(str_wide_to_ansi_alloc(nullptr), nullptr);
}

TEST(Strings, CompareAndCopy) {
  EXPECT_EQ(str_icmp("Hog", "hOG"), 0);
  // Order also ignores case: as raw bytes 'a' (97) would come after 'B' (66).
  EXPECT_LT(str_icmp("a", "B"), 0);
  EXPECT_GT(str_icmp("abc", "ab"), 0);
  // The first eight characters, "-Automap", match; the texts differ from the ninth on.
  EXPECT_EQ(str_nicmp("-Automap800", "-AUTOMAPx", 8), 0);
  char buf[4];
  EXPECT_EQ(str_copy(buf, sizeof buf, "abc"), 1);
  // Four characters and a terminator need five bytes, so the result is 0 and the buffer still ends
  // in a terminator.
  EXPECT_EQ(str_copy(buf, sizeof buf, "abcd"), 0);
  EXPECT_STREQ(buf, "abc");
}

TEST(MemReport, SilentWithItsCounters) {
  // The anchored pattern proves that nothing else reaches stderr, even during exit.
  EXPECT_EXIT(
      {
        mem_init();
        EXPECT_EQ(Mem_report.lowest, 0xfffffffu);
        std::fputs("[end]", stderr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^\\[end\\]$");
  EXPECT_EXIT(
      {
        mem_init();
        Mem_report.bytes_not_freed = 12;
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      literal("\nMEM_LEAKAGE: 12 bytes of memory have not been freed.\n"));
}

}  // namespace

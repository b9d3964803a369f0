// The kit's main hog and option file, read back through the game's file
// layer and argument table.
#include <gtest/gtest.h>

#include <string>

#include "platform/standins/wince.h"
#include "support/args.h"
#include "support/cfile.h"

namespace {

TEST(DataKitHog, MainHogReadsBack) {
  wince_set_device_root(KVX_DATA_DIR);
  cfile_set_hog_dir(KVX_DATA_DIR);
  ASSERT_EQ(cfile_init_main_hog("karvane2.hog"), 1);
  EXPECT_GE(Main_hog.count, 2);
  EXPECT_EQ(cfile_exist("\x01"
                        "KVXCHECK.BIN"),
            2);
  cfile* f = cfile_open("kvxcheck.bin", "rb");
  ASSERT_NE(f, nullptr);
  // The reads follow one another through the file, so their order and widths must match how the
  // record was written; one wrong width shifts every later value.
  EXPECT_EQ(cfile_read_int(f), -123456789);
  EXPECT_EQ(cfile_read_short(f), -2);
  EXPECT_EQ(cfile_read_byte(f), -128);
  // Fixed-point with 16 fraction bits: 0x18000 is 1.5, and the vector below holds 1.0, -2.0 and
  // 0.5.
  EXPECT_EQ(cfile_read_fix(f), 0x18000);
  EXPECT_EQ(cfile_read_fixang(f), 0x4000);
  vector v;
  cfile_read_vector(&v, f);
  EXPECT_EQ(v.x, 0x10000);
  EXPECT_EQ(v.y, -0x20000);
  EXPECT_EQ(v.z, 0x8000);
  char s[8];
  cfile_read_string(s, sizeof s, f);
  EXPECT_STREQ(s, "kvx");
  EXPECT_EQ(cfile_eof(f), 1);
  cfile_close(f);
  f = cfile_open("KvxDemo.txt", "rb");
  ASSERT_NE(f, nullptr);
  char line[80];
  ASSERT_NE(cfile_gets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "kvx demo data set\n");
  cfile_close(f);
  wince_set_device_root(nullptr);
}

TEST(DataKitHog, OptionFileAddsItsOptions) {
  wince_set_device_root(KVX_DATA_DIR);
  // The hog directory is a global that another test may have set, so it is emptied here.
  Cfile_hog_dir[0] = 0;
  char prog[] = "kvx";
  char* argv[] = {prog};
  args_init(1, argv);
  // The program name takes index 0, so the option file's first option lands at index 1.
  EXPECT_EQ(args_find("-verbose"), 1);
  args_free();
  wince_set_device_root(nullptr);
}

}  // namespace

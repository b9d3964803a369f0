#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

TEST(DataKit, WritesItsOutputFolder) {
  EXPECT_TRUE(std::filesystem::is_directory(KVX_DATA_DIR));
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  ASSERT_NE(driver, nullptr);
  EXPECT_STREQ(driver, "dummy");
}

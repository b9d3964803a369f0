/*
 * Checks that the folder compiled in as KVX_DATA_DIR exists.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

TEST(DataKit, WritesItsOutputFolder) { EXPECT_TRUE(std::filesystem::is_directory(KVX_DATA_DIR)); }

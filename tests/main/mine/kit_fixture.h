// The kit's data set as the data directory, its main hog open and the asset
// store started: for the tests that read the kit's levels.
#pragma once
#include <gtest/gtest.h>

#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "support/args.h"
#include "support/cfile.h"

namespace kitfix {

inline const char* const Kit_levels[] = {"k2kit-1.rl2", "k2kit-2.rl2", "k2kit-3.rl2",
                                         "k2kit-s.rl2"};

// For SetUpTestSuite; pair with piggy_shutdown in TearDownTestSuite.
inline void start_asset_store() {
  cfile_set_hog_dir(KVX_DATA_DIR);
  char prog[] = "kvx";
  char* argv[] = {prog};
  args_init(1, argv);
  ASSERT_EQ(cfile_init_main_hog("karvane2.hog"), 1);
  polymodel_table_init();
  ASSERT_EQ(piggy_startup(), 1);
}

}  // namespace kitfix

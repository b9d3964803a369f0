// The snapshot tool on the kit's data set: every model of the game data and
// both exit-tunnel files draw in every view, every overlay texture merges in
// every orientation, and the pictures are well-formed PPM files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "platform/digi.h"
#include "support/args.h"
#include "support/cfile.h"

namespace {

struct Output {
  int status = -1;
  std::vector<std::string> lines;
};

Output run(const std::string& command) {
  Output r;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) {
    std::string line = buf;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    r.lines.push_back(line);
  }
  r.status = pclose(p);
  return r;
}

// The number of models and overlay textures of the kit's game data, read
// through the game's own readers in this process.
struct Counts {
  int models = 0;
  int textures = 0;
};
Counts kit_counts() {
  cfile_set_hog_dir(KVX_DATA_DIR);
  char name[] = "kvx";
  char* argv[] = {name};
  args_init(1, argv);
  Sound_sample_rate = 11025;
  polymodel_table_init();
  Counts c;
  if (piggy_startup() == 1) {
    c.models = Num_polygon_models;
    c.textures = NumTextures;
  }
  piggy_shutdown();
  polymodel_free_all();
  return c;
}

class Snapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kvx_snapshot_XXXXXX";
    const char* d = mkdtemp(tmpl);
    ASSERT_NE(d, nullptr);
    out_ = d;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(out_, ec);
  }
  std::string out_;
};

TEST_F(Snapshot, DrawsEveryModelAndMergedTextureOfTheKit) {
  const Counts counts = kit_counts();
  ASSERT_GT(counts.models, 0);
  const std::string tool = std::string(KVX_BINARY_DIR) + "/tools/kvx-snapshot";
  // The tool makes its output folder.
  const std::string picture_dir = out_ + "/new/pictures";
  const Output r = run("'" + tool + "' '" KVX_DATA_DIR "' '" + picture_dir + "' 2>&1");
  ASSERT_EQ(r.status, 0) << (r.lines.empty() ? "" : r.lines.back());

  std::map<int, std::string> models;  // number -> name
  int merged = 0;
  for (const std::string& line : r.lines) {
    SCOPED_TRACE(line);
    std::istringstream in(line);
    std::string kind, name, word;
    int n = -1;
    in >> kind >> n >> name;
    if (kind == "model") {
      int textures = -1;
      double radius = 0;
      in >> word >> textures >> word >> radius >> word;
      EXPECT_GT(radius, 0);
      models[n] = name;
    } else if (kind == "merged") {
      in >> word >> word >> word >> word;
      merged++;
    } else {
      ADD_FAILURE() << "unexpected line";
      continue;
    }
    ASSERT_EQ(word, "pixels");
    for (int v = 0; v < 4; v++) {
      int pixels = -1;
      in >> pixels;
      EXPECT_GT(pixels, 0) << "view " << v;
    }
    EXPECT_TRUE(in) << "cut short";
  }
  // The game data's models, then the exit tunnel and its destroyed form.
  ASSERT_EQ(static_cast<int>(models.size()), counts.models + 2);
  EXPECT_EQ(models.begin()->first, 0);
  EXPECT_EQ(models.rbegin()->first, counts.models + 1);
  EXPECT_EQ(models[counts.models], "exit01.tof");
  EXPECT_EQ(models[counts.models + 1], "exit01d.tof");
  EXPECT_GT(merged, 0);
  EXPECT_LT(merged, counts.textures);

  // Every picture is a PPM of its size, as ImageMagick reads it.
  if (std::system("command -v identify >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ImageMagick is not installed";
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(picture_dir)) {
    const std::string file = entry.path().filename().string();
    SCOPED_TRACE(file);
    const Output id = run("identify -format '%m %w %h' '" + entry.path().string() + "'");
    ASSERT_EQ(id.status, 0);
    ASSERT_EQ(id.lines.size(), 1u);
    if (file.rfind("model", 0) == 0)
      EXPECT_EQ(id.lines[0], "PPM 320 200");
    else
      EXPECT_EQ(id.lines[0], "PPM 268 64");
    pictures++;
  }
  EXPECT_EQ(pictures, static_cast<int>(models.size()) + merged);
}

TEST_F(Snapshot, RefusesAWrongCommandLineAndAMissingDataSet) {
  const std::string tool = std::string(KVX_BINARY_DIR) + "/tools/kvx-snapshot";
  EXPECT_EQ(WEXITSTATUS(run("'" + tool + "' 2>&1").status), 2);
  const Output r = run("'" + tool + "' '" + out_ + "/none' '" + out_ + "' 2>&1");
  EXPECT_EQ(WEXITSTATUS(r.status), 1);
  // An output folder that cannot be made is named with the reason.
  std::FILE* f = std::fopen((out_ + "/file").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  const Output blocked = run("'" + tool + "' '" KVX_DATA_DIR "' '" + out_ + "/file/pictures' 2>&1");
  EXPECT_EQ(WEXITSTATUS(blocked.status), 1);
  ASSERT_EQ(blocked.lines.size(), 1u);
  EXPECT_EQ(blocked.lines[0].rfind(
                "kvx-snapshot: cannot make the folder " + out_ + "/file/pictures: ", 0),
            0u)
      << blocked.lines[0];
}

}  // namespace

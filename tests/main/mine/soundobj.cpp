// Positional sound: volume and pan along a corridor, the life of sound
// objects, and one looping sound heard through SDL's disk audio driver.
#include "main/mine/soundobj.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "kvx_test.h"
#include "main/game/config.h"
#include "main/game/hooks.h"
#include "main/mine/gameseg.h"
#include "main/mine/wall.h"
#include "mine_builder.h"
#include "object_fixture.h"
#include "platform/digi.h"

namespace {

using objfix::centre_of;

// The T-junction: a corridor 0..4 along -z, a branch 5..7 off segment 2's
// +x side. The listener (the ship) faces -z with +x on its right.
class SoundObjects : public objfix::ObjectTableTest {
 protected:
  std::vector<uint8_t> sample = std::vector<uint8_t>(4000);
  void SetUp() override {
    minebuild::t_junction().install();
    objects_init();
    listen_from(0);
    Config_stereo_reverse = 0;
    Sound_defer_start = 0;
    for (size_t i = 0; i < sample.size(); i++) sample[i] = (i / 20) % 2 ? 200 : 56;
    Piggy_sounds[3].data = sample.data();
    Piggy_sounds[3].length = static_cast<int32_t>(sample.size());
    for (uint8_t& m : Sound_map) m = SOUND_MAP_NONE;
    Sound_map[40] = 3;
    for (sound_object& so : Sound_objects) so.flags = 0;
  }
  void TearDown() override {
    sound_kill_all_objects();
    Sound_initialised = 0;
    sound_stop_all_channels();
    objfix::ObjectTableTest::TearDown();
  }
  static void listen_from(int s) {
    Viewer_object = Local_player_object;
    Local_player_object->pos = centre_of(s);
    object_update_segment(Local_player_object);
    Local_player_object->orient = {{F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, F1_0}};
  }
  static void heard(int s, fix max_distance, fix* volume, fix* pan) {
    const vector p = centre_of(s);
    sound_volume_pan_at(&Viewer_object->orient, &Viewer_object->pos, Viewer_object->segnum, &p, s,
                        F1_0, volume, pan, max_distance);
  }
};

TEST_F(SoundObjects, VolumeFallsWithTheWayAndPanFollowsTheRightSide) {
  struct Case {
    const char* what;
    int listener, source;
    fix max_distance;
    int reverse;
    fix volume, pan;
  };
  const Case cases[] = {
      // The way from 0 to 3 is 60.0; 5/4 of 96.0 is 120.0.
      {"half the range", 0, 3, 96 * F1_0, 0, F1_0 / 2, F1_0 / 2},
      {"a whole range away", 0, 3, 48 * F1_0, 0, 0, 0},
      {"straight to the right", 2, 6, 96 * F1_0, 0, F1_0 - fix_div(40 * F1_0, 120 * F1_0), F1_0},
      {"to the right, stereo reversed", 2, 6, 96 * F1_0, 1, F1_0 - fix_div(40 * F1_0, 120 * F1_0),
       0},
      {"at the listener's own place", 1, 1, 96 * F1_0, 0, F1_0, F1_0 / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    listen_from(c.listener);
    Config_stereo_reverse = c.reverse;
    fix volume, pan;
    heard(c.source, c.max_distance, &volume, &pan);
    EXPECT_NEAR(volume, c.volume, 2);
    EXPECT_NEAR(pan, c.pan, 64);
  }
}

TEST_F(SoundObjects, FarAwayIsSilentWithoutASearchAndNoWayIsSilent) {
  fix volume = -1, pan = -1;
  Connected_segment_distance = -12345;
  heard(4, 64 * F1_0, &volume, &pan);  // 80.0 away, range 80.0
  EXPECT_EQ(volume, 0);
  EXPECT_EQ(pan, 0);
  EXPECT_EQ(Connected_segment_distance, -12345) << "no path was searched";
  // A closed wall on the way: nothing one can see past.
  minebuild::add_door(1, 5, WALL_TYPE_CLOSED);
  heard(3, 200 * F1_0, &volume, &pan);
  EXPECT_EQ(volume, 0);
  // The way around it is too long: a deeper search is not made.
  minebuild::t_junction().install();
  objects_init();
  listen_from(0);
  heard(7, 20 * F1_0, &volume, &pan);
  EXPECT_EQ(volume, 0);
}

TEST_F(SoundObjects, NothingWithoutSound) {
  vector p = centre_of(1);
  EXPECT_EQ(sound_link_to_position(40, 1, 0, &p, 1, F1_0, 100 * F1_0), -1);
  EXPECT_EQ(sound_link_to_object(40, 0, 1, F1_0, 100 * F1_0, -1, -1), -1);
  for (const sound_object& so : Sound_objects) EXPECT_EQ(so.flags, 0);
}

TEST_F(SoundObjects, ALoopingSoundFollowsTheViewerAndItsObject) {
  Sound_initialised = 1;
  listen_from(2);
  vector p = centre_of(4);
  // 40.0 of way, range 80.0.
  const int sig = sound_link_to_position(40, 4, 1, &p, 1, F1_0, 64 * F1_0);
  ASSERT_NE(sig, -1);
  const sound_object& side_sound = Sound_objects[0];
  ASSERT_TRUE(side_sound.flags & SOUND_OBJECT_PLAYING);
  const int ch = side_sound.channel;
  EXPECT_TRUE(Sound_channels[ch].playing);
  EXPECT_TRUE(Sound_channels[ch].looping);
  EXPECT_EQ(Sound_channels[ch].volume, fix_mul(Digital_volume, F1_0 / 2));
  // The viewer goes out of hearing: silent but kept; back: playing again.
  listen_from(7);
  sound_objects_update();
  EXPECT_FALSE(side_sound.flags & SOUND_OBJECT_PLAYING);
  EXPECT_FALSE(Sound_channels[ch].playing);
  EXPECT_TRUE(side_sound.flags & SOUND_OBJECT_USED);
  listen_from(3);
  sound_objects_update();
  EXPECT_TRUE(side_sound.flags & SOUND_OBJECT_PLAYING);
  EXPECT_EQ(side_sound.volume, 3 * F1_0 / 4);
  EXPECT_EQ(Sound_channels[side_sound.channel].volume, fix_mul(Digital_volume, side_sound.volume));

  // An object's sound, its object signed beyond 16 bits: it stays until
  // the object goes.
  Next_object_signature = 70000;
  vector q = centre_of(2);
  const int robot = object_create(OBJECT_TYPE_ROBOT, 0, 2, &q, nullptr, F1_0, 0, 0, 0);
  ASSERT_NE(sound_link_to_object(40, robot, 1, F1_0, 96 * F1_0, -1, -1), -1);
  const sound_object& robot_sound = Sound_objects[1];
  sound_objects_update();
  EXPECT_TRUE(robot_sound.flags & SOUND_OBJECT_USED);
  const int robot_channel = robot_sound.channel;
  EXPECT_TRUE(Sound_channels[robot_channel].playing);
  object_delete(robot);
  sound_objects_update();
  EXPECT_EQ(robot_sound.flags, 0);
  EXPECT_FALSE(Sound_channels[robot_channel].playing);

  // The sixteen slots: the seventeenth is refused.
  int made = 1;
  while (sound_link_to_position(40, 4, 2, &p, 1, F1_0, 96 * F1_0) != -1) made++;
  EXPECT_EQ(made, MAX_SOUND_OBJECTS);
  sound_kill_at_side(4, 2, 40);
  EXPECT_TRUE(Sound_objects[0].flags & SOUND_OBJECT_USED) << "another side's sound stays";
  EXPECT_FALSE(Sound_objects[1].flags & SOUND_OBJECT_USED);
  sound_reset_all();
  for (const sound_object& so : Sound_objects) EXPECT_EQ(so.flags, 0);
  for (const sound_channel& c : Sound_channels) EXPECT_FALSE(c.playing);
}

// A new effects volume reaches a looping sound at once, while nothing about
// the sound's place has changed.
TEST_F(SoundObjects, ANewEffectsVolumeReachesThePlayingLoopsAtOnce) {
  game_hooks_register();
  Sound_initialised = 1;
  sound_set_digital_volume(8 * 4096);
  listen_from(2);
  vector p = centre_of(4);
  ASSERT_NE(sound_link_to_position(40, 4, 1, &p, 1, F1_0, 64 * F1_0), -1);
  const sound_object& hum = Sound_objects[0];
  ASSERT_TRUE(hum.flags & SOUND_OBJECT_PLAYING);
  const int ch = hum.channel;
  EXPECT_EQ(Sound_channels[ch].volume, fix_mul(Digital_volume, hum.volume));
  for (int level : {2, 0, 8}) {
    SCOPED_TRACE(level);
    sound_set_digital_volume(level * 4096);
    EXPECT_EQ(Sound_channels[ch].volume, fix_mul(Digital_volume, hum.volume));
  }
  sound_set_digital_volume(8 * 4096);
}

TEST_F(SoundObjects, DeferredSoundsStartAtTheFirstUpdate) {
  Sound_initialised = 1;
  Sound_defer_start = 1;
  vector p = centre_of(1);
  ASSERT_NE(sound_link_to_position(40, 1, 0, &p, 1, F1_0 / 2, 96 * F1_0), -1);
  ASSERT_NE(sound_link_to_object(40, 0, 1, F1_0, 96 * F1_0, -1, -1), -1);
  Sound_defer_start = 0;
  for (int i = 0; i < 2; i++) {
    EXPECT_TRUE(Sound_objects[i].flags & SOUND_OBJECT_DEFERRED);
    EXPECT_EQ(Sound_objects[i].channel, -1);
  }
  for (const sound_channel& c : Sound_channels) EXPECT_FALSE(c.playing);
  sound_objects_update();
  EXPECT_TRUE(Sound_objects[0].flags & SOUND_OBJECT_PLAYING);
  EXPECT_TRUE(Sound_objects[1].flags & SOUND_OBJECT_PLAYING);
  sound_kill_for_object(0);
  EXPECT_EQ(Sound_objects[1].flags, 0);
  EXPECT_TRUE(Sound_objects[0].flags & SOUND_OBJECT_USED);
}

// The mixer's output through SDL's disk driver: a sound to the listener's
// right at half the range is heard on the right only, at half loudness.
TEST_F(SoundObjects, ASoundToTheRightIsHeardOnTheRightThroughTheDiskDriver) {
  kvx_test::scratch_dir dir;
  const std::string output = dir.file("out.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  Digital_volume = SOUND_DIGITAL_VOLUME_MAX;
  ASSERT_EQ(sound_init(), 0) << SDL_GetError();
  listen_from(2);
  vector p = centre_of(6);
  // 40.0 away, range 80.0: volume 0.5.
  ASSERT_NE(sound_link_to_position(40, 6, 0, &p, 1, F1_0, 64 * F1_0), -1);
  EXPECT_EQ(Sound_objects[0].pan, F1_0);
  SDL_Delay(300);
  sound_kill_all_objects();
  SDL_Delay(50);
  sound_close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::ifstream in(output, std::ios::binary);
  std::vector<uint8_t> out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(out.size(), 8u * SOUND_BUFFER_FRAMES);
  long left = 0, right = 0, frames = 0;
  for (size_t i = 0; i + 1 < out.size(); i += 2) {
    left += std::abs(out[i] - 128);
    right += std::abs(out[i + 1] - 128);
    if (out[i + 1] != 128) frames++;
  }
  ASSERT_GT(frames, 0);
  EXPECT_EQ(left, 0) << "nothing on the left";
  // The square wave swings 72 around the middle; at volume 0.5 times the
  // digital volume 0.5 each sample moves by a quarter of that.
  EXPECT_NEAR(static_cast<double>(right) / frames, 72 / 4.0, 1.0);
}

}  // namespace

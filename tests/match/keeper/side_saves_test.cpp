// The keeper's saves to his side in his shot-stopping state (motions
// 316..338), at both rates: the side-step into the save, how each motion
// turns him and slows him, the quicker play from frame 12, and how each
// ends by its follow-up. The generated motions are long enough for every
// frame their steps read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "match/core/action_codes.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/keeper/shot_stopping.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {


constexpr float kKeeperX = -12600.0f;  // keeper 1, side 0
constexpr std::uint16_t kSideStep = 16, kShuffling = 17, kShuffled = 18;

class KeeperSideSaves : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override { kvtest::reset_keeper_scenario(4242, GetParam().fps_kind); }
  void TearDown() override { kvtest::reset_motion_world(); }
  int rate() const { return GetParam().fps_kind == 0 ? 60 : 50; }

  static MatchPlayer& keeper_in_save(std::uint16_t motion, std::uint16_t sub_state, std::uint8_t mirror) {
    MatchPlayer& k = kvtest::place_keeper_in_save(kKeeperX, motion, sub_state);
    motion_player_of(k)->mirror = mirror;
    return k;
  }
  static void one_frame(MatchPlayer& k) { kvtest::run_keeper_save_frame(k); }
};

// The side-step: toward the wanted angle turned a quarter turn to the
// mirror side. Along his run (or from a stand) he steps that way at the
// speed his ability gives, less for the saves nearest his body; across a
// fast run the step is over at once and he slows by 0x600.
TEST_P(KeeperSideSaves, TheSideStepGoesAlongHisRunOrEndsAcrossIt) {
  struct Case {
    const char* what;
    std::uint16_t motion;
    std::uint8_t mirror;
    std::int16_t run_from_aside;  // his move angle against the step's direction
    std::int32_t speed;
    bool steps;
  };
  const Case cases[] = {
      {"from a stand", 316, 0, 0x4000, 0, true},
      {"along his run, mirrored", 320, 1, 0x0200, 3000, true},
      {"a save near his body", 317, 0, 0x0100, 3000, true},
      {"across a fast run", 316, 0, 0x6000, 5000, false},
      {"across a slow run", 321, 1, 0x6000, 0x700, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    MatchPlayer& k = keeper_in_save(c.motion, kShuffling, c.mirror);
    const std::uint16_t aside = static_cast<std::uint16_t>(k.wanted_angle + (c.mirror ? 0x4000 : -0x4000));
    k.move_angle = static_cast<std::uint16_t>(aside + c.run_from_aside);
    k.speed = c.speed;
    keeper_shuffle_step(&k, k.wanted_angle);
    if (!c.steps) {
      EXPECT_EQ(k.sub_state, kShuffled);
      EXPECT_EQ(k.speed, c.speed - 0x600);
      TearDown();
      continue;
    }
    EXPECT_EQ(k.sub_state, kShuffling);
    EXPECT_EQ(k.move_angle, aside);
    EXPECT_GT(k.speed, 0);
    EXPECT_LE(k.speed, 6400 - 12 * k.speed_cap);
    // The saves nearest his body step less far than the others.
    if (c.motion == 317) {
      const std::int32_t near_body = k.speed;
      MatchPlayer& o = keeper_in_save(316, kShuffling, 0);  // the same keeper, in another save
      o.move_angle = static_cast<std::uint16_t>(o.wanted_angle - 0x4000);
      o.speed = c.speed;
      keeper_shuffle_step(&o, o.wanted_angle);
      EXPECT_LT(near_body, o.speed);
    }
    TearDown();
  }
}

// Each frame's turn: the saves that turn him do so by the turn step toward
// the mirror side, within the frames their steps give; the saves nearest
// his body do not turn him. From frame 12 the motion plays at 1.2 times the
// base rate, and he has side-stepped on the save's first frame.
TEST_P(KeeperSideSaves, EachSaveTurnsHimInItsOwnFrames) {
  struct Case {
    std::uint16_t motion;
    float first, last;  // the frames (of the motion) he turns in
  };
  const Case cases[] = {{316, 99.0f, 0.0f}, {323, 0.0f, 99.0f}, {324, 0.0f, 40.0f}, {328, 12.5f, 99.0f}, {331, 8.0f, 31.9f}};
  for (const Case& c : cases) {
    for (const std::uint8_t mirror : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.motion << " mirror " << int(mirror));
      SetUp();
      MatchPlayer& k = keeper_in_save(c.motion, kSideStep, mirror);
      k.turn_step = 0x80;
      MotionPlayer* mp = motion_player_of(k);
      int turned = 0, held = 0;
      bool quick = false;
      for (int f = 0; f < 2 * rate() && k.action_state == kActKeeperStance; ++f) {
        const std::uint16_t before = k.facing;
        one_frame(k);
        if (k.action_state != kActKeeperStance || mp->motion_id != c.motion) break;
        EXPECT_NE(k.sub_state, kSideStep);
        const float frame = mp->frame;
        const std::int16_t step = static_cast<std::int16_t>(static_cast<std::uint16_t>(k.facing - before));
        if (frame >= c.first + 1.0f && frame <= c.last) {
          EXPECT_EQ(step, mirror ? 0x80 : -0x80) << "frame " << frame;
          ++turned;
        } else if (frame < c.first - 1.0f || frame > c.last + 2.0f) {
          EXPECT_EQ(step, 0) << "frame " << frame;
          ++held;
        }
        if (frame >= 13.0f) {
          EXPECT_FLOAT_EQ(mp->rate, 1.2f * g_motion_table.base_rate) << "frame " << frame;
          quick = true;
        }
      }
      EXPECT_TRUE(quick);
      if (c.first < c.last) {
        EXPECT_GT(turned, 0);
      }
      if (c.first > 0.0f || c.last < 99.0f) {
        EXPECT_GT(held, 0);
      }
      TearDown();
    }
  }
}

// How each save ends, by its follow-up: the saves on his feet back to his
// positioning; the wide dives on the ground, to get up from it.
TEST_P(KeeperSideSaves, EachSaveEndsByItsFollowUp) {
  struct Case {
    std::uint16_t motion;
    std::uint8_t ends_in;
  };
  const Case cases[] = {{316, kActKeeperPosition}, {322, kActKeeperPosition}, {325, kActDown}, {333, kActDown}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.motion);
    SetUp();
    MatchPlayer& k = keeper_in_save(c.motion, kShuffled, 0);
    for (int f = 0; f < 5 * rate() && k.action_state == kActKeeperStance; ++f) one_frame(k);
    EXPECT_EQ(k.action_state, c.ends_in);
    TearDown();
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, KeeperSideSaves, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "Rate60" : "Rate50"); });

// The generated saves are long enough for every frame their steps read (a
// second effort's spring window runs 10 frames from its start), and carry
// the flight and key frames the steps read, within the motion.
TEST(KeeperSaveMotions, EachSaveIsLongEnoughForTheFramesItsStepsRead) {
  kvtest::reset_scenario();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  struct Case {
    std::uint16_t motion;
    int last_frame_read;
    bool has_flight;
  };
  const Case cases[] = {
      {308, 16, true}, {309, 16, true}, {313, 16, true}, {315, 16, true}, {319, 24, true},  {323, 50, false},
      {324, 80, true}, {325, 30, false}, {326, 78, false}, {327, 34, false}, {328, 64, false}, {329, 16, true},
      {330, 80, true}, {331, 50, false}, {332, 24, true},  {333, 34, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.motion);
    const MotionRecord* r = motion_record(c.motion);
    const int length = motion_length(c.motion);
    EXPECT_GT(length, c.last_frame_read);
    const int flight = 2 * record_window_end_half(r), key = 2 * record_key_frame_half(r);
    if (c.has_flight) {
      EXPECT_GT(flight, key);
      EXPECT_LT(flight, length);
    }
    EXPECT_LT(key, c.motion == 331 ? 32 : length);
  }
}

}  // namespace

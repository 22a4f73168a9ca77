// Field-player motions of the demo data's catalogue, against what the game
// does with them: each meets the ball with the body part its use needs, at
// the height of the game's own rules (heights negative upward: a ball below
// 96 is low, the chest sits at 256), in a family of the outfield; the kicks
// that the turned kick search times to motion frame 16 strike there; the
// quick touches in stride carry the runner at his pace up to the touch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/data/skeleton_post.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/kick/kick_frame_searches.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/core/team_data.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_contact_tables.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/movement_routines.h"
#include "writers/motion_catalogue.h"

namespace {

using writers::MotionCatalogueRow;
using writers::MotionFamily;

constexpr float kLowBallTop = -96.0f;
constexpr float kChest = -256.0f;
constexpr float kFootReach = -60.0f;  // a foot on the ground reaches no higher

// How a motion meets the ball.
enum class Meets { kNothing, kFoot, kRaisedFoot, kChest };

struct FieldMotion {
  std::uint16_t id;
  const char* use;
  Meets meets;
  int contact_frame;  // the frame the game plays the ball on; 0: any inside the motion
};

const std::vector<FieldMotion>& field_motions() {
  static const std::vector<FieldMotion> kMotions = {
      {303, "cut-back turn of the running turns", Meets::kNothing, 0},
      {304, "stop and push of the skill moves", Meets::kFoot, 0},
      {305, "meeting of a high ball turned across it", Meets::kRaisedFoot, 0},
      {458, "running volley of a high ball", Meets::kRaisedFoot, 0},
      {461, "carried turn of the skill moves, played on at frame 16", Meets::kFoot, 0},
      {462, "turn away from an opponent of the knock-on run", Meets::kNothing, 0},
      {463, "turn-about first touch", Meets::kFoot, 10},
      {464, "turn-about first touch of a higher ball", Meets::kChest, 10},
      {465, "wide running turn", Meets::kNothing, 0},
      {470, "volley of the air shot", Meets::kFoot, 0},
      {507, "step across a raised ball of the step turn", Meets::kFoot, 6},
      {516, "kick against a ball that meets the foot, right", Meets::kFoot, 10},
      {517, "kick against a ball that meets the foot, left", Meets::kFoot, 10},
  };
  return kMotions;
}

bool outfield_family(MotionFamily f) {
  switch (f) {
    case MotionFamily::KeeperCatch: case MotionFamily::Dive: case MotionFamily::Punch: case MotionFamily::KickOut:
    case MotionFamily::ThrowIn:
      return false;
    default:
      return true;
  }
}

TEST(FieldPlayerMotions, MeetTheBallWithTheBodyPartOfTheirUse) {
  const auto rows = writers::motion_catalogue();
  for (const FieldMotion& m : field_motions()) {
    SCOPED_TRACE(::testing::Message() << m.id << ", " << m.use);
    const MotionCatalogueRow& r = rows[m.id];
    EXPECT_TRUE(outfield_family(r.family)) << writers::motion_family_name(r.family);
    EXPECT_EQ(kBaseContactChoice[m.id], r.contact_track);
    const TrackShape shape = kContactTrackSpecs[r.contact_track].shape;
    if (m.meets == Meets::kNothing) {
      EXPECT_EQ(shape, TrackShape::kDefault);
      EXPECT_EQ(r.key_half, 0);
      continue;
    }
    // A ball contact: the key frame inside the motion, a foot or chest
    // class and part, the body part there on the key frame.
    EXPECT_GT(r.key_half, 0);
    EXPECT_LT(2 * r.key_half, r.length);
    if (m.contact_frame) {
      EXPECT_EQ(2 * r.key_half, m.contact_frame);
    }
    EXPECT_NE(r.action_class, 0);
    EXPECT_EQ(r.action_class & 1, r.left);
    const float y = static_cast<float>(motion_contact_table(m.id, r.key_half, nullptr)->y);
    switch (m.meets) {
      case Meets::kFoot:
        EXPECT_EQ(shape, TrackShape::kStrike);
        EXPECT_GT(y, kFootReach);
        break;
      case Meets::kRaisedFoot:
        EXPECT_EQ(shape, TrackShape::kVolley);
        EXPECT_LT(y, kLowBallTop);
        EXPECT_GT(y, kChest);
        break;
      case Meets::kChest:
        EXPECT_EQ(shape, TrackShape::kChest);
        EXPECT_EQ(y, kChest);
        break;
      case Meets::kNothing: break;
    }
  }
}

// The running volley turns into the high volley for a ball more than 128
// above the low volley's contact point, and then takes it only while the
// ball is at most 47 above and 159 below its own: the two overlap.
TEST(FieldPlayerMotions, TheHighVolleyReachesTheBallsTheLowOneLeaves) {
  const float low = static_cast<float>(motion_contact_table(905, 0, nullptr)->y);
  const float high = static_cast<float>(motion_contact_table(458, 0, nullptr)->y);
  const float ball = low - 129.0f;
  EXPECT_GE(ball, high - 47.0f);
  EXPECT_LE(ball, high + 159.0f);
}

class FieldPlayerMotionPlay : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::reset_scenario(12345, GetParam().fps_kind);
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override {
    kvtest::reset_motion_world();
    apply_sim_rate(0);
  }
  static MatchPlayer& runner(std::uint16_t motion, std::int32_t speed) {
    return kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .speed = speed, .motion = motion});
  }
};

// The turned kick search starts 13, 14 or 218 at a frame n from 6 down to 0
// and times the ball's point to the key frame 16 - n motion frames on; the
// kick state plays the ball on motion frame 16. Both come on the same tick,
// the one the search timed, and the foot is then on the point the search
// aimed the start's contact point at.
TEST_P(FieldPlayerMotionPlay, TurnedKicksStrikeOnTheFrameTheSearchTimed) {
  for (std::uint16_t motion : {13, 14, 218}) {
    for (int n = 6; n >= 0; --n) {
      SCOPED_TRACE(::testing::Message() << "motion " << motion << " from frame " << n);
      MatchPlayer& p = runner(motion, 0);
      MotionPlayer* mp = motion_player_of(p);
      ASSERT_NE(mp, nullptr);
      set_motion(mp, motion, static_cast<std::uint8_t>(n));
      const int frames = frames_to_cover(static_cast<float>(16 - n), player_motion_rate(&p));
      mp->rate = frames_to_key_frame(&p, frames);
      int kick_tick = -1, key_tick = -1;
      for (int tick = 1; tick <= 64 && kick_tick < 0; ++tick) {
        advance_motion(mp);
        if (motion_at_frame(mp, 16)) kick_tick = tick;
        if (motion_at_key_frame(mp)) key_tick = tick;
      }
      EXPECT_EQ(kick_tick, frames);
      EXPECT_EQ(key_tick, kick_tick);
      const ContactKey* aimed = motion_contact_table(motion, 0, nullptr);
      const ContactKey* struck = motion_contact_table(motion, 16 / 2, nullptr);
      EXPECT_EQ(struck->x, aimed->x);
      EXPECT_EQ(struck->z, aimed->z);
    }
  }
}

// A start timed to a key frame the motion has already reached (a motion
// with none, or one started past it) cannot be brought to it: the motion
// plays on at the normal pace and ends, instead of standing still (rate 0)
// or running backwards while its player is moved on by his speed. The step
// turn over a raised ball is timed to its touch on frame 6.
TEST_P(FieldPlayerMotionPlay, StartsTimedPastTheKeyFramePlayOnToTheEnd) {
  struct Case {
    std::uint16_t motion;
    std::uint8_t start;
  };
  for (const Case c : {Case{396, 0}, Case{13, 20}, Case{507, 6}, Case{507, 0}}) {
    SCOPED_TRACE(::testing::Message() << "motion " << c.motion << " from frame " << int{c.start});
    MatchPlayer& p = runner(c.motion, 0);
    MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    set_motion(mp, c.motion, c.start);
    mp->rate = frames_to_key_frame(&p, frames_to_cover(6.0f, player_motion_rate(&p)));
    EXPECT_GT(mp->rate, 0.0f);
    int ticks = 0;
    while (!motion_finished(mp) && ticks < 600) {
      advance_motion(mp);
      ++ticks;
    }
    EXPECT_TRUE(motion_finished(mp));
  }
}

// The quick touches are started with the runner's own speed as the pace
// (the start caps it there) and the ball's point set for that pace: up to
// the touch on the key frame the motion carries him on at it, so the
// contact point the start aimed arrives where the ball is. The same holds
// for the quick touches the picker tries first (515, 399) and for the
// lunges of the meeting pickers (775 and 779 across the run, 776 and 778
// for a ball at the chest); the strike point of all but 778 (which carries
// the runner on its own travel) is held up to the touch.
TEST_P(FieldPlayerMotionPlay, QuickTouchesCarryTheRunnerAtHisPaceToTheTouch) {
  constexpr std::int32_t kPace = 6400;
  struct Case {
    std::uint16_t motion;
    bool foot_held;
  };
  for (const Case c : {Case{563, true}, Case{774, true}, Case{515, true}, Case{399, true}, Case{775, true},
                       Case{779, true}, Case{776, true}, Case{778, false}}) {
    const std::uint16_t motion = c.motion;
    SCOPED_TRACE(motion);
    MatchPlayer& p = runner(motion, kPace);
    MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    set_motion(mp, motion, 0);
    reblend_motion(mp, 3);  // as the start blends into it
    const int frames = motion_frames_to_cover(motion, 0.0f, player_motion_rate(&p));
    mp->rate = frames_to_key_frame(&p, frames);
    p.move_speed = kPace;
    p.move_angle = p.facing;
    p.wanted_angle = p.facing;
    const float x0 = p.x, z0 = p.z;
    int ticks = 0;
    while (ticks < 64) {
      player_motion_update(&p);
      move_player_by_speed(&p);
      advance_motion(mp);
      ++ticks;
      if (motion_at_key_frame(mp)) break;
    }
    EXPECT_EQ(ticks, frames);
    const float travelled = std::hypot(p.x - x0, p.z - z0);
    const float at_pace = static_cast<float>(kPace) * static_cast<float>(ticks) / g_sim_rate.speed_divisor;
    EXPECT_NEAR(travelled, at_pace, at_pace * 0.02f);
    // The strike point is held, so it arrives with him.
    if (!c.foot_held) continue;
    const ContactKey* aimed = motion_contact_table(motion, 0, nullptr);
    const ContactKey* struck = motion_contact_table(motion, record_key_frame_half(motion_record(motion)), nullptr);
    EXPECT_EQ(struck->z, aimed->z);
  }
}

// The run-up passes of the pass aim (206, 209, 210, 211, 214, 219) are timed
// by the meeting test: it sets the pace from the distance to the ball's point
// over the motion's travel to its key frame, and the run-up start runs him at
// that pace. Played from frame 0 at that pace, none may carry him farther
// than the travel counted (he would run over the ball and miss it at the
// strike): the passes that keep his pace to the strike (209, 210, 214) travel
// at full speed up to it.
TEST_P(FieldPlayerMotionPlay, RunUpPassesCarryTheRunnerNoFartherThanTheMeetingCounted) {
  constexpr std::int32_t kPace = 6400;
  for (std::uint16_t motion : {206, 209, 210, 211, 214, 219}) {
    SCOPED_TRACE(motion);
    MatchPlayer& p = runner(motion, kPace);
    MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    const float rate = player_motion_rate(&p);
    const int key = motion_key_frame(motion);
    const std::int32_t travel = motion_travel_to_key_frame(motion, 0.0f, static_cast<float>(key), rate);
    p.action_state = kActKickRun;  // as the run-up start puts him
    set_motion(mp, motion, 0);
    reblend_motion(mp, 4);
    const int frames = motion_frames_to_cover(motion, 0.0f, rate);
    mp->rate = frames_to_key_frame(&p, frames);
    p.move_speed = kPace;
    p.move_angle = p.facing;
    p.wanted_angle = p.facing;
    const float x0 = p.x, z0 = p.z;
    for (int ticks = 0; ticks < 64 && !motion_at_key_frame(mp); ++ticks) {
      player_motion_update(&p);
      move_player_by_speed(&p);
      advance_motion(mp);
    }
    const float travelled = std::hypot(p.x - x0, p.z - z0);
    const float counted = static_cast<float>(kPace) * static_cast<float>(travel) / (256.0f * g_sim_rate.speed_divisor);
    EXPECT_LE(travelled, counted * 1.02f);
    EXPECT_GE(travelled, counted * 0.75f);
  }
}

// The whole play: a player jogging on, the ball's path waiting `ahead` of
// him along his facing; the turned kick search starts its kick, the player
// runs it, and on motion frame 16 (where the kick state plays the ball) his
// foot is on the ball as the game's own contact test sees it.
TEST_P(FieldPlayerMotionPlay, TurnedKickPlayedThroughHasTheFootOnTheBall) {
  struct Case {
    float ahead;
    bool cross;  // a running cross of the gauge kick: 218
  };
  for (const Case c : {Case{60.0f, false}, Case{150.0f, false}, Case{300.0f, false}, Case{450.0f, false},
                       Case{150.0f, true}, Case{300.0f, true}}) {
    SCOPED_TRACE(::testing::Message() << "ball " << c.ahead << " ahead" << (c.cross ? ", running cross" : ""));
    kvtest::reset_scenario(12345, GetParam().fps_kind);
    g_loose_ball.frames_since_touch = 100.0f;
    const std::uint16_t facing = c.cross ? 0x3400 : 0;  // the cross: 52 off the attack
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = 5, .x = -1500.0f, .facing = facing, .speed = 2048, .action_state = 1});
    SquadPlayer& squad = g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize];
    squad.ability[0] &= ~1u;  // the stronger foot is the one kicking
    if (c.cross) {
      p.action_state = 4;
      p.gauge_kick_kind = 1;
      squad.ability[8] |= 1u << 19;
    }
    p.move_angle = facing;
    const float a = static_cast<float>(facing) * 6.2831853f / 65536.0f;
    kvtest::place_ball_held_path(p.x + c.ahead * std::cos(a), kBallRestHeight, p.z + c.ahead * std::sin(a),
                                 static_cast<std::uint16_t>(facing + 0x8000), 1000);
    kvtest::refresh_player_geometry();
    ASSERT_EQ(search_kick_frames_c(&p, facing, facing, 0x1000, 0, 30000, 0xffffffffu), 1);
    MotionPlayer* mp = motion_player_of(p);
    const std::uint16_t motion = mp->motion_id;
    ASSERT_TRUE(motion == 13 || motion == 14 || motion == 218) << motion;
    EXPECT_EQ(motion == 218, c.cross) << motion;
    bool kicked = false;
    for (int tick = 1; tick < 64 && !kicked; ++tick) {
      player_motion_update(&p);
      move_player_by_speed(&p);
      advance_motion(mp);
      if (!motion_at_frame(mp, 16)) continue;
      kicked = true;
      EXPECT_TRUE(motion_at_key_frame(mp)) << motion;
      EXPECT_TRUE(ball_contact_this_frame(&p, 0)) << "motion " << motion << ", the foot "
                                                   << std::sqrt(g_player_frame.meet_contact_gap) << " from the ball";
    }
    EXPECT_TRUE(kicked);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, FieldPlayerMotionPlay, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

}  // namespace

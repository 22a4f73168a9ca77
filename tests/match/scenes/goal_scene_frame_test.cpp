// The goal scene's frame around the celebration: a ball still going in is
// played by a player on the line, the injured scorer and the keepers join
// the scene, and the score display and the scorer's caption are cued on
// their frames (at both rates).
#include <gtest/gtest.h>

#include <vector>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/injury_records.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/output_recorder.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/scenes/celebration.h"
#include "match/scenes/celebration_records.h"
#include "match/scenes/goal_situation.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/player_table.h"

namespace {

class GoalSceneFrame : public ::testing::TestWithParam<kvtest::RateCase> {};

int fps() { return g_sim_rate.sim_fps; }

struct MotionWorldCleanup {
  ~MotionWorldCleanup() { kvtest::reset_motion_world(); }
};

// A scene two frames old after player 20 of side 1 scored at side 0's goal
// (x < 0); every player parked away from that goal.
void goal_scene(int fps_kind) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario(31, fps_kind);
  set_game_state(1, kSituationGoal);
  set_game_state(2, 2);
  g_match_flow.restart_taker = 20;
  g_match_flow.scoring_team = static_cast<std::uint8_t>(g_match_players.slots[20].team & 1);
  g_match_flow.goal_credit_own = 0;
  reset_scene_flags();
  g_scene_flags.scene_frames = 2;
  g_event_scene.scene_kind = 10;
  kvtest::place_player(1, -9000.0f, 3000.0f);
}

MotionPlayer& motion_of_figure(std::uint8_t id) { return *motion_player_of(g_match_players.slots[id]); }

// A defender standing in the goal mouth facing the ball.
MatchPlayer& defender_on_the_line(float ball_x, float ball_z) {
  MatchPlayer& d = kvtest::place_player(3, -13620.0f, 120.0f);
  d.action_state = 0;
  d.speed = 0;
  kvtest::place_moving_ball(ball_x, kBallRestHeight, ball_z, 0x8000, 0x5000);
  d.facing = d.ball_angle;
  kvtest::refresh_player_geometry();
  return d;
}

TEST_P(GoalSceneFrame, ABallStillGoingInIsPlayedFromTheLine) {
  const MotionWorldCleanup cleanup;
  goal_scene(GetParam().fps_kind);
  const MatchPlayer& d = defender_on_the_line(-13520.0f, 100.0f);
  goal_scene_frame();
  EXPECT_EQ(scene_flag(scene_flag_bit::kBallStillInPlay), 1);
  EXPECT_EQ(d.action_state, kActGaugeShot) << "the defender on the line plays the ball";

  // A ball going past the post is left alone.
  goal_scene(GetParam().fps_kind);
  const MatchPlayer& d2 = defender_on_the_line(-13520.0f, 900.0f);
  goal_scene_frame();
  EXPECT_EQ(scene_flag(scene_flag_bit::kBallStillInPlay), 0);
  EXPECT_NE(d2.action_state, kActGaugeShot);

  // After the first second nobody goes for it any more.
  goal_scene(GetParam().fps_kind);
  g_scene_flags.scene_frames = static_cast<std::uint32_t>(fps());
  const MatchPlayer& d3 = defender_on_the_line(-13520.0f, 100.0f);
  goal_scene_frame();
  EXPECT_EQ(scene_flag(scene_flag_bit::kBallStillInPlay), 0);
  EXPECT_NE(d3.action_state, kActGaugeShot);
}

// The scorer lying injured joins his celebration and his injury stands;
// another player lying injured stays down.
TEST_P(GoalSceneFrame, TheInjuredScorerJoinsWithHisInjuryStanding) {
  const MotionWorldCleanup cleanup;
  goal_scene(GetParam().fps_kind);
  for (std::uint8_t id : {20, 5}) {
    MatchPlayer& p = g_match_players.slots[id];
    p.action_state = kActPlayerDown;
    p.sub_state = 12;
    motion_of_figure(id).active = 1;
  }
  MatchPlayer& scorer = g_match_players.slots[20];
  InjuryMarker& marker = g_match_injuries.injury;
  marker = InjuryMarker{1, scorer.id, static_cast<std::uint8_t>(scorer.team & 1), scorer.squad_slot};
  g_match_players.state.injury_pending = 1;
  goal_scene_frame();
  EXPECT_EQ(scorer.action_state, kActScripted);
  EXPECT_EQ(scorer.job, 55);
  EXPECT_EQ(marker.active, 0) << "the injury is no longer waiting to be taken back";
  EXPECT_EQ(g_match_players.state.injury_pending, 0);
  EXPECT_EQ(g_match_players.slots[5].action_state, kActPlayerDown);
}

INSTANTIATE_TEST_SUITE_P(Rates, GoalSceneFrame, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

// The ball window of the save motions and the keeper's fetch out of the
// net: the motion, its frame and his place decide.
TEST(KeeperFetch, MotionInBallWindowAndFacingHisGoal) {
  const MotionWorldCleanup cleanup;
  kvtest::reset_motion_world();
  kvtest::reset_scenario(7, 0);
  MatchPlayer& k = kvtest::place_player(12, 12000.0f, 0.0f, 0x8000);
  MotionPlayer& mp = motion_of_figure(12);
  struct Case {
    std::uint16_t motion;
    float frame;
    float x, z;
    bool window;
  };
  for (std::uint16_t m : {320, 319, 965}) g_motion_table.lengths[m] = 40;
  for (const Case& c : {Case{320, 36, 12000, 0, true}, Case{320, 35, 12000, 0, false}, Case{319, 40, 12000, 0, false},
                        Case{965, 39, 12000, 0, true}, Case{628, 34, 12000, 0, true}, Case{628, 33, 12000, 0, false},
                        Case{648, 4, 12000, 0, true}, Case{648, 5, 12000, 0, false}, Case{661, 6, 12000, 0, true},
                        Case{661, 7, 12000, 0, false}, Case{320, 38, 13600, 600, true},
                        Case{320, 38, 13600, 700, false}, Case{100, 0, 12000, 0, false}}) {
    mp.motion_id = c.motion;
    mp.frame = c.frame;
    mp.rate = 1.0f;
    mp.blend_frames = 0;
    mp.blend_started = 0;
    k.x = c.x;
    k.z = c.z;
    EXPECT_EQ(motion_in_ball_window(&k), c.window) << c.motion << " at " << c.frame << " (" << c.x << ", " << c.z << ")";
  }
  mp.motion_id = 320;
  mp.frame = 38;
  k.x = 12000.0f;
  k.y = 0.0f;
  k.facing = 0x8000;
  EXPECT_TRUE(keeper_fetches_ball(&k)) << "facing his goal at +x";
  k.facing = 0x0000;
  EXPECT_FALSE(keeper_fetches_ball(&k)) << "facing the field";
  k.x = -12000.0f;
  EXPECT_TRUE(keeper_fetches_ball(&k)) << "facing his goal at -x";
  k.y = -40.0f;
  EXPECT_FALSE(keeper_fetches_ball(&k)) << "in the air";
}

// A keeper joins the scene when his save or getting-up motion is five
// frames from its end, on the ground; a fast keeper is slowed then.
TEST(KeeperJoin, SaveMotionNearlyDone) {
  const MotionWorldCleanup cleanup;
  kvtest::reset_motion_world();
  kvtest::reset_scenario(7, 0);
  MatchPlayer& k = kvtest::place_player(1, -12000.0f, 0.0f);
  MotionPlayer& mp = motion_of_figure(1);
  for (std::uint16_t m : {330, 59, 100}) g_motion_table.lengths[m] = 50;
  const auto at = [&](std::uint16_t motion, float frame, float y, std::int32_t speed) {
    mp.motion_id = motion;
    mp.frame = frame;
    mp.rate = 1.0f;
    mp.blend_frames = 0;
    mp.blend_started = 0;
    k.y = y;
    k.speed = speed;
    return keeper_motion_nearly_done(&k);
  };
  EXPECT_TRUE(at(330, 45, 0.0f, 2000));
  EXPECT_EQ(k.speed, 1280);
  EXPECT_TRUE(at(330, 45, 0.0f, 1500));
  EXPECT_EQ(k.speed, 1500);
  EXPECT_FALSE(at(330, 44, 0.0f, 0));
  EXPECT_FALSE(at(330, 45, -30.0f, 2000)) << "in the air";
  EXPECT_EQ(k.speed, 2000);
  EXPECT_FALSE(at(59, 45, 0.0f, 0)) << "only while the match core's phase flag is on";
  EXPECT_FALSE(at(100, 45, 0.0f, 0));
}

// The figure the cut-scene films, as the test sets it.
int g_focus = 0;
int focus() { return g_focus; }

struct Cue {
  std::uint32_t frame;
  kvtest::RecordedOutput out;
};

// The display cues of a whole scene, frame by frame, while the cut-scene
// films the figure `filmed`.
std::vector<Cue> scene_cues(int filmed, int frames) {
  MatchOutputs o;
  o.cut_scene_focus = focus;
  install_match_outputs(o);
  g_focus = filmed;
  std::vector<Cue> cues;
  {
    kvtest::OutputRecorder rec;
    for (int c = 0; c < frames; ++c) {
      g_scene_flags.scene_frames = static_cast<std::uint32_t>(c);
      rec.clear();
      goal_scene_cues();
      for (const kvtest::RecordedOutput& r : rec.outputs()) cues.push_back({static_cast<std::uint32_t>(c), r});
    }
  }
  clear_match_outputs();
  return cues;
}

std::vector<std::uint32_t> frames_of(const std::vector<Cue>& cues, const kvtest::RecordedOutput& out) {
  std::vector<std::uint32_t> f;
  for (const Cue& c : cues)
    if (c.out == out) f.push_back(c.frame);
  return f;
}

TEST_P(GoalSceneFrame, TheScoreDisplayAndTheScorersCaptionFollowTheScene) {
  using kvtest::Out;
  goal_scene(GetParam().fps_kind);
  const std::uint32_t b = static_cast<std::uint32_t>(fps());
  const int team = g_match_flow.scoring_team;
  const int slot = player_slot(20);
  const int frames = static_cast<int>(12 * b);
  const std::vector<Cue> cues = scene_cues(20, frames);

  EXPECT_EQ(frames_of(cues, {Out::kScoreDisplay, kScoreDisplayOpenGoal, 0}), std::vector<std::uint32_t>{3 * b});
  const std::vector<std::uint32_t> flashes = frames_of(cues, {Out::kScoreDisplay, kScoreDisplayFlash, team});
  ASSERT_FALSE(flashes.empty());
  EXPECT_EQ(flashes.front(), 3 * b + 1);
  EXPECT_EQ(flashes.back(), (9 * b - 1) / 2);
  EXPECT_EQ(flashes.size(), flashes.back() - flashes.front() + 1);
  EXPECT_EQ(frames_of(cues, {Out::kScoreDisplay, kScoreDisplayFlash, -1}), std::vector<std::uint32_t>{9 * b / 2});
  EXPECT_EQ(frames_of(cues, {Out::kScoreDisplay, kScoreDisplayFade, 0}), std::vector<std::uint32_t>{6 * b - 16});
  EXPECT_EQ(frames_of(cues, {Out::kScoreDisplay, kScoreDisplayClose, 0}), std::vector<std::uint32_t>{6 * b});

  // The caption comes once, a third of a second after the display closed,
  // fades 16 frames before its four seconds are out, and is then taken off.
  const std::uint32_t shown = 6 * b + b / 3 + 1;
  EXPECT_EQ(frames_of(cues, {Out::kHudPlayerCaption, slot, 0}), std::vector<std::uint32_t>{shown});
  EXPECT_EQ(frames_of(cues, {Out::kHudCaptionFade, 0, 0}), std::vector<std::uint32_t>{shown + 4 * b - 16});
  const std::vector<std::uint32_t> off = frames_of(cues, {Out::kHudCaptionOff, 0, 0});
  ASSERT_FALSE(off.empty());
  EXPECT_EQ(off.front(), shown + 4 * b + 1);

  // Filmed is someone else: no caption, it is kept off.
  goal_scene(GetParam().fps_kind);
  const std::vector<Cue> other = scene_cues(7, frames);
  EXPECT_TRUE(frames_of(other, {Out::kHudPlayerCaption, slot, 0}).empty());
  EXPECT_EQ(frames_of(other, {Out::kHudCaptionOff, 0, 0}).size(), static_cast<std::size_t>(frames) - shown);

  // An own goal flashes the team it counted for and shows no caption.
  goal_scene(GetParam().fps_kind);
  g_match_flow.goal_credit_own = 1;
  g_match_flow.scoring_team = static_cast<std::uint8_t>(team ^ 1);
  const std::vector<Cue> own = scene_cues(20, frames);
  EXPECT_FALSE(frames_of(own, {Out::kScoreDisplay, kScoreDisplayFlash, team ^ 1}).empty());
  EXPECT_TRUE(frames_of(own, {Out::kHudPlayerCaption, slot, 0}).empty());
  EXPECT_TRUE(frames_of(own, {Out::kHudCaptionOff, 0, 0}).empty());
}

}  // namespace

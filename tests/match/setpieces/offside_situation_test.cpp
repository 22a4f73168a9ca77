// The offside stoppage (situation 12): the pause and the indirect free kick
// after it, the assistant's flag scene when the ball went out during the
// pause, a foul held under advantage given first, the same offside played
// twice, and the drill clock's cuts.
#include <gtest/gtest.h>

#include "core/fade.h"
#include "core/random.h"
#include "graphics/characters/motion_banks.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/fouls.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/mode5_queries.h"
#include "match/core/offside.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/output_recorder.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_table.h"
#include "match/scenes/flag_scenes.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/setpieces/offside_situation.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/situation_handlers.h"
#include "writers/demo_motions.h"

namespace {

constexpr std::uint8_t kOffender = 19;  // side 1
constexpr std::uint8_t kDefender = 4;   // side 0

struct MotionWorldCleanup {
  ~MotionWorldCleanup() {
    free_motion_bank(5);
    kvtest::reset_motion_world();
  }
};

void reset_offside_world(int fps_kind) {
  reset_random_streams();
  reset_screen_fade();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  set_motion_key_table(kMotionSetKeyTable.data());
  kvtest::reset_match_world(4242, fps_kind);
  install_stoppage_handlers();
  kvtest::start_open_play();
}

// What the offside watch leaves when it calls an offside at x.
void call_offside_at(float x, float z) {
  MatchFlowValues& f = g_match_flow;
  f.restart_x = x;
  f.restart_z = z;
  f.restart_taker = kOffender;
  f.restart_second = kDefender;
  f.indirect_free_kick = 1;
  set_game_state(1, kSituationOffside);
  set_game_state(2, 0);
}

// The offender stands in an offside position of the current scan.
void mark_offender_offside() {
  OffsideWatch& w = g_offside_watch;
  const MatchPlayer& o = g_match_players.slots[kOffender];
  w.scan_side = static_cast<std::uint8_t>(o.side & 1);
  w.masks[0][0] = static_cast<std::uint16_t>(1u << (kOffender - (o.side & 1 ? 12 : 1)));
  w.masks[4][0] = 0;
}

class OffsideStoppage : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void TearDown() override { MotionWorldCleanup{}; }
};

// The whistle, the pause (with no replay to show) and the indirect free
// kick for the other side; the hand-over drops the scene camera's cues and
// the replay recorder's ring.
TEST_P(OffsideStoppage, PauseThenIndirectFreeKick) {
  reset_offside_world(GetParam().fps_kind);
  call_offside_at(2000.0f, -1500.0f);
  kvtest::run_match_frames(1);
  EXPECT_EQ(get_game_state(2), kOffsideStepPause);
  EXPECT_EQ(g_match_flow.restart_kind, 4);
  kvtest::OutputRecorder outputs;
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationOffside; }, 10 * g_sim_rate.sim_fps));
  EXPECT_EQ(outputs.of(kvtest::Out::kClearCameraCues).size(), 1u);
  EXPECT_EQ(outputs.of(kvtest::Out::kClearReplayBuffer).size(), 1u);
  EXPECT_EQ(get_game_state(1), kSituationFreeKick);
  EXPECT_EQ(g_match_flow.indirect_free_kick, 1);
  EXPECT_EQ(g_match_players.state.offside_replay_return, 0);
  // The free kick is taken and play goes on.
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationOpenPlay; },
                                             60 * g_sim_rate.sim_fps));
}

// A close-up of a reacting player still running when the pause has faded
// to black is ended there: the camera goes back to play and the match no
// longer holds its scene shot.
TEST_P(OffsideStoppage, ACloseUpStillRunningEndsInTheBlack) {
  reset_offside_world(GetParam().fps_kind);
  call_offside_at(2000.0f, -1500.0f);
  kvtest::run_match_frames(1);
  FixedSpotShot shot;
  shot.subject = kDefender;
  shot.spot = 18;
  shot.flags = 1;
  request_fixed_spot_shot(shot);
  kvtest::OutputRecorder outputs;
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) != kOffsideStepPause; }, 10 * g_sim_rate.sim_fps));
  EXPECT_EQ(scene_shot_flags(), 0);
  EXPECT_EQ(scene_shot_subject(), 0);
  const auto kinds = outputs.of(kvtest::Out::kCameraKind);
  ASSERT_EQ(kinds.size(), 1u);
  EXPECT_EQ(kinds[0].a, 0);
  EXPECT_EQ(outputs.of(kvtest::Out::kClearCameraCues).size(), 1u);
  // Without a shot the pause leaves the camera alone until the hand-over.
  reset_offside_world(GetParam().fps_kind);
  call_offside_at(2000.0f, -1500.0f);
  kvtest::OutputRecorder plain;
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) != kOffsideStepPause; }, 10 * g_sim_rate.sim_fps));
  EXPECT_TRUE(plain.of(kvtest::Out::kCameraKind).empty());
}

// The short flag scene is rolled in the one frame the pause counter reads
// 45 (five chances in a hundred). The match's scene block refuses it, and
// a pause block keeps a ball gone out from bringing on the long scene; the
// roll is drawn either way, so the stream goes on the same.
TEST_P(OffsideStoppage, TheBlocksRefuseTheFlagScenesButNotTheirDraws) {
  const int fps_kind = GetParam().fps_kind;
  // Up to the frame before the roll, with the pause a match on the screen
  // gets (the test world shows none).
  auto to_the_roll = [&] {
    reset_offside_world(fps_kind);
    call_offside_at(2000.0f, -1500.0f);
    kvtest::run_match_frames(1);
    const std::int32_t fps = g_sim_rate.sim_fps;
    g_restart_wait.hold_counter = fps / 2;
    g_restart_wait.situation_frames = fps / 2 + fps;
    return kvtest::run_match_frames_until([] { return g_restart_wait.situation_frames == 46; }, 200);
  };
  // A stream state whose roll brings the short scene on.
  std::uint32_t state = 0;
  for (std::uint32_t k = 1; k <= 400 && state == 0; ++k) {
    ASSERT_TRUE(to_the_roll());
    set_match_random_state(k * 2654435761u);
    kvtest::run_match_frames(1);
    if (get_game_state(1) == 27) state = k * 2654435761u;
  }
  ASSERT_NE(state, 0u) << "no draw gave the short scene";
  ASSERT_TRUE(to_the_roll());
  set_match_random_state(state);
  kvtest::run_match_frames(1);
  const std::uint32_t after = match_random_state();
  ASSERT_TRUE(to_the_roll());
  g_match_players.state.scene_block = 1;
  set_match_random_state(state);
  kvtest::run_match_frames(1);
  EXPECT_EQ(get_game_state(1), kSituationOffside);
  EXPECT_EQ(match_random_state(), after);

  // The ball gone out during the pause, with the offender in his offside
  // place: the long scene, unless the pause is blocked.
  for (const std::uint8_t block : {0, 1}) {
    SCOPED_TRACE(block ? "pause blocked" : "pause free");
    reset_offside_world(fps_kind);
    call_offside_at(2000.0f, -1500.0f);
    kvtest::run_match_frames(1);
    mark_offender_offside();
    g_match_players.slots[kOffender].action_state = kActDown;  // not yet reacting
    g_restart_wait.situation_frames = g_sim_rate.sim_fps;
    g_match_players.state.pause_block = block;
    g_match_players.state.out_of_play_latch = 1;
    kvtest::run_match_frames(1);
    EXPECT_EQ(get_game_state(1), block ? kSituationOffside : 23);
  }
}

// The offside's flag scene: the referee's figure on the touch line level
// with the offside line facing across, the players' scene, then the
// indirect free kick.
TEST_P(OffsideStoppage, FlagSceneThenTheFreeKick) {
  reset_offside_world(GetParam().fps_kind);
  ASSERT_TRUE(kvtest::register_scene_motion_set(142));
  mark_offender_offside();
  call_offside_at(-3000.0f, 1200.0f);
  kvtest::run_match_frames(1);
  // The pause brings the scene on (a ball gone out, or the one-in-twenty
  // roll); here it is entered directly.
  set_game_state(1, 23);
  set_game_state(2, 0);
  const int fps = g_sim_rate.sim_fps;
  const MatchPlayer& r = g_match_players.slots[0];
  ASSERT_TRUE(kvtest::run_match_frames_until([&] { return r.action_state == 81 && r.sub_state == 16; }, 20 * fps));
  const AssistantSpot spot = assistant_spot(-3000.0f);
  EXPECT_FLOAT_EQ(r.x, -3000.0f);
  EXPECT_FLOAT_EQ(r.z, -8985.0f);
  EXPECT_EQ(r.facing, spot.facing);
  // Players of both sides took part in the scene.
  int in_scene = 0;
  for (int id = 1; id <= 22; ++id) in_scene += g_match_players.slots[id].action_state == 81;
  EXPECT_GE(in_scene, 10);
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != 23; }, 20 * fps));
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationFreeKick; }, 5 * fps));
  EXPECT_EQ(g_match_flow.indirect_free_kick, 1);
  EXPECT_EQ(r.action_state, 224) << "the referee walks to his restart place";
  for (int id = 1; id <= 22; ++id) EXPECT_NE(g_match_players.slots[id].action_state, 81) << id;
}

// A foul held under advantage when the offside is called is given first;
// the offside's free kick follows its stoppage.
TEST_P(OffsideStoppage, HeldFoulIsGivenFirst) {
  reset_offside_world(GetParam().fps_kind);
  // A booking foul held: play went on under advantage.
  PlayedAdvantage& a = g_foul_watch.advantage;
  a.pending = 1;
  a.outcome_kind = 4;
  a.card_level = kCardYellow;
  a.offender = kOffender;
  a.victim = kDefender;
  a.foul_type = 1;
  call_offside_at(2500.0f, 0.0f);
  const int fps = g_sim_rate.sim_fps;
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationOffside; }, 10 * fps));
  EXPECT_EQ(get_game_state(1), kSituationFoul);
  a.pending = 0;
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationOffside; }, 40 * fps));
  EXPECT_EQ(get_game_state(2), kOffsideStepHandOver);
  kvtest::run_match_frames(1);
  EXPECT_EQ(get_game_state(1), kSituationFreeKick);
}

// The same offside with its flag scene played twice gives the same match.
TEST_P(OffsideStoppage, SameOffsideSameMatch) {
  auto play = [] {
    reset_offside_world(GetParam().fps_kind);
    kvtest::register_scene_motion_set(142);
    mark_offender_offside();
    call_offside_at(4000.0f, -2000.0f);
    kvtest::run_match_frames(1);
    set_game_state(1, 23);
    set_game_state(2, 0);
    kvtest::run_match_frames(20 * g_sim_rate.sim_fps);
    return kvtest::capture_match();
  };
  const kvtest::MatchSnapshot a = play();
  const kvtest::MatchSnapshot b = play();
  EXPECT_EQ(kvtest::first_difference(a, b), "");
}

INSTANTIATE_TEST_SUITE_P(Rates, OffsideStoppage, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

// The assistant stands 256 beyond the touch line on the side of the half
// of the offside line, facing across the pitch.
TEST(AssistantSpot, TouchLineOfTheHalfFacingAcross) {
  struct Case {
    float x, z;
    std::uint16_t facing;
  };
  const Case cases[] = {{-3000.0f, -8985.0f, angle_to_point(0.0f, -1.0f, 0.0f, 1.0f)},
                        {3000.0f, 8985.0f, angle_to_point(0.0f, 1.0f, 0.0f, -1.0f)},
                        {0.0f, 8985.0f, angle_to_point(0.0f, 1.0f, 0.0f, -1.0f)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const AssistantSpot s = assistant_spot(c.x);
    EXPECT_FLOAT_EQ(s.x, c.x);
    EXPECT_FLOAT_EQ(s.z, c.z);
    EXPECT_EQ(s.facing, c.facing);
  }
}

// The drill clock: a lost ball by team 0 cuts the time left to six seconds
// (variants 2 to 4), a held ball to five (variant 1), an offside or a foul
// to one second; time up ends the drill phase.
TEST(DrillClock, CutsAndTimeUp) {
  struct Case {
    const char* name;
    int variant;
    bool team0_lost_ball;
    std::uint8_t situation;
    std::uint16_t ball_state;
    std::int32_t seconds_before;
    std::int32_t frames_after;  // in seconds x fps, less one frame
  };
  const Case cases[] = {
      {"plenty left", 2, false, kSituationOpenPlay, 0, 20, 20},
      {"lost ball, variant 2", 2, true, kSituationOpenPlay, 0, 20, 6},
      {"lost ball, variant 4", 4, true, kSituationOpenPlay, 0, 20, 6},
      {"lost ball, variant 1 keeps its time", 1, true, kSituationOpenPlay, 0, 20, 20},
      {"held ball, variant 1", 1, false, kSituationOpenPlay, 11, 20, 5},
      {"offside", 3, false, kSituationOffside, 0, 20, 1},
      {"foul", 3, false, kSituationFoul, 0, 20, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::reset_match_world(7, 0);
    g_match_settings.play_mode = kPlayModeDrills;
    g_match_settings.drill_kind = 0;
    g_match_settings.drill_variant = c.variant;
    g_ball_play.out_of_possession[0] = c.team0_lost_ball ? 1 : 0;
    g_ball.state = c.ball_state;
    set_game_state(1, c.situation);
    const std::int32_t fps = g_sim_rate.sim_fps;
    g_match_clock.frames_left = c.seconds_before * fps;
    EXPECT_FALSE(drill_time_check());
    EXPECT_EQ(g_match_clock.frames_left, c.frames_after * fps - 1);
    EXPECT_EQ(g_drill_flags.time_checked, 1);
  }
  // The last frame ends the phase.
  kvtest::reset_match_world(7, 0);
  g_match_settings.play_mode = kPlayModeDrills;
  g_match_settings.drill_kind = 0;
  g_match_settings.drill_variant = 2;
  set_game_state(1, kSituationOpenPlay);
  g_match_clock.frames_left = 1;
  EXPECT_TRUE(drill_time_check());
  EXPECT_EQ(get_game_state(1), 4);
}

// The whole call in play: a computer player passes to a team-mate who stands
// beyond the opponents' second-last man; the watch marks him at the pass, his
// touch arms the whistle, and the stoppage ends in the indirect free kick for
// the other side from the line the offence was judged at.
class OffsideInPlay : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

TEST_P(OffsideInPlay, AComputerPassToAManBeyondTheLineEndsInTheIndirectFreeKick) {
  constexpr std::uint8_t kPasser = 6, kForward = 9, kBack = 15, kKeeper = 12, kJobBallPlayer = 12;
  // The pass is played in the middle of the pitch, out of every opponent's
  // reach: the second-last man stands out on the wing and the keeper far
  // back in his goal, so the forward is the one to meet it.
  constexpr float kBackX = 2000.0f, kBackZ = -7000.0f, kForwardX = 3000.0f, kForwardZ = 600.0f;
  constexpr float kPasserX = -1000.0f;
  kvtest::open_play_with_players_on_wings(31, GetParam().fps_kind);
  MatchPlayer& a = kvtest::place_scenario_player({.id = kPasser, .x = kPasserX, .z = 0.0f, .action_state = 1});
  kvtest::place_scenario_player({.id = kForward, .x = kForwardX, .z = kForwardZ, .facing = 0x8000, .action_state = 7});
  kvtest::place_scenario_player({.id = kBack, .x = kBackX, .z = kBackZ, .facing = 0x8000, .action_state = 7});
  kvtest::place_scenario_player({.id = kKeeper, .x = 13000.0f, .z = 0.0f, .facing = 0x8000});
  kvtest::place_ball(kPasserX + 60.0f, kBallRestHeight, 0.0f);
  g_ball_play.ball_owner = kPasser;
  g_ball_play.touch_ids[0] = kPasser;
  refresh_control_kinds();
  g_active_player_pair[0].active = kPasser;
  g_computer_players.skill_setting = MatchSettings{}.computer_skill;
  kvtest::start_match_statistics();
  kvtest::refresh_player_geometry();
  // The second-last defender stands at 8000: the line lies 64 beyond him.
  ASSERT_EQ(offside_line_x(0), kBackX + 64.0f);
  // He already holds his side's ball-player job, so taking it up on the
  // side's next tick does not clear the pass task set here.
  a.job = kJobBallPlayer;
  a.job_phase = 1;
  ai_set_pass_task(&a, kForward, 1, 0);
  const int fps = g_sim_rate.sim_fps;
  bool marked = false;
  ASSERT_TRUE(kvtest::run_match_frames_until(
      [&] {
        // The forward waits on his spot for the ball, as the side's shape
        // would hold him until it comes.
        MatchPlayer& f = player_by_id(kForward);
        if (f.action_state == 7) {
          f.target_x = kForwardX;
          f.target_z = kForwardZ;
        }
        if (g_offside_watch.mask & (1u << (kForward - 1))) marked = true;
        return get_game_state(1) != kSituationOpenPlay;
      },
      6 * fps))
      << "passer task " << int(a.ai_task) << ", newest toucher " << int(g_ball_play.touch_ids[0]);
  EXPECT_TRUE(marked);
  ASSERT_EQ(get_game_state(1), kSituationOffside) << "newest toucher " << int(g_ball_play.touch_ids[0]);
  EXPECT_EQ(g_offside_watch.offender, kForward);
  EXPECT_EQ(g_match_flow.restart_taker, kForward);
  // The kick is taken from the line at the pass (the back has stepped a
  // little since the task was set).
  EXPECT_FLOAT_EQ(g_match_flow.restart_x, g_offside_watch.pass_line_x);
  EXPECT_NEAR(g_match_flow.restart_x, kBackX + 64.0f, 256.0f);
  EXPECT_EQ(g_match_flow.indirect_free_kick, 1);
  EXPECT_EQ(g_match_statistics.sides[0].offsides, 1);
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationOffside; }, 10 * fps));
  EXPECT_EQ(get_game_state(1), kSituationFreeKick);
  EXPECT_EQ(g_match_flow.indirect_free_kick, 1);
  // The free kick is the other side's: its first touch is a side-1 man's.
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationOpenPlay; }, 60 * fps));
  const std::uint8_t taker = g_ball_play.touch_ids[0];
  EXPECT_TRUE(taker >= 12 && taker <= 22) << int(taker);
}

INSTANTIATE_TEST_SUITE_P(Rates, OffsideInPlay, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace

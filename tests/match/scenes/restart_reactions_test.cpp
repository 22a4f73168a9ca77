// The players' reactions before a restart (state 71): the code's sub-state,
// the stop of a player still running, the switch to the walk to the
// restart places at each restart kind's step, and whole throw-ins, corners
// and goal kicks at both rates. Also the referee's restart signal (state
// 226), the restart cut-scene's kind by foot and quadrant, and the motions
// the scenes play from the generated sets.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/fade.h"
#include "core/random.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/output_recorder.h"
#include "match/harness/pad_script.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_table.h"
#include "match/scenes/flag_scenes.h"
#include "match/scenes/reaction_functions.h"
#include "match/scenes/restart_reactions.h"
#include "match/scenes/restart_scene.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/setpieces/corner.h"
#include "match/setpieces/restarts.h"
#include "writers/demo_motions.h"

namespace {

struct MotionWorldCleanup {
  ~MotionWorldCleanup() {
    free_motion_bank(5);
    kvtest::reset_motion_world();
  }
};

constexpr std::uint8_t kOutfieldRole = 5;

void reset_reaction_world(int fps_kind) {
  reset_random_streams();
  reset_screen_fade();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  set_motion_key_table(kMotionSetKeyTable.data());
  kvtest::reset_match_world(777, fps_kind);
  install_stoppage_handlers();
  kvtest::start_open_play();
  // Ids 1 and 12 keep goal, the others play outfield (the bare world gives
  // everyone the keeper's role 0).
  for (int id = 1; id <= 22; ++id) g_match_players.slots[id].role = id == 1 || id == 12 ? 0 : kOutfieldRole;
}

TEST(ReactionSubstate, CodeGivesItsChain) {
  const MotionWorldCleanup cleanup;
  reset_reaction_world(0);
  MatchPlayer& p = g_match_players.slots[6];
  PlayerTableEntry e = player_entry(&p);
  struct Case {
    std::uint8_t code;
    std::uint16_t sub;
  };
  const Case cases[] = {{3, 18}, {34, 18}, {4, 15}, {55, 15}, {62, 22}, {73, 22}, {68, 13}, {0, 13}, {61, 13}, {74, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    p.sub_state = 99;
    e.control->reaction_code = c.code;
    set_reaction_substate(e);
    EXPECT_EQ(p.sub_state, c.sub);
  }
}

// Before the restart's own step is reached a reacting player goes on; from
// it (the throw-in's step 2, the corner's 3, the goal kick's 5) he walks to
// his place in the same frame.
TEST(ReactionEnd, EachRestartKindSwitchesAtItsStep) {
  const MotionWorldCleanup cleanup;
  struct Case {
    std::uint8_t situation, step;
    bool walks;
  };
  const Case cases[] = {{kSituationThrowIn, 1, false}, {kSituationThrowIn, 2, true}, {kSituationCorner, 2, false},
                        {kSituationCorner, 3, true},   {kSituationGoalKick, 4, false}, {kSituationGoalKick, 5, true},
                        {kSituationOffside, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.situation) + " step " + std::to_string(c.step));
    reset_reaction_world(0);
    set_game_state(1, c.situation);
    set_game_state(2, c.step);
    MatchPlayer& p = kvtest::place_player(8, 0.0f, 0.0f, 0);
    p.speed = 0;
    p.action_state = kActStoppage;
    p.sub_state = 4;  // turning, the countdown running
    scene_fields::reaction_countdown(&p) = 50;
    player_state_71_update(&p);
    EXPECT_EQ(p.action_state, c.walks ? kActWalkToRestart : kActStoppage);
  }
}

// A player still running when he enters the choice never reacts: he stops
// and walks to his restart place.
TEST(ReactionChoice, RunningPlayerStopsThenWalks) {
  const MotionWorldCleanup cleanup;
  for (std::uint8_t s : {kSituationThrowIn, kSituationCorner, kSituationGoalKick, kSituationOffside}) {
    SCOPED_TRACE(s);
    reset_reaction_world(0);
    set_game_state(1, s);
    set_game_state(2, 1);
    MatchPlayer& p = kvtest::place_player(8, 0.0f, 0.0f, 0);
    set_motion(motion_player_of(p), 447, 0);
    p.speed = 3000;
    p.action_state = kActStoppage;
    p.sub_state = 0;
    g_ball_play.touch_ids[0] = 20;
    player_state_71_update(&p);
    EXPECT_EQ(p.sub_state, 8);
    for (int f = 0; f < 120 && p.action_state == kActStoppage; ++f) player_state_71_update(&p);
    EXPECT_EQ(p.action_state, kActWalkToRestart);
  }
}

// A player still on the ground in his fall motion when the choice comes
// goes on lying down (state 17 at its after-fall step), keeping the
// sub-state the choice gave him.
TEST(ReactionChoice, FallenPlayerGoesOnLyingDown) {
  const MotionWorldCleanup cleanup;
  reset_reaction_world(0);
  set_game_state(1, kSituationThrowIn);
  set_game_state(2, 1);
  MatchPlayer& p = kvtest::place_player(8, 0.0f, 0.0f, 0);
  set_motion(motion_player_of(p), 670, 0);
  p.speed = 0;
  p.action_state = kActStoppage;
  p.sub_state = 0;
  // The code his reaction at an earlier restart left.
  player_entry(&p).control->reaction_code = 54;
  g_ball_play.touch_ids[0] = 20;
  player_state_71_update(&p);
  EXPECT_EQ(p.action_state, kActDown);
  EXPECT_EQ(p.sub_state, 64);
}

// At an offside the taker's team-mate near him reacts; when someone already
// shows the code he drew he takes the other member of its pair, and with
// both members shown he still reacts, with one of the two. A mate beyond
// 2048 of the taker does not react.
TEST(ReactionChoice, OffsideMateTakesTheOtherMemberOfThePair) {
  const MotionWorldCleanup cleanup;
  struct Case {
    const char* name;
    std::uint8_t shown[2];  // codes other players in state 71 already show (0: none)
    float mate_x;
  };
  const Case cases[] = {{"none shown", {0, 0}, 1500.0f},
                        {"34 shown", {34, 0}, 1500.0f},
                        {"both shown", {34, 19}, 1500.0f},
                        {"too far", {0, 0}, 3000.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_reaction_world(0);
    set_game_state(1, kSituationOffside);
    set_game_state(2, 1);
    kvtest::place_player(9, 0.0f, 0.0f, 0);
    g_match_flow.restart_taker = 9;
    // Standing: the turning-or-slow branch, codes 34, 11, 21, 19, 6, 54.
    MatchPlayer& mate = kvtest::place_player(8, c.mate_x, 0.0f, 0);
    mate.speed = 0;
    for (int k = 0; k < 2; ++k) {
      if (!c.shown[k]) continue;
      MatchPlayer& o = kvtest::place_player(static_cast<std::uint8_t>(15 + k), -6000.0f, 3000.0f * k, 0x8000);
      o.action_state = kActStoppage;
      o.sub_state = 4;
      player_entry(&o).control->reaction_code = c.shown[k];
    }
    const int chosen = choose_offside_reaction(player_entry(&mate));
    if (c.mate_x > 2048.0f) {
      EXPECT_EQ(chosen, 0);
      continue;
    }
    ASSERT_EQ(chosen, 1);
    const std::uint8_t code = player_entry(&mate).control->reaction_code;
    EXPECT_TRUE(code == 34 || code == 11 || code == 21 || code == 19 || code == 6 || code == 54) << int(code);
    if (c.shown[0] == 34 && c.shown[1] == 0) {
      EXPECT_NE(code, 34);
    }
  }
}

class RestartReactions : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void TearDown() override { MotionWorldCleanup{}; }
};

// A whole restart: the ball goes out, players react in state 71 while it is
// prepared, nobody is still reacting a frame after the players have seen
// the restart's own step, and play runs again.
TEST_P(RestartReactions, PlayersReactThenTakeTheirPlaces) {
  struct Case {
    const char* name;
    std::uint8_t situation;
    std::uint8_t switch_step;
    float x, z;
    std::uint8_t last_toucher;
    bool reacts;
  };
  // Side 0 attacks +x; a ball over the +x goal line last played by side 0
  // gives a goal kick, by side 1 a corner. The corner and the goal kick run
  // their checks (players leaving and returning, substitutions, injuries,
  // the taker) without moving anybody: the players see the switch when
  // their fast-forward moves them again (steps 10 and 12).
  const Case cases[] = {
      {"throw-in", kSituationThrowIn, 2, 1500.0f, 8900.0f, 5, true},
      {"corner", kSituationCorner, 10, 13900.0f, 6000.0f, 15, true},
      {"goal kick", kSituationGoalKick, 12, 13900.0f, 6000.0f, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_reaction_world(GetParam().fps_kind);
    g_ball_play.touch_ids[0] = c.last_toucher;
    kvtest::place_ball(c.x, 0.0f, c.z);
    const int fps = g_sim_rate.sim_fps;
    ASSERT_TRUE(kvtest::run_match_frames_until([&] { return get_game_state(1) == c.situation; }, 30));
    int most_reacting = 0;
    int frames_past_switch = 0;
    int reacting_after_switch = 0;
    ASSERT_TRUE(kvtest::run_match_frames_until(
        [&] {
          int n = 0;
          for (int id = 1; id <= 22; ++id) n += g_match_players.slots[id].action_state == kActStoppage;
          if (get_game_state(1) == c.situation && get_game_state(2) >= c.switch_step) {
            // The players see the step in the frame after it is set.
            if (frames_past_switch++ > 0 && n > 0) reacting_after_switch = n;
          }
          most_reacting = std::max(most_reacting, n);
          return get_game_state(1) == kSituationOpenPlay;
        },
        90 * fps));
    if (c.reacts) {
      EXPECT_GT(most_reacting, 0);
    }
    EXPECT_EQ(reacting_after_switch, 0);
  }
}

TEST_P(RestartReactions, SameRestartSameMatch) {
  auto play = [] {
    reset_reaction_world(GetParam().fps_kind);
    g_ball_play.touch_ids[0] = 15;
    kvtest::place_ball(13900.0f, 0.0f, 6000.0f);
    kvtest::run_match_frames(12 * g_sim_rate.sim_fps);
    return kvtest::capture_match();
  };
  const kvtest::MatchSnapshot a = play();
  const kvtest::MatchSnapshot b = play();
  EXPECT_EQ(kvtest::first_difference(a, b), "");
}

// The close-up check of a reacting player at a throw-in (code 39: 6 in 10):
// at half a second of the wait, with no scene shot showing, one draw
// decides; a close-up sets the wait to 2.5 seconds and frames him. While it
// shows him, a skip press on the taker's pads cuts the wait to 1, and at
// two seconds a field player's caption comes up (not at a throw-in or an
// offside, nor for a keeper).
TEST_P(RestartReactions, ACloseUpShowsAReactingPlayerAndASkipEndsTheWait) {
  reset_reaction_world(GetParam().fps_kind);
  const int fps = g_sim_rate.sim_fps;
  set_game_state(1, kSituationThrowIn);
  set_game_state(2, 1);
  g_ball_play.keeper_ball_flag = 0;
  MatchPlayer& p = kvtest::place_player(6, 2000.0f, 1000.0f, 0x4000);
  auto react = [&] {
    p.speed = 0;
    p.action_state = kActStoppage;
    p.sub_state = kReactLeadPlays;
    set_motion(motion_player_of(p), 1015, 0);
    player_entry(&p).control->reaction_code = 39;
  };
  int shown = 0, not_shown = 0;
  for (std::uint32_t n = 1; n <= 20; ++n) {
    SCOPED_TRACE(n);
    react();
    end_scene_shot();
    set_match_random_state(n * 2654435761u);
    const bool expected = match_random_below(10) < 6;
    set_match_random_state(n * 2654435761u);
    g_restart_wait.situation_frames = fps / 2;
    kvtest::OutputRecorder rec;
    player_state_71_update(&p);
    EXPECT_EQ(scene_shot_subject() == 6, expected);
    EXPECT_EQ(g_restart_wait.situation_frames, expected ? fps * 5 / 2 : fps / 2);
    EXPECT_EQ(rec.spot_shots().size(), expected ? 1u : 0u);
    (expected ? shown : not_shown) += 1;
  }
  EXPECT_GT(shown, 0);
  EXPECT_GT(not_shown, 0);
  // Not at another count of the wait, and not while a shot shows.
  react();
  end_scene_shot();
  g_restart_wait.situation_frames = fps / 2 + 1;
  const std::uint32_t before = match_random_state();
  player_state_71_update(&p);
  EXPECT_EQ(match_random_state(), before);
  EXPECT_EQ(scene_shot_flags(), 0);

  // A close-up of him showing: the skip press cuts the wait.
  FixedSpotShot shot;
  shot.subject = 6;
  shot.flags = 3;
  request_fixed_spot_shot(shot);
  react();
  g_restart_wait.situation_frames = 100;
  g_match_pads.records[0].pressed = 0x1000;
  player_state_71_update(&p);
  EXPECT_EQ(g_restart_wait.situation_frames, 1);
  g_match_pads.records[0].pressed = 0;

  // The caption at two seconds, by situation and role.
  struct Caption {
    std::uint8_t situation, role;
    bool posted;
  };
  const Caption captions[] = {{kSituationGoalKick, 5, true}, {kSituationCorner, 5, true}, {kSituationThrowIn, 5, false},
                              {kSituationOffside, 5, false}, {kSituationGoalKick, 0, false}};
  for (const Caption& c : captions) {
    SCOPED_TRACE(int(c.situation) * 10 + c.role);
    set_game_state(1, c.situation);
    set_game_state(2, 0);
    react();
    p.role = c.role;
    g_restart_wait.situation_frames = 2 * fps;
    kvtest::OutputRecorder rec;
    player_state_71_update(&p);
    EXPECT_EQ(rec.find({kvtest::Out::kHudPlayerCaption, 6}) >= 0, c.posted);
  }
  end_scene_shot();
}

// Whole throw-ins in which a player shows a reaction that may earn a
// close-up (code 39, held on as the wait nears its half second): with the
// close-up the wait runs on to 2.5 seconds, the throw-in's own camera at
// its take ends the shot, nobody is still reacting after the throw-in's step 2, and play
// runs again; without it the throw-in goes on as before.
TEST_P(RestartReactions, AThrowInWithACloseUpStillRestarts) {
  int with_close_up = 0, without = 0;
  for (std::uint32_t n = 1; n <= 12; ++n) {
    reset_reaction_world(GetParam().fps_kind);
    // The match on the screen, as the game shows it: the stoppage then has
    // its wait.
    for (int i = 0; i < 300 && !screen_shown(); ++i) {
      request_screen_fade(kFadeKindIn, 255);
      draw_screen_fade();
    }
    ASSERT_TRUE(screen_shown());
    g_ball_play.touch_ids[0] = 5;
    kvtest::place_ball(1500.0f, 0.0f, 8900.0f);
    const int fps = g_sim_rate.sim_fps;
    ASSERT_TRUE(kvtest::run_match_frames_until([&] { return get_game_state(1) == kSituationThrowIn; }, 30));
    set_match_random_state(n * 2654435761u);
    bool close_up = false, shot_at_take = false;
    int reacting_after_switch = 0, frames_past_switch = 0, longest_wait = 0;
    ASSERT_TRUE(kvtest::run_match_frames_until(
        [&] {
          const std::int32_t wait = g_restart_wait.situation_frames;
          MatchPlayer& r = g_match_players.slots[6];
          if (get_game_state(1) == kSituationThrowIn && get_game_state(2) == 1 && wait > fps / 2 && wait <= fps / 2 + 2 &&
              r.action_state == kActStoppage) {
            r.sub_state = kReactLeadPlays;
            player_entry(&r).control->reaction_code = 39;
            if (motion_player_of(r)->motion_id != 1015) set_motion(motion_player_of(r), 1015, 0);
          }
          if (get_game_state(1) == kSituationThrowIn && get_game_state(2) == 1) longest_wait = std::max(longest_wait, wait);
          // The throw-in taken (its step 13): its own camera has ended the shot.
          if (get_game_state(1) == kSituationThrowIn && get_game_state(2) == 13) shot_at_take = shot_at_take || scene_shot_flags() != 0;
          close_up = close_up || (get_game_state(1) == kSituationThrowIn && scene_shot_flags() != 0);
          int reacting = 0;
          for (int id = 1; id <= 22; ++id) reacting += g_match_players.slots[id].action_state == kActStoppage;
          if (get_game_state(1) == kSituationThrowIn && get_game_state(2) >= 2) {
            if (frames_past_switch++ > 0 && reacting > 0) reacting_after_switch = reacting;
          }
          return get_game_state(1) == kSituationOpenPlay;
        },
        90 * fps));
    SCOPED_TRACE(n);
    if (close_up) {
      EXPECT_GE(longest_wait, fps * 5 / 2 - 1);
      EXPECT_LE(longest_wait, fps * 5 / 2);
    } else {
      EXPECT_LE(longest_wait, fps * 3 / 2);
    }
    EXPECT_FALSE(shot_at_take) << "the throw-in's own camera ends the shot";
    EXPECT_EQ(reacting_after_switch, 0);
    (close_up ? with_close_up : without) += 1;
  }
  EXPECT_GT(with_close_up, 0) << "no throw-in brought a close-up";
  EXPECT_GT(without, 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, RestartReactions, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

// The referee's signal by his speed band, his facing and the side of the
// last player on the ball.
TEST(RefereeSignal, CodeBySpeedFacingAndSide) {
  struct Case {
    const char* name;
    std::int32_t speed;
    std::uint16_t facing;
    int side;
    std::uint8_t code;
    bool turns;
    std::uint16_t target;
    int mirror;
  };
  const Case cases[] = {
      {"side 1, 0x3000, slow", 1000, 0x3000, 1, 1, false, 0, -1},
      {"side 1, 0x3000, fast", 3000, 0x3000, 1, 4, false, 0, -1},
      {"side 1, 0xc000 along", 1000, 0xc000, 1, 1, false, 0, -1},
      {"side 0, 0xc000 slanted", 1000, 0xc000, 0, 2, false, 0, 1},
      {"side 0, 0xd000 along", 1000, 0xd000, 0, 0, true, 0x8000, -1},
      {"side 0, 0x3000 along, fast", 3000, 0x3000, 0, 3, true, 0x8000, -1},
      {"side 1, 0x4000 slanted, fast", 3000, 0x4000, 1, 5, false, 0, 0},
      {"side 1, 0x4000 slanted, slow", 100, 0x4000, 1, 2, false, 0, 1},
      {"backward like slow", -500, 0x4000, 1, 2, false, 0, 1},
      {"side 1 across", 1000, 0x8000, 1, 0, true, 0, -1},
      {"side 0 across, fast", 3000, 0x8000, 0, 4, false, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint16_t target = 0x1234;
    int mirror = 9;
    EXPECT_EQ(referee_signal_code(c.speed, c.facing, c.side, target, mirror), c.code);
    EXPECT_EQ(target, c.turns ? c.target : 0x1234);
    EXPECT_EQ(mirror, c.mirror);
  }
}

// The corner taker's placing scene runs only when his foot fits the corner.
TEST(RestartSceneKind, PlacingSceneByFootAndQuadrant) {
  struct Case {
    float x, z;
    std::uint32_t foot;
    bool runs;
    int quadrant;
  };
  const Case cases[] = {{13000.0f, 8000.0f, 0, true, 3},    {13000.0f, 8000.0f, 1, false, 3},
                        {-13000.0f, -8000.0f, 0, true, 0},  {-13000.0f, 8000.0f, 1, true, 1},
                        {-13000.0f, 8000.0f, 0, false, 1},  {13000.0f, -8000.0f, 1, true, 2},
                        {13000.0f, 0.0f, 1, true, 3},       {13000.0f, 0.0f, 0, false, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z) + " foot " + std::to_string(c.foot));
    EXPECT_EQ(placing_scene_fits(c.foot, c.x, c.z), c.runs);
    EXPECT_EQ(corner_quadrant(c.x, c.z), c.quadrant);
  }
}

// The generated sets hold what the scenes play: the assistant's flag motion
// of the offside-flag set runs past frame 140, where the scene ends it; the
// referee's signal motions and the lead motions of the reactions exist in
// the base banks.
TEST(RestartSceneMotions, GeneratedMotionsFitTheirUse) {
  const MotionWorldCleanup cleanup;
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  set_motion_key_table(kMotionSetKeyTable.data());
  ASSERT_TRUE(kvtest::register_scene_motion_set(142));
  EXPECT_GT(motion_length(1434), 140);
  for (std::uint16_t m : {1007, 1008, 1009, 1010, 1011, 1012}) EXPECT_GT(motion_length(m), 0) << m;
  for (int code = 0; code <= 73; ++code) {
    const LeadMotion lead = reaction_lead_motion(static_cast<std::uint8_t>(code));
    if (lead.motion && lead.motion < 1434) {
      EXPECT_GT(motion_length(lead.motion), lead.start_frame) << code;
    }
  }
}

}  // namespace

namespace {
// The restart cut-scene's sets hold what its actors play: the corner lead
// runs past the frame it is staged at, the goal kick lead has a loop that
// ends past its staged frame and reaches the frame of its end motion, the
// placing motions run past the frames they put the ball down at, and the
// placing motions carry the ball at a hand's height above the ground.
TEST(RestartSceneMotions, CutSceneMotionsFitTheirUse) {
  const MotionWorldCleanup cleanup;
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  set_motion_key_table(kMotionSetKeyTable.data());
  EXPECT_GT(motion_length(1165), 80);
  const MotionRecord* r = motion_record(1187);
  ASSERT_NE(r, nullptr);
  EXPECT_GT(2 * record_window_end_half(r) - 1, 126);
  EXPECT_LT(2 * record_window_start_half(r), 134);
  EXPECT_GT(motion_length(1187), 134);
  ASSERT_TRUE(kvtest::register_scene_motion_set(143));
  for (std::uint16_t m : {1434, 1435, 1436, 1437, 1438}) EXPECT_GT(motion_length(m), 44) << m;
  ASSERT_TRUE(kvtest::register_scene_motion_set(144));
  EXPECT_GT(motion_length(1456), 150);
  EXPECT_GT(motion_length(1457), 130);
}
}  // namespace

namespace {
class RestartCutScene : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void TearDown() override { MotionWorldCleanup{}; }
};

// A corner in preparation, its players placed, the scene's set loaded; the
// scene is then entered as the corner would enter it.
MatchPlayer& corner_prepared(int fps_kind, int set_key) {
  reset_reaction_world(fps_kind);
  g_ball_play.touch_ids[0] = 15;
  kvtest::place_ball(13900.0f, 0.0f, 6000.0f);
  EXPECT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationCorner; }, 30));
  kvtest::run_match_frames(g_sim_rate.sim_fps);
  EXPECT_TRUE(kvtest::register_scene_motion_set(set_key));
  // The corner goes to side 0; its last player on the ball is of side 1.
  MatchPlayer& m = g_match_players.slots[15];
  g_ball_play.touch_ids[0] = m.id;
  return m;
}

void enter_scene() {
  set_game_state(1, 26);
  set_game_state(2, 0);
}

// The placing scene entered: the corner taken from the spot on the side of
// the taker's stronger foot; the taker is returned.
MatchPlayer& placing_scene_entered(int fps_kind) {
  corner_prepared(fps_kind, 144);
  MatchPlayer& k = player_by_id(g_match_flow.restart_taker);
  const std::uint32_t foot = squad_ability_word(squad_player_of(k), 0) & 1;
  g_match_flow.restart_x = 13465.0f;
  g_match_flow.restart_z = foot ? -8729.0f : 8729.0f;
  enter_scene();
  return k;
}

std::uint16_t motion_id_of(const MatchPlayer& p) {
  const MotionPlayer* mp = motion_player_of(p);
  return mp ? mp->motion_id : 0;
}

// Kind 2: the corner's last player plays his lead on into its end motion;
// his two nearest mates jog in and join with their own motions once that
// end motion reaches frames 8 and 44; the corner goes on at its step 2.
TEST_P(RestartCutScene, CornerPairLeadThenMatesJoinAtTheirFrames) {
  MatchPlayer& m = corner_prepared(GetParam().fps_kind, 143);
  set_motion(motion_player_of(m), 1165, 0);
  enter_scene();
  // His side's distance list starts with himself.
  ASSERT_EQ(m.near_ids[m.side & 1][0], m.id);
  // The scene takes the two nearest as it starts; in this crowded set-up two
  // of them can stand almost equally near, so the mates are known by the
  // motions they join with.
  float lead_frame_at_join[2] = {-1.0f, -1.0f};
  bool lead_ended = false;
  ASSERT_TRUE(kvtest::run_match_frames_until(
      [&] {
        if (get_game_state(1) != 26) return true;
        const MotionPlayer* lead = motion_player_of(m);
        lead_ended = lead_ended || lead->motion_id == 1434;
        for (const MatchPlayer& mate : g_match_players.slots) {
          if (mate.id == m.id || (mate.side & 1) != (m.side & 1)) continue;
          for (int k = 0; k < 2; ++k)
            if (lead_frame_at_join[k] < 0.0f && motion_id_of(mate) == 1435 + k)
              lead_frame_at_join[k] = lead->motion_id == 1434 ? lead->frame : 0.0f;
        }
        return false;
      },
      10 * g_sim_rate.sim_fps));
  EXPECT_TRUE(lead_ended);
  // Each mate starts in the frame after the lead reached his frame.
  const float step = motion_player_of(m)->rate;
  EXPECT_GE(lead_frame_at_join[0], 8.0f);
  EXPECT_LT(lead_frame_at_join[0], 8.0f + 2.0f * step + 1.0f);
  EXPECT_GE(lead_frame_at_join[1], 44.0f);
  EXPECT_LT(lead_frame_at_join[1], 44.0f + 2.0f * step + 1.0f);
  EXPECT_EQ(get_game_state(1), kSituationCorner);
  EXPECT_EQ(get_game_state(2), 2);
}

// Kind 1: the goal kick's last player loops his lead once, ends it in 1437
// at frame 134, and both he and his mate are handed back to the turn of
// their reaction when their end motions finish; the goal kick goes on at
// its step 4.
TEST_P(RestartCutScene, GoalKickLeadLoopsOnceThenEnds) {
  MatchPlayer& m = corner_prepared(GetParam().fps_kind, 143);
  set_motion(motion_player_of(m), 1187, 0);
  enter_scene();
  ASSERT_EQ(m.near_ids[m.side & 1][0], m.id);
  // The mate is the one the scene stages beside him as it starts (the
  // nearest then; in this crowded set-up two can stand almost equally near).
  std::uint8_t mate = kNoPlayer;
  int loops = 0;
  float last_frame = 0.0f;
  float frame_at_end = -1.0f;
  bool lead_turned = false, mate_turned = false;
  ASSERT_TRUE(kvtest::run_match_frames_until(
      [&] {
        if (get_game_state(1) != 26) return true;
        const MotionPlayer* mp = motion_player_of(m);
        if (mp->motion_id == 1187) {
          if (mp->frame < last_frame) loops += 1;
          last_frame = mp->frame;
        } else if (mp->motion_id == 1437 && frame_at_end < 0.0f) {
          frame_at_end = last_frame;
        }
        lead_turned = lead_turned || (m.action_state == kActStoppage && m.sub_state == kReactTurn);
        if (mate == kNoPlayer)
          for (const MatchPlayer& t : g_match_players.slots)
            if (t.id != m.id && t.action_state == kActStoppage && t.sub_state == kReactSceneGoalKick) mate = t.id;
        if (mate == kNoPlayer) return false;
        const MatchPlayer& t = player_by_id(mate);
        mate_turned = mate_turned || (t.action_state == kActStoppage && t.sub_state == kReactTurn);
        return false;
      },
      10 * g_sim_rate.sim_fps));
  EXPECT_EQ(loops, 1);
  EXPECT_GE(frame_at_end, 134.0f - 2.0f * motion_player_of(m)->rate);
  EXPECT_TRUE(lead_turned);
  EXPECT_TRUE(mate_turned);
  EXPECT_EQ(get_game_state(1), kSituationGoalKick);
  EXPECT_EQ(get_game_state(2), 4);
}

// Kind 0: the corner taker stands at the corner spot with the ball in his
// hands until his placing motion puts it down; the corner goes on at its
// take set-up (step 13).
TEST_P(RestartCutScene, PlacingTakerHoldsTheBallUntilHePutsItDown) {
  MatchPlayer& k = placing_scene_entered(GetParam().fps_kind);
  int held_frames = 0, filmed_frames = 0;
  float farthest = 0.0f;
  ASSERT_TRUE(kvtest::run_match_frames_until(
      [&] {
        if (get_game_state(1) != 26) return true;
        // Once staged, the scene's camera films the taker from its spot.
        if (get_game_state(2) == 2) filmed_frames += scene_shot_subject() == k.id && scene_shot_flags() != 0;
        const MotionPlayer* mp = motion_player_of(k);
        const bool holding = k.sub_state == kReactScenePlacing &&
                             ((mp->motion_id == 1456 && mp->frame < 150.0f) || (mp->motion_id == 1457 && mp->frame < 130.0f));
        if (holding) {
          // In his hands: off the ground beside him, whatever moved the
          // ball in the frame before.
          if (held_frames > 0) {
            const float dx = g_ball.m.x - k.x, dz = g_ball.m.z - k.z;
            farthest = std::max(farthest, std::sqrt(dx * dx + dz * dz));
            EXPECT_GT(std::fabs(g_ball.m.y), 1.0f);
          }
          held_frames += 1;
          g_ball.m.x += 1000.0f;
          g_ball.m.y = 0.0f;
        }
        return false;
      },
      10 * g_sim_rate.sim_fps));
  EXPECT_GT(held_frames, 20);
  EXPECT_LT(farthest, 200.0f) << "the ball stays in the taker's hands";
  EXPECT_GT(filmed_frames, 0);
  EXPECT_EQ(scene_shot_flags(), 0) << "the scene's end lets the camera go";
  EXPECT_EQ(get_game_state(1), kSituationCorner);
  EXPECT_EQ(get_game_state(2), 13);
}

// Once the scene has faded in, a new press of a skip button on the taker's
// pads ends it at once; a press before the fade-in has finished, or a
// button only held on, does not.
TEST_P(RestartCutScene, ANewSkipPressAfterTheFadeInEndsTheScene) {
  placing_scene_entered(GetParam().fps_kind);
  const int fps = g_sim_rate.sim_fps;
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) == 2; }, 5 * fps));
  constexpr std::uint32_t kStart = 0x8;
  kvtest::set_pad(0, kStart);
  kvtest::run_match_frames(1);
  EXPECT_EQ(get_game_state(2), 2) << "pressed before the fade-in";
  // The harness draws no fade: the scene's bound on it (2 seconds) ends
  // the wait. The scene itself runs 3 seconds.
  for (int i = 0; i < 2 * fps + 2; ++i) {
    kvtest::set_pad(0, kStart);
    kvtest::run_match_frames(1);
  }
  EXPECT_EQ(get_game_state(2), 2) << "held on";
  kvtest::set_pad(0, 0);
  kvtest::run_match_frames(1);
  kvtest::set_pad(0, kStart);
  kvtest::run_match_frames(1);
  EXPECT_EQ(get_game_state(2), 3);
  kvtest::clear_pads();
}

// What a whole restart showed of its cut-scene.
struct SceneRun {
  int entries = 0;
  std::uint8_t entered_from = 0, entered_at = 0;
  int scene_frames = 0;
  std::uint8_t staged_substate = 0;
  std::uint8_t back_to = 0, back_at = 0;
  bool taken = false;
};

// Plays the restart from its set-up on until play runs again, noting the
// cut-scene: where it was entered from, how long it ran, the sub-state its
// main player was staged in, where it handed back, and whether the taker
// then struck the ball.
SceneRun play_restart_with_scene(std::uint8_t restart, std::uint8_t main_player, std::uint8_t lead_code) {
  SceneRun run;
  std::uint8_t last_situation = restart, last_step = 0;
  bool in_scene = false;
  EXPECT_TRUE(kvtest::run_match_frames_until(
      [&] {
        const std::uint8_t s = get_game_state(1), step = get_game_state(2);
        // The scene's lead motion, as the reaction code gives it, for the
        // last player on the ball while the restart's pause runs.
        if (lead_code != 0 && s == restart && step == (restart == kSituationCorner ? 1 : 3) && run.entries == 0) {
          MatchPlayer& m = player_by_id(main_player);
          if (m.action_state != kActStoppage || player_entry(&m).control->reaction_code != lead_code) {
            m.speed = 0;
            m.action_state = kActStoppage;
            m.sub_state = kReactLead;
            player_entry(&m).control->reaction_code = lead_code;
          }
        }
        if (s == kSituationCornerScene) {
          if (!in_scene) {
            run.entries += 1;
            // The first scene is the one asked about (a corner may show its
            // taker's own scene after a lead's).
            if (run.entries == 1) {
              run.entered_from = last_situation;
              run.entered_at = last_step;
            }
          }
          in_scene = true;
          run.scene_frames += 1;
          const std::uint8_t id = restart == kSituationCorner && lead_code == 0 ? g_match_flow.restart_taker : main_player;
          const MatchPlayer& m = player_by_id(id);
          if (m.action_state == kActStoppage && m.sub_state >= kReactScenePlacing && m.sub_state <= kReactSceneGoalKick)
            run.staged_substate = static_cast<std::uint8_t>(m.sub_state);
        } else if (in_scene) {
          in_scene = false;
          if (run.entries == 1) {
            run.back_to = s;
            run.back_at = step;
          }
        }
        if (run.entries > 0 && !in_scene && is_player_id(g_match_flow.restart_taker)) {
          const MatchPlayer& t = player_by_id(g_match_flow.restart_taker);
          run.taken = run.taken || t.action_state == kActFreeKick || g_match_flow.restart_kind == kRestartKindTaken;
        }
        last_situation = s;
        last_step = step;
        return s == kSituationOpenPlay;
      },
      90 * g_sim_rate.sim_fps));
  return run;
}

// The corner's own scene: with the taker's foot fitting the flag's quadrant
// and the trait bits that raise its chance, a draw that brings it on is
// found within a few; the scene is entered once everyone stands ready (the
// fast-forward, step 10), the taker places the ball for 3 seconds, the
// corner goes on at its take set-up (13) and is taken.
TEST_P(RestartCutScene, ACornersOwnSceneThenTheCornerIsTaken) {
  SceneRun run;
  std::uint32_t draw = 0;
  for (draw = 1; draw <= 24 && run.entries == 0; ++draw) {
    reset_reaction_world(GetParam().fps_kind);
    ASSERT_TRUE(kvtest::register_scene_motion_set(144));
    for (int id = 1; id <= 11; ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      SquadPlayer& sp = g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize];
      sp.ability[0] &= ~1u;
      sp.trait_flags |= 0x8000u | 0x10000u;
    }
    g_ball_play.touch_ids[0] = 15;
    kvtest::place_ball(13900.0f, 0.0f, 6000.0f);
    ASSERT_TRUE(kvtest::run_match_frames_until(
        [] { return get_game_state(1) == kSituationCorner && get_game_state(2) == 10; }, 60 * g_sim_rate.sim_fps));
    set_match_random_state(draw * 2654435761u);
    run = play_restart_with_scene(kSituationCorner, 0, 0);
  }
  SCOPED_TRACE("draw " + std::to_string(draw - 1));
  ASSERT_EQ(run.entries, 1) << "no draw brought the scene on";
  EXPECT_EQ(run.entered_from, kSituationCorner);
  EXPECT_EQ(run.entered_at, 10);
  EXPECT_EQ(run.staged_substate, kReactScenePlacing);
  EXPECT_GE(run.scene_frames, 3 * g_sim_rate.sim_fps);
  EXPECT_EQ(run.back_to, kSituationCorner);
  EXPECT_EQ(run.back_at, 13);
  EXPECT_TRUE(run.taken);
}

// The corner's own scene is refused while the interface has still to take
// a value display request or a score-display update, or while the match
// blocks its scenes; the draws are made all the same.
TEST(CornerSceneChoice, RefusedWhileADisplayWaitsOrScenesAreBlocked) {
  const MotionWorldCleanup cleanup;
  struct Case {
    const char* name;
    bool value_pending, score_pending, blocked;
  };
  const Case cases[] = {{"free", false, false, false},
                        {"value request waiting", true, false, false},
                        {"score display waiting", false, true, false},
                        {"scenes blocked", false, false, true}};
  static bool value_pending = false, score_pending = false;
  MatchOutputs asks;
  asks.hud_value_pending = [] { return value_pending; };
  asks.score_display_pending = [] { return score_pending; };
  // A taker of style 0 with both trait bits, and a stream state whose draws
  // choose the scene.
  auto ready_taker = [] {
    reset_reaction_world(0);
    MatchPlayer& t = player_by_id(9);
    t.action_param_a = 0;
    g_team_data.squads[t.team & 1][t.squad_slot % kSquadSize].trait_flags |= 0x8000u | 0x10000u;
    g_match_flow.restart_taker = t.id;
    return &t;
  };
  std::uint32_t state = 0;
  for (std::uint32_t k = 1; k <= 64 && state == 0; ++k) {
    MatchPlayer* t = ready_taker();
    set_match_random_state(k * 2654435761u);
    if (corner_scene_choice(t)) state = k * 2654435761u;
  }
  ASSERT_NE(state, 0u);
  // The draws a style-0 taker makes: the plain roll, then the trait roll
  // when the first fails.
  set_match_random_state(state);
  if (match_random_below(100) > 10) match_random_below(100);
  const std::uint32_t after_draws = match_random_state();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchPlayer* t = ready_taker();
    value_pending = c.value_pending;
    score_pending = c.score_pending;
    install_match_outputs(asks);
    g_match_players.state.scene_block = c.blocked ? 1 : 0;
    set_match_random_state(state);
    const bool chosen = corner_scene_choice(t);
    clear_match_outputs();
    const bool free = !c.value_pending && !c.score_pending && !c.blocked;
    EXPECT_EQ(chosen, free);
    if (!free) {
      EXPECT_EQ(match_random_state(), after_draws);
    }
  }
}

// The scenes of a last player on the ball who plays the lead motion his
// reaction gives (code 68 at a corner, 36 at a goal kick): entered after
// the whistle's pause, played with his mates, handed back to the restart's
// fade, and the restart taken.
TEST_P(RestartCutScene, ALeadMotionAfterTheWhistleBringsTheSceneOn) {
  struct Case {
    const char* name;
    std::uint8_t restart, last_toucher, code, set_key, entered_at, staged, back_at;
  };
  // Side 0 attacks +x: over the +x goal line off side 1 a corner, off side
  // 0 a goal kick.
  const Case cases[] = {
      {"corner", kSituationCorner, 15, 68, 143, 1, kReactScenePair, 2},
      {"goal kick", kSituationGoalKick, 5, 36, 143, 3, kReactSceneGoalKick, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_reaction_world(GetParam().fps_kind);
    ASSERT_TRUE(kvtest::register_scene_motion_set(c.set_key));
    g_ball_play.touch_ids[0] = c.last_toucher;
    kvtest::place_ball(13900.0f, 0.0f, 6000.0f);
    ASSERT_TRUE(kvtest::run_match_frames_until([&] { return get_game_state(1) == c.restart; }, 30));
    const SceneRun run = play_restart_with_scene(c.restart, c.last_toucher, c.code);
    ASSERT_GE(run.entries, 1);
    EXPECT_EQ(run.entered_from, c.restart);
    EXPECT_EQ(run.entered_at, c.entered_at);
    EXPECT_EQ(run.staged_substate, c.staged);
    EXPECT_GE(run.scene_frames, 4 * g_sim_rate.sim_fps);
    EXPECT_EQ(run.back_to, c.restart);
    EXPECT_EQ(run.back_at, c.back_at);
    EXPECT_TRUE(run.taken);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, RestartCutScene, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });
}  // namespace

namespace {
// The keepers' own reactions at a corner. Side 0 attacks +x; the ball went
// over the +x goal line off side 1's player 15: side 1 defends, its keeper
// (12) is the defending keeper and side 0's (1) the other one.
class KeeperRestartReaction : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_reaction_world(0);
    set_game_state(1, kSituationCorner);
    set_game_state(2, 9);
    g_ball_play.touch_ids[0] = 15;
    kvtest::place_ball(13465.0f, 0.0f, 8729.0f);
  }
  void TearDown() override { MotionWorldCleanup{}; }
};

MatchPlayer& standing_keeper(std::uint8_t id, float x, float z, std::uint16_t facing) {
  MatchPlayer& k = kvtest::place_player(id, x, z, facing);
  set_motion(motion_player_of(k), 447, 0);
  k.speed = 0;
  k.action_state = kActStoppage;
  k.sub_state = 0;
  kvtest::refresh_player_geometry();
  return k;
}

// The other keeper, standing, turns toward the halfway line; off the ground
// he does not react.
TEST_F(KeeperRestartReaction, OtherKeeperTurnsToTheHalfwayLineWhenStanding) {
  MatchPlayer& k = standing_keeper(1, -12000.0f, 1000.0f, 0x8000);
  ASSERT_EQ(choose_corner_reaction(player_entry(&k)), 1);
  const std::uint8_t code = player_entry(&k).control->reaction_code;
  EXPECT_TRUE(code == 64 || code == 73) << int(code);
  EXPECT_EQ(scene_fields::target_facing(&k), angle_to_point(k.x, k.z, 0.0f, k.z));
  k.y = -400.0f;
  EXPECT_EQ(choose_corner_reaction(player_entry(&k)), 0);
}

// The defending keeper's reactions over many draws stay within his own
// codes, and the second of his two nearest mates standing close in front
// of him brings code 27, facing that mate, in some of them.
TEST_F(KeeperRestartReaction, DefendingKeeperReactsWithHisOwnCodes) {
  MatchPlayer& k = standing_keeper(12, 12800.0f, 0.0f, 0x8000);
  kvtest::place_player(16, 12300.0f, -100.0f, 0);
  MatchPlayer& mate = kvtest::place_player(13, 12100.0f, 300.0f, 0);
  kvtest::place_player(7, 9000.0f, 3000.0f, 0);
  kvtest::refresh_player_geometry();
  std::set<int> codes;
  int chosen = 0;
  for (std::uint32_t draw = 1; draw <= 200; ++draw) {
    set_match_random_state(draw * 2654435761u);
    set_motion(motion_player_of(k), 447, 0);
    k.sub_state = 0;
    scene_fields::target_facing(&k) = k.facing;
    player_entry(&k).control->reaction_code = 0;
    if (!choose_corner_reaction(player_entry(&k))) continue;
    chosen += 1;
    const int code = player_entry(&k).control->reaction_code;
    codes.insert(code);
    if (code == 27) {
      EXPECT_EQ(scene_fields::target_facing(&k), angle_to_point(k.x, k.z, mate.x, mate.z));
    }
  }
  EXPECT_GT(chosen, 100);
  for (const int c : codes) EXPECT_TRUE(c == 0 || c == 10 || c == 27 || c == 42 || c == 43 || c == 64 || c == 69 || c == 70 || c == 73) << c;
  EXPECT_TRUE(codes.count(27)) << "the mate in front is never faced";
}
}  // namespace

// A player who goes down lies, gets up and returns to play.
#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

#include "match/actions/contest/contact_states.h"
#include "match/actions/contest/getting_up.h"
#include "match/ai/tactics/match_injuries.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "graphics/characters/motion_banks.h"
#include "match/harness/match_harness.h"
#include "match/harness/output_recorder.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/scenes/foul_situation.h"
#include "match/scenes/player_down.h"
#include "match/scenes/player_table.h"

namespace {

bool down_or_getting_up(std::uint8_t state) { return state == 16 || state == 17 || state == 20 || state == 70; }

// A minor injury (class 1) of the player with its grade row, marked by the
// contact that put him down.
void hurt(const MatchPlayer& p, std::uint8_t grade_row) {
  SquadPlayer& q = g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize];
  q.injury_kind = 4;
  q.injury_level = 5;
  q.injury_class = 1;
  q.injury_grade = grade_row;
  g_match_injuries.down = InjuryMarker{1, p.id, static_cast<std::uint8_t>(p.team & 1), p.squad_slot};
}

// Both simulation rates.
class GettingUp : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { kvtest::reset_scenario(4242, GetParam()); }
  static std::uint16_t motion(const MatchPlayer& p) { return motion_player_of(p)->motion_id; }
};

// A fall in open play ends with the player back on his feet and in play,
// having been on the ground on the way.
TEST_P(GettingUp, FallenPlayerGetsUpAndReturnsToPlay) {
  struct Case {
    const char* name;
    std::uint16_t move_angle;  // against the facing 0: picks the fall
    std::uint16_t sub_state;
  };
  const Case cases[] = {{"knocked back", 0, 0}, {"stumble", 0x4000, 0}, {"stagger", 0x8000, 0}, {"trip", 0, 16}};
  for (const Case& k : cases) {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(4242, GetParam());
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = 6, .x = -3000.0f, .z = 1500.0f, .speed = 3000, .motion = 20, .action_state = 20, .sub_state = k.sub_state});
    p.move_angle = k.move_angle;
    bool was_down = false;
    int frames = 0;
    const int limit = 10 * g_sim_rate.sim_fps;
    for (; frames < limit && down_or_getting_up(p.action_state); ++frames) {
      kvtest::run_scenario_frames(1);
      was_down = was_down || p.action_state == 17 || p.action_state == 70;
    }
    EXPECT_LT(frames, limit) << k.name << ": still in state " << int(p.action_state) << "/" << p.sub_state
                             << " motion " << motion(p);
    EXPECT_TRUE(was_down) << k.name;
  }
}

// The wait on the ground is an even count of 6 to 18 frames at 60 Hz, and
// two frames come off it each frame.
TEST_P(GettingUp, WaitOnTheGroundIsShortAndRandom) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .x = -3000.0f, .motion = 901, .action_state = 20});
  enter_state_17_wait(&p);
  ASSERT_EQ(p.action_state, 17);
  ASSERT_EQ(p.sub_state, 10);
  const int lo = g_scaled_frames.entry[6];
  EXPECT_GE(p.wait_timer, lo);
  EXPECT_LE(p.wait_timer, lo + 12);
  EXPECT_EQ(motion(p), 901);
  EXPECT_EQ(p.speed, 0);
}

// Which get-up motion a field player chooses by where the ball will be.
TEST_P(GettingUp, GetUpMotionFollowsTheBall) {
  struct Case {
    const char* name;
    float ball_x, ball_z;  // the player lies at the origin facing +x
    std::uint16_t motion, sub_state;
  };
  const Case cases[] = {{"far, in front", 3000.0f, 0.0f, 670, 6},  {"far, beside", 0.0f, 3000.0f, 672, 7},
                        {"far, behind", -3000.0f, 0.0f, 671, 9},  {"near, in front", 300.0f, 0.0f, 673, 2},
                        {"near, beside", 0.0f, -300.0f, 675, 3},  {"near, behind", -300.0f, 0.0f, 674, 4}};
  for (const Case& k : cases) {
    kvtest::reset_scenario(4242, GetParam());
    kvtest::place_moving_ball(k.ball_x, kBallRestHeight, k.ball_z, 0, 0);
    MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .motion = 901, .action_state = 17, .sub_state = 10});
    p.wait_timer = 0;
    player_state_17_update(&p);
    EXPECT_EQ(motion(p), k.motion) << k.name;
    EXPECT_EQ(p.sub_state, k.sub_state) << k.name;
  }
}

// With play stopped a fallen player gets up slowly, and leaves the state
// for the restart.
TEST_P(GettingUp, PlayStoppedGivesTheSlowGetUp) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .motion = 901, .action_state = 17, .sub_state = 10});
  p.wait_timer = 0;
  set_game_state(1, kSituationThrowIn);
  player_state_17_update(&p);
  EXPECT_EQ(motion(p), 677);
  EXPECT_EQ(p.sub_state, 5);
  for (int i = 0; i < 20 * g_sim_rate.sim_fps && p.action_state == 17; ++i) {
    advance_motion(motion_player_of(p));
    player_state_17_update(&p);
  }
  EXPECT_EQ(p.action_state, 253);
}

// The lying frames of the fall motions lay a player down once.
TEST_P(GettingUp, FallMotionsLayThePlayerDownAtTheirFrame) {
  struct Case {
    std::uint16_t motion;
    float frame;
    bool lies;
  };
  const Case cases[] = {{388, 18, true}, {595, 10, true}, {596, 26, true}, {670, 2, true},
                        {901, 0, true},  {388, 30, false}, {20, 0, false}};
  for (const Case& k : cases) {
    kvtest::reset_scenario(4242, GetParam());
    MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .motion = k.motion, .action_state = 20});
    motion_player_of(p)->frame = k.frame;
    EXPECT_EQ(enter_lying_state(&p), k.lies) << k.motion << " at " << k.frame;
    EXPECT_EQ(p.action_state, k.lies ? 70 : 20) << k.motion;
    EXPECT_FALSE(enter_lying_state(&p)) << "a lying player is laid down once";
  }
}

// A player laid down gets up at once in open play; with play stopped for a
// foul the fall first plays out. A lying player who gets up while the ball
// is not live for him (an advantage running, a restart) gets up slowly in
// the getting-up state, not held in this state's treatment step.
TEST_P(GettingUp, LyingPlayerGetsUpByHowHeWentDown) {
  struct Case {
    const char* name;
    std::uint8_t situation;
    bool advantage;
    std::uint16_t motion;
    float frame;
    std::uint8_t state;
    std::uint16_t sub_state;
  };
  const Case cases[] = {{"stumble in play", kSituationOpenPlay, false, 596, 26, 20, 32},
                        {"forward fall in play", kSituationOpenPlay, false, 388, 18, 17, 35},
                        {"lying in play", kSituationOpenPlay, false, 901, 0, 17, 6},
                        {"lying while an advantage runs", kSituationOpenPlay, true, 901, 0, 17, 5},
                        {"lying at a free kick", kSituationFreeKick, false, 901, 0, 17, 5},
                        {"stumble at a foul", kSituationFoul, false, 596, 26, 70, 1},
                        {"late in the fall at a foul", kSituationFoul, false, 596, 31, 20, 32}};
  for (const Case& k : cases) {
    kvtest::reset_scenario(4242, GetParam());
    MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .x = -3000.0f, .motion = k.motion, .action_state = 70});
    motion_player_of(p)->frame = k.frame;
    set_game_state(1, k.situation);
    if (k.advantage) g_foul_watch.called.advantage_timer = 1;
    player_state_70_update(&p);
    EXPECT_EQ(p.action_state, k.state) << k.name;
    EXPECT_EQ(p.sub_state, k.sub_state) << k.name;
  }
}

// Got up slowly while the advantage runs, he is back in play once the
// get-up motion has played, within a few seconds.
TEST_P(GettingUp, SlowGetUpEndsInPlay) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario(4242, GetParam());
  MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .x = -3000.0f, .motion = 901, .action_state = 70});
  set_game_state(1, kSituationOpenPlay);
  g_foul_watch.called.advantage_timer = 1;
  player_state_70_update(&p);
  g_foul_watch.called.advantage_timer = kNoFoulWatch;
  const int limit = 5 * g_sim_rate.sim_fps;
  int frames = 0;
  for (; frames < limit && down_or_getting_up(p.action_state); ++frames) kvtest::run_scenario_frames(1);
  EXPECT_LT(frames, limit) << "still in state " << int(p.action_state) << "/" << p.sub_state;
}

// Down in play in the opponents' half, away from the ball, a lying player
// appeals to the referee from the ground: facing away from him he turns to
// him (code 42), facing him he appeals where he lies (43), and in between he
// gets up. The appeal then plays its motion.
TEST_P(GettingUp, DownInTheOpponentsHalfHeAppealsToTheReferee) {
  struct Case {
    const char* name;
    std::uint16_t facing;  // the referee stands at +z from him, direction 0xc000
    std::uint8_t code;
    std::uint8_t state;
    std::uint16_t sub_state;
  };
  const Case cases[] = {{"facing away from the referee", 0x4000, 42, 70, 9},
                        {"facing the referee", 0xc000, 43, 70, 9},
                        {"side on to the referee", 0x0000, 255, 17, 6}};
  for (const Case& k : cases) {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(4242, GetParam());
    MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .x = 0.0f, .z = 0.0f, .motion = 901, .action_state = 70});
    p.x = (p.side & 1) == 0 ? 6000.0f : -6000.0f;
    p.facing = p.move_angle = k.facing;
    MatchPlayer& ref = g_match_players.slots[0];
    ref.x = p.x;
    ref.z = p.z + 3000.0f;
    kvtest::place_ball(-p.x, kBallRestHeight, 0.0f);
    set_game_state(1, kSituationOpenPlay);
    player_entry(&p).control->reaction_code = 255;
    player_state_70_update(&p);
    EXPECT_EQ(p.action_state, k.state) << k.name;
    if (k.state != 70) continue;
    EXPECT_EQ(p.sub_state, k.sub_state) << k.name;
    EXPECT_EQ(player_entry(&p).control->reaction_code, k.code) << k.name;
    if (k.code == 42) {
      EXPECT_EQ(p.wanted_angle, angle_to_point(p.x, p.z, ref.x, ref.z)) << k.name << ": not turned to the referee";
    }
    player_state_70_update(&p);
    EXPECT_EQ(p.sub_state, 10) << k.name << ": the appeal is not played";
    // The appeal plays out and he is back in play.
    int frames = 0;
    for (; frames < 10 * g_sim_rate.sim_fps && p.action_state == 70; ++frames) kvtest::run_scenario_frames(1);
    EXPECT_NE(p.action_state, 70) << k.name << ": still down in sub-state " << p.sub_state;
  }
}

// Down at a foul but not hurt, he reacts from the ground once his fall has
// played out (he does not simply get up), and once play goes on again he is
// back in it when his reaction is over; hurt, he lies by his injury's grade.
TEST_P(GettingUp, AtAFoulTheFallenReactByHowBadlyTheyAreHurt) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario(4242, GetParam());
  MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .x = -3000.0f, .motion = 901, .action_state = 70});
  set_game_state(1, kSituationFoul);
  set_game_state(2, 3);
  player_entry(&p).control->reaction_code = 255;
  player_state_70_update(&p);
  ASSERT_EQ(p.sub_state, 1);
  for (int i = 0; i < 3 && p.sub_state <= 2; ++i) player_state_70_update(&p);
  EXPECT_EQ(p.action_state, 70) << "got up at once at a foul";
  const std::uint8_t code = player_entry(&p).control->reaction_code;
  const std::uint8_t reactions[] = {42, 43, 44, 45, 69, 70, 71};
  EXPECT_NE(std::find(std::begin(reactions), std::end(reactions), code), std::end(reactions)) << int(code);
  set_game_state(1, kSituationOpenPlay);
  int frames = 0;
  for (; frames < 15 * g_sim_rate.sim_fps && p.action_state == 70; ++frames) kvtest::run_scenario_frames(1);
  EXPECT_NE(p.action_state, 70) << "still down at the free kick, sub-state " << p.sub_state << " code " << int(code)
                                << " motion " << motion(p) << " frame " << motion_player_of(p)->frame;

  // Hurt (a minor injury, grade row 2), he lies injured.
  kvtest::reset_scenario(4242, GetParam());
  MatchPlayer& h = kvtest::place_scenario_player({.id = 6, .x = -3000.0f, .motion = 901, .action_state = 70});
  hurt(h, 2);
  set_game_state(1, kSituationFoul);
  for (int i = 0; i < 5 && !player_lying_injured(&h); ++i) player_state_70_update(&h);
  EXPECT_TRUE(player_lying_injured(&h)) << "sub-state " << h.sub_state;
  EXPECT_EQ(player_entry(&h).control->reaction_code, 67);
}

// Hurt in play, he goes down with the injury notice; not hurt, no notice.
TEST_P(GettingUp, HurtInPlayTheInjuryNoticeGoesUp) {
  for (const bool is_hurt : {true, false}) {
    kvtest::reset_scenario(4242, GetParam());
    MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .x = -3000.0f, .motion = 901, .action_state = 70});
    if (is_hurt) hurt(p, 3);
    set_game_state(1, kSituationOpenPlay);
    kvtest::OutputRecorder rec;
    for (int i = 0; i < 3 && p.action_state == 70 && p.sub_state <= 2; ++i) player_state_70_update(&p);
    const kvtest::RecordedOutput notice{kvtest::Out::kHudEventBanner, kBannerInjury};
    if (is_hurt) {
      EXPECT_EQ(p.sub_state, 11) << "not lying by his injury";
      const int at = rec.find(notice);
      ASSERT_GE(at, 0) << "no injury notice";
      EXPECT_GE(rec.find({kvtest::Out::kHudEventBannerPost}, at), 0) << "the notice is not shown";
    } else {
      EXPECT_EQ(rec.find(notice), -1);
    }
  }
}

// Lying injured, each lying motion leads on to the next: as it ends, as the
// stoppage for him goes on, and to the injury scene's own motion by the
// scene's bank once that scene stands. A held fall is stepped on by hand
// (it holds its frame between the steps) and then gives the lying motion
// and code of his injury's grade row.
TEST_P(GettingUp, LyingInjuredHeMovesOnToTheStoppagesMotions) {
  struct Case {
    const char* name;
    std::uint16_t motion;
    std::uint8_t situation, step;
    int bank_key;  // of motion bank slot 5; 0 none
    std::uint8_t grade_row, level;
    std::uint16_t next;
    std::uint8_t code, grade;  // code 0: neither looked at
  };
  const Case cases[] = {
      {"held fall, grade row 4 level 5, foul scene", 1065, kSituationFoul, 3, 0, 4, 5, 1156, 63, 4},
      {"held fall, grade row 5, injury scene", 1066, kSituationInjury, 2, 0, 5, 3, 1154, 64, 5},
      {"held fall, grade row 2, players down", 1065, kSituationPlayersDown, 2, 0, 2, 3, 1150, 67, 2},
      {"on his back, grade row 3, player-down scene", 1162, kSituationPlayerDownScene, 3, 0, 3, 3, 1150, 66, 3},
      {"leg clutched on, in play", 1149, kSituationOpenPlay, 0, 0, 1, 3, 1149, 0, 0},
      {"clutching the leg at the foul scene", 1100, kSituationFoul, 3, 0, 1, 3, 1150, 0, 0},
      {"clutching the leg, treatment bank", 1100, kSituationInjury, 2, 81, 1, 3, 1435, 0, 0},
      {"clutching the head, foul bank", 1101, kSituationInjury, 2, 74, 1, 3, 1445, 0, 0},
      {"clutching the head, foul scene", 1101, kSituationFoul, 3, 0, 1, 3, 1156, 0, 0},
      {"clutching the side, players down", 1103, kSituationPlayersDown, 2, 0, 1, 3, 1154, 0, 0},
      {"leg loop, stretcher bank", 1150, kSituationInjury, 2, 75, 1, 3, 1443, 0, 0},
      {"head loop, stretcher bank", 1156, kSituationInjury, 3, 80, 1, 3, 1455, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(4242, GetParam());
    set_motion_key_table(kMotionSetKeyTable.data());
    if (c.bank_key) {
      ASSERT_TRUE(kvtest::register_scene_motion_set(c.bank_key));
    }
    MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .x = -3000.0f, .motion = c.motion, .action_state = 70});
    p.sub_state = 12;
    // Under way: a frame into the motion.
    set_motion(motion_player_of(p), c.motion, 0);
    advance_motion(motion_player_of(p));
    SquadPlayer& q = g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize];
    q.injury_grade = c.grade_row;
    q.injury_level = c.level;
    MotionPlayer* mp = motion_player_of(p);
    if (c.motion == 1065 || c.motion == 1066) mp->rate = 0.0f;
    set_game_state(1, c.situation);
    set_game_state(2, c.step);
    player_state_70_update(&p);
    EXPECT_TRUE(player_lying_injured(&p)) << "sub-state " << p.sub_state;
    EXPECT_EQ(motion(p), c.next);
    if (c.code) {
      EXPECT_EQ(player_entry(&p).control->reaction_code, c.code);
      EXPECT_EQ(g_stoppage_scene.injury_grade, c.grade);
    }
  }

  // A held fall in play is stepped on a frame at a time and holds between
  // the steps; once over it is the lying motion of his grade row (1: the
  // leg clutched, as the held motion's follow-up).
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario(4242, GetParam());
  MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .x = -3000.0f, .motion = 1065, .action_state = 70});
  p.sub_state = 12;
  set_game_state(1, kSituationOpenPlay);
  MotionPlayer* mp = motion_player_of(p);
  set_motion(mp, 1065, 0);
  mp->rate = 0.0f;
  const float start = mp->frame;
  player_state_70_update(&p);
  ASSERT_EQ(motion(p), 1065);
  EXPECT_FLOAT_EQ(mp->frame, start + g_motion_table.base_rate) << "not stepped";
  EXPECT_EQ(mp->rate, 0.0f) << "not held between the steps";
  for (int i = 0; i < 20 * g_sim_rate.sim_fps && motion(p) == 1065; ++i) player_state_70_update(&p);
  EXPECT_EQ(motion(p), 1100) << "the held fall does not go on to the leg clutched";
  EXPECT_EQ(player_entry(&p).control->reaction_code, 62);
  EXPECT_TRUE(player_lying_injured(&p));
}

INSTANTIATE_TEST_SUITE_P(BothRates, GettingUp, ::testing::Values(0, 1));

}  // namespace

// Contact in play, frame by frame through the whole match frame at both
// logic rates: two figures that run into each other collide and one goes
// down and gets up again; a last-man tackle from behind is called with the
// card its points earn; a loose ball is run down by the nearer player. Each
// scene played twice from one seed gives the same match state.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "graphics/data/skeleton_post.h"
#include "match/ai/tactics/match_officials.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/harness/seed_scan.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kRunner = 6;       // side 0, attacking +x
constexpr std::uint8_t kOpponent = 17;    // side 1
constexpr std::uint32_t kSeed = 2718;
// The head-on scene's first seed and how many it may try: the scenario
// world has no stoppage handlers, so nobody moves once the foul's situation
// begins, and the scene needs a seed whose whistle comes after the tumbled
// player is up (seed 2718's whistles while he is still in his reaction).
// Whether the meeting is judged a foul at all turns on the seed's draws as
// well (the reactions the two draw as they meet, and a challenger already
// reeling is judged for nothing), so the scan takes a seed that brings a
// called foul; who is judged for it is checked on that seed.
constexpr std::uint32_t kHeadOnSeed = 21;
constexpr std::uint32_t kHeadOnSeeds = 20;

using kvtest::RateCase;

bool down_or_getting_up(std::uint8_t s) { return s == 16 || s == 17 || s == 20 || s == 70; }
std::uint16_t motion(const MatchPlayer& p) { return motion_player_of(p)->motion_id; }
std::string where(const MatchPlayer& p) {
  return "state " + std::to_string(p.action_state) + "/" + std::to_string(p.sub_state) + " motion " +
         std::to_string(motion(p));
}

class ContactPlay : public ::testing::TestWithParam<RateCase> {
 public:
  void SetUp() override { fresh(); }
  void TearDown() override { kvtest::reset_motion_world(); }
  void fresh(std::uint32_t seed = kSeed) {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(seed, GetParam().fps_kind);
    for (auto& t : g_match_officials.traits[0]) t = 50;
  }
  static int fps() { return g_sim_rate.sim_fps; }
  static MatchPlayer& runner(std::uint8_t id, float x, float z, std::uint16_t facing, std::int32_t speed,
                             std::uint8_t state) {
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = id, .x = x, .z = z, .facing = facing, .speed = speed, .motion = 20, .action_state = state});
    p.move_angle = facing;
    p.move_speed = speed;
    return p;
  }
  // Plays one scene twice from the same seed: the match states match.
  void played_twice_alike(const std::function<void()>& scene, std::uint32_t seed = kSeed) {
    fresh(seed);
    scene();
    const kvtest::MatchSnapshot first = kvtest::capture_match();
    fresh(seed);
    scene();
    EXPECT_EQ(kvtest::first_difference(first, kvtest::capture_match()), "");
  }
};

INSTANTIATE_TEST_SUITE_P(Rates, ContactPlay, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "At60" : "At50"; });

// Head on, the slower runner (below 4352) is tumbled by the faster one, who
// is judged for the charge (a light foul, no card); the tumbled player goes
// down and is back on his feet and in play within a few seconds.
void head_on_collision() {
  kvtest::place_ball(0.0f, kBallRestHeight, 3000.0f);
  ContactPlay::runner(kRunner, -60.0f, 0.0f, 0, 4000, 27);
  ContactPlay::runner(kOpponent, 60.0f, 0.0f, 0x8000, 6000, 27);
  g_active_player_pair[0].active = kRunner;
  g_active_player_pair[1].active = kOpponent;
  kvtest::give_humanoid_body(player_by_id(kRunner));
  kvtest::give_humanoid_body(player_by_id(kOpponent));
  kvtest::refresh_player_geometry();
  kvtest::run_scenario_frames(1);
}

TEST_P(ContactPlay, HeadOnRunnersCollideAndTheSlowerGoesDownAndGetsUp) {
  const int limit = 8 * fps();
  const kvtest::SeedScan scan = kvtest::find_seed(
      kHeadOnSeed, kHeadOnSeeds, g_sim_rate.sim_fps,
      "a head-on charge judged and whistled only once the tumbled player is up", [&](std::uint32_t seed) {
        fresh(seed);
        head_on_collision();
        if (!is_player_id(g_foul_watch.called.offender)) return false;
        const MatchPlayer& a = player_by_id(kRunner);
        for (int f = 0; f < limit && down_or_getting_up(a.action_state); ++f) {
          if (get_game_state(1) != kSituationOpenPlay) return false;
          kvtest::run_scenario_frames(1);
        }
        return true;
      });
  ASSERT_TRUE(scan.found) << scan.failure();
  fresh(scan.seed);
  head_on_collision();
  MatchPlayer& a = player_by_id(kRunner);
  MatchPlayer& b = player_by_id(kOpponent);
  EXPECT_LT(a.x, b.x) << "they did not pass through each other";
  EXPECT_TRUE(down_or_getting_up(a.action_state)) << where(a);
  EXPECT_EQ(g_foul_watch.called.offender, kOpponent);
  EXPECT_EQ(g_foul_watch.called.victim, kRunner);
  EXPECT_EQ(g_foul_watch.called.card_level, kCardNone);
  bool was_down = a.action_state == 17 || a.action_state == 20 || a.action_state == 70;
  int frames = 0;
  for (; frames < limit && down_or_getting_up(a.action_state); ++frames) {
    kvtest::run_scenario_frames(1);
    was_down = was_down || a.action_state == 17 || a.action_state == 20 || a.action_state == 70;
  }
  EXPECT_TRUE(was_down);
  EXPECT_LT(frames, limit) << "still " << where(a);
  played_twice_alike([] {
    head_on_collision();
    kvtest::run_scenario_frames(4 * g_sim_rate.sim_fps);
  }, scan.seed);
}

// A sliding tackle (motion 774 in its hitting frames) from straight behind,
// the fouled player running at goal with the ball ahead of him; the contact
// with him is judged as the match rules judge every body contact in play.
struct Tackle {
  const char* name;
  std::uint8_t challenger, victim;
  float victim_x;
  std::uint8_t partner;    // the challenger's partner word
  std::uint16_t ball_state;
  float behind = 100.0f;   // how far behind the challenger comes in
  bool challenger_played_it = false;  // he touched the ball this frame
};
void tackle_from_behind(const Tackle& k) {
  const float ahead = k.victim_x + 150.0f;
  kvtest::place_moving_ball(ahead, kBallRestHeight, 0.0f, 0, 0);
  g_ball.state = k.ball_state;
  ContactPlay::runner(k.victim, k.victim_x, 0.0f, 0, 5000, 1);
  g_ball_play.touch_ids[0] = k.challenger_played_it ? k.challenger : k.victim;
  MatchPlayer& c = kvtest::place_scenario_player(
      {.id = k.challenger, .x = k.victim_x - k.behind, .facing = 0, .speed = 5000, .motion = 774, .action_state = 12});
  c.move_angle = 0;
  motion_player_of(c)->frame = 10.0f;
  c.receiver = k.partner;
  c.action_param_f = k.victim;
  c.action_param_e = 1;
  g_match_frame.period = 0;
  kvtest::refresh_player_geometry();
  contest_with_foul_check(&c, &player_by_id(k.victim), 0);
}
constexpr Tackle kLastMan = {"last man, from behind", kOpponent, kRunner, 8800.0f, kRunner, 0};
// The last-man tackle with its body contact: the runner is thrown into his
// contact reaction (the judgement above is the only one), so he does not run
// on with the ball and his side has no advantage to play.
void last_man_tackle() {
  tackle_from_behind(kLastMan);
  put_opponent_in_contact_state(&player_by_id(kLastMan.challenger), &player_by_id(kLastMan.victim), 2);
}

// With a referee of traits 50 the lines are warning 35, yellow 50, red 100
// (above 90). The tackle scores (10 - 0) x 0.1 x 50 x 0.5 = 25, the
// referee's scaling keeps 25, the run at goal makes it trunc(25 x 1.75) = 43
// and the last man trunc(43 x 2.1) = 90: a yellow card. The whistle follows
// within half a second and books him.
TEST_P(ContactPlay, LastManTackleFromBehindIsCalledWithAYellowCard) {
  last_man_tackle();
  EXPECT_EQ(player_by_id(kRunner).action_state, 16) << "the runner took no contact reaction";
  const CalledFoul& f = g_foul_watch.called;
  ASSERT_NE(f.advantage_timer, kNoFoulWatch) << "no foul recorded";
  EXPECT_EQ(f.offender, kOpponent);
  EXPECT_EQ(f.victim, kRunner);
  EXPECT_EQ(f.foul_type, 0);
  EXPECT_EQ(f.card_level, kCardYellow);
  const MatchPlayer& c = player_by_id(kOpponent);
  const SquadPlayer& sq = g_team_data.squads[c.team & 1][c.squad_slot % kSquadSize];
  EXPECT_EQ(sq.foul_points, 90);
  EXPECT_LE(f.advantage_timer, fps() / 2);
  const bool whistled = kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationFoul; }, fps());
  EXPECT_TRUE(whistled);
  EXPECT_EQ(sq.yellow_count, 1);
  played_twice_alike([] {
    last_man_tackle();
    kvtest::run_scenario_frames(g_sim_rate.sim_fps);
  });
}

// No foul for the tackle while the ball is a shot on its way, nor for a
// challenger who has just played the ball himself (it is still in flight).
TEST_P(ContactPlay, SomeTacklesAreNotCalled) {
  const Tackle cases[] = {{"a shot on its way", kOpponent, kRunner, 8800.0f, kRunner, 4},
                          {"he has just played it", kOpponent, kRunner, 8800.0f, kRunner, 1, 100.0f, true}};
  for (const Tackle& k : cases) {
    fresh();
    tackle_from_behind(k);
    EXPECT_EQ(g_foul_watch.called.advantage_timer, kNoFoulWatch) << k.name;
  }
}

// A ball that strikes a challenger's body as his tackle or header meets it
// is looked at for handling only: a call when it came off his arm or hand
// two thirds of the way up the pitch and runs on into the box he attacks,
// none off his leg, farther back or while he has the ball at his feet. The
// man he went for is not judged again there.
TEST_P(ContactPlay, ABallOffTheChallengersBodyIsCalledOnlyForHandling) {
  struct Case {
    const char* name;
    std::uint8_t part;
    float ball_x;
    bool his_ball;
    bool called;
  };
  // kOpponent plays for side 1, which attacks -x.
  const Case cases[] = {{"off his arm into the box", 14, -9300.0f, false, true},
                        {"off his hand into the box", 17, -9300.0f, false, true},
                        {"off his leg into the box", 3, -9300.0f, false, false},
                        {"off his arm in midfield", 15, -5000.0f, false, false},
                        {"off his arm, his ball", 18, -9300.0f, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    // He stands just outside the box, the ball just inside it.
    ContactPlay::runner(kRunner, k.ball_x + 350.0f, 0.0f, 0x8000, 3000, 1);
    MatchPlayer& c = ContactPlay::runner(kOpponent, k.ball_x + 200.0f, 0.0f, 0x8000, 4000, 12);
    kvtest::place_ball(k.ball_x, kBallRestHeight, 0.0f);
    g_active_player_pair[0].active = kRunner;
    g_ball_play.touch_ids[0] = kOpponent;
    g_ball_play.ball_controller = k.his_ball ? kOpponent : 0;
    g_ball.contact_part = k.part;
    kvtest::refresh_player_geometry();
    EXPECT_EQ(check_handball(&c), k.called ? 1 : 0);
    const CalledFoul& f = g_foul_watch.called;
    if (!k.called) {
      EXPECT_EQ(f.advantage_timer, kNoFoulWatch);
      continue;
    }
    ASSERT_NE(f.advantage_timer, kNoFoulWatch);
    EXPECT_EQ(f.foul_type, 1) << "handling";
    EXPECT_EQ(f.offender, kOpponent);
    EXPECT_EQ(f.victim, kRunner) << "the other side's active player";
  }
}

// A loose ball between two runners: the nearer one runs it down and takes
// it; the farther one never does.
void loose_ball_race() {
  kvtest::place_ball(0.0f, kBallRestHeight, 0.0f);
  ContactPlay::runner(kRunner, -500.0f, 0.0f, 0, 6000, 27);
  ContactPlay::runner(kOpponent, 900.0f, 0.0f, 0x8000, 6000, 27);
  g_active_player_pair[0].active = kRunner;
  g_active_player_pair[1].active = kOpponent;
  kvtest::refresh_player_geometry();
}

TEST_P(ContactPlay, LooseBallIsRunDownByTheNearerPlayer) {
  loose_ball_race();
  bool opponent_had_it = false;
  const bool taken = kvtest::run_match_frames_until(
      [&] {
        opponent_had_it = opponent_had_it || g_ball_play.ball_owner == kOpponent;
        return g_ball_play.ball_owner != 0;
      },
      2 * fps());
  EXPECT_TRUE(taken);
  EXPECT_EQ(g_ball_play.ball_owner, kRunner);
  EXPECT_FALSE(opponent_had_it);
  played_twice_alike([] {
    loose_ball_race();
    kvtest::run_scenario_frames(2 * g_sim_rate.sim_fps);
  });
}

}  // namespace

// The scene-motion celebrations and the choreographed routines at both
// rates: each kind is staged after a goal, the scorer runs to his meeting
// point and plays his scene motion, team-mates join as partners or members,
// the scorer winds down with his team-mates coming back to him, and
// everybody walks back in time for the kick-off with nobody left
// celebrating and nobody standing still; the same seed plays the same scene
// twice.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "match/harness/rate_cases.h"
#include "match/motion/figure_collisions.h"
#include "match/motion/motion_fields.h"
#include "match/motion/sectors_and_lanes.h"
#include "match/scenes/celebration_scene_harness.h"

namespace {

using namespace celebration_test;

struct SceneCase {
  int kind;
  int run;          // the scorer's run to the meeting point
  int motion;       // the scorer's scene motion (0: it waits for a partner)
  std::set<int> partners;  // the sub-states of a team-mate taking part
  std::uint32_t seed = 4242;
};
const SceneCase kCases[] = {
    {2, 34, 0, {36, 37}},
    {6, 84, 0, {86, 87}},
    {31, 199, 0, {200}},
    {11, 69, 70, {155, 156}},
    {53, 153, 154, {155, 156}},
    // A looping gesture of the run (the knee slide) may still hold the
    // scorer when he reaches the meeting point; he then gives the scene up.
    {101, 153, 0, {155, 156}},
    {105, 153, 0, {155, 156}},
    {61, 158, 0, {159, 160}},
    {62, 162, 0, {165, 166}},
    {77, 134, 0, {135}},
    {67, 168, 169, {170}},
    {68, 172, 173, {176, 177, 178, 179}},
    {79, 192, 193, {}},
    {1, 208, 0, {210, 211}},
    // Kind 3's scorer runs free at a run; his partner sprints after him.
    {3, 22, 0, {24, 25}},
    {4, 16, 17, {18, 19}},
    {106, 203, 206, {204, 206}},
    {107, 203, 206, {204, 205, 206}},
    {108, 203, 206, {204, 205, 206}},
    {109, 203, 206, {204, 205, 206}},
    // The scorer's special acts: the turning run, the turn toward home, the
    // ring round the spot, the act at the spot, the repeated act and the
    // act at the line (kind 12's turning run heads home in 144).
    {12, 143, 144, {}, 4243},
    {51, 146, 147, {}},
    {52, 150, 151, {}},
    // Kind 69's seed comes from a scan (find_spot_run_seed).
    {69, 181, 182, {}},
    {76, 184, 185, {}},
    {78, 188, 189, {}},
};

class SceneMotionCelebrations : public ::testing::TestWithParam<kvtest::RateCase> {};

TEST_P(SceneMotionCelebrations, EachKindPlaysAndEndsInTheKickOff) {
  const MotionWorldCleanup cleanup;
  int partnered = 0, routines = 0;
  for (const SceneCase& c : kCases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    std::uint32_t seed = c.seed;
    if (c.kind == 69) {
      const kvtest::SeedScan scan = find_spot_run_seed(GetParam().fps_kind, c.seed);
      ASSERT_TRUE(scan.found) << scan.failure();
      seed = scan.seed;
    }
    std::uint64_t hash[2] = {};
    static MatchState first;
    for (int run = 0; run < 2; ++run) {
      goal_with_kind(GetParam().fps_kind, seed, c.kind);
      const ActWatch w = watch({});
      EXPECT_TRUE(w.scorer_subs.count(c.run)) << "the scorer never ran to his meeting point";
      if (c.motion != 0) {
        EXPECT_TRUE(w.scorer_subs.count(c.motion)) << "the scorer never started his scene motion";
      }
      bool joined = false;
      for (const int sub : c.partners) joined = joined || w.mate_subs.count(sub) > 0;
      if (run == 0 && joined) ++partnered;
      if (run == 0 && c.kind >= 106 && w.mate_subs.count(206)) ++routines;
      // After a scene motion the scorer winds down and his team-mates come
      // back to him, or one joins him in a duo act.
      if (c.kind == 11 || c.kind == 53 || c.kind == 67) {
        EXPECT_TRUE(w.scorer_subs.count(195) || w.scorer_subs.count(196) || w.scorer_subs.count(197))
            << "the scorer never wound down";
        EXPECT_TRUE(w.mate_subs.count(200) || w.mate_subs.count(19) || w.mate_subs.count(25))
            << "no team-mate came back to the scorer";
      }
      EXPECT_LT(w.longest_still, 10 * fps()) << "a figure stalled";
      EXPECT_EQ(get_game_state(1), kSituationKickOff);
      for (int id = 1; id <= 22; ++id)
        EXPECT_NE(g_match_players.slots[id].action_state, kActScripted) << "player " << id << " still celebrates";
      hash[run] = match_state_hash();
      if (run == 0) first = g_match_state;
    }
    EXPECT_EQ(hash[0], hash[1]) << "the same seed played differently: " << match_state_first_difference(first, g_match_state);
  }
  EXPECT_GE(partnered, 6) << "team-mates took part in the scenes";
  EXPECT_EQ(routines, 4) << "every routine's members played their motions";
}

INSTANTIATE_TEST_SUITE_P(Rates, SceneMotionCelebrations, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace

namespace {

class BallFetch : public ::testing::TestWithParam<kvtest::RateCase> {};

// Kind 68: the scorer fetches the ball out of the net, picks it up and
// carries it toward the centre spot, never standing beyond the side net
// (behind the goal line outside the posts), and the scene ends in the
// kick-off.
TEST_P(BallFetch, TheScorerFetchesTheBallFromTheNetAndCarriesItOut) {
  const MotionWorldCleanup cleanup;
  goal_with_kind(GetParam().fps_kind, 4242, 68);
  const std::uint8_t scorer = g_match_flow.restart_taker;
  const MatchPlayer& f = g_match_players.slots[scorer];
  std::set<int> subs;
  int carried = 0, frames = 0, outside_net = 0;
  while (in_goal() && frames < 30 * fps()) {
    kvtest::run_match_frames(1);
    ++frames;
    if (f.action_state != kActScripted) continue;
    subs.insert(f.sub_state);
    if (f.sub_state >= 171 && f.sub_state <= 175 && std::fabs(f.x) > 13465.0f + 128.0f &&
        std::fabs(f.z) > 951.0f + 128.0f)
      ++outside_net;
    if (f.sub_state == 174 && g_ball_play.ball_owner == scorer &&
        std::fabs(g_ball.m.x - f.x) < 512.0f && std::fabs(g_ball.m.z - f.z) < 512.0f)
      ++carried;
  }
  EXPECT_TRUE(subs.count(173)) << "the scorer never picked the ball up";
  EXPECT_GT(carried, fps()) << "the scorer did not carry the ball";
  EXPECT_EQ(outside_net, 0) << "the scorer stood beyond the side net";
  EXPECT_EQ(get_game_state(1), kSituationKickOff);
  for (int id = 1; id <= 22; ++id) EXPECT_NE(g_match_players.slots[id].action_state, kActScripted) << id;
}

INSTANTIATE_TEST_SUITE_P(Rates, BallFetch, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace

namespace {

class SeededGoals : public ::testing::TestWithParam<kvtest::RateCase> {};

// Fifty goals with the kind each one draws: every kind plays to its end
// (the scorer's act, played or given up, hands him to the jog back, the
// walk home or the wind-down before the scene is over), every scene ends in
// the kick-off with nobody left celebrating, and nobody stands still in one
// sub-state and place for ten seconds.
TEST_P(SeededGoals, EveryDrawnKindEndsAndNobodyStalls) {
  const MotionWorldCleanup cleanup;
  std::set<int> drawn;
  for (std::uint32_t seed = 1; seed <= 50; ++seed) {
    goal_with_kind(GetParam().fps_kind, seed, kNaturalKind);
    const int kind = g_event_scene.scene_kind;
    SCOPED_TRACE("seed " + std::to_string(seed) + " kind " + std::to_string(kind));
    drawn.insert(kind);
    const ActWatch w = watch({});
    bool home = false;
    for (const int sub : {5, 20, 131, 132, 195, 196, 197, 198, 199}) home = home || w.scorer_subs.count(sub) > 0;
    EXPECT_TRUE(home) << "the scorer's act never ended";
    EXPECT_LT(w.longest_still, 10 * fps()) << "a figure stalled";
    EXPECT_EQ(get_game_state(1), kSituationKickOff);
    for (int id = 1; id <= 22; ++id)
      EXPECT_NE(g_match_players.slots[id].action_state, kActScripted) << "player " << id << " still celebrates";
  }
  std::string kinds;
  for (const int k : drawn) kinds += " " + std::to_string(k);
  EXPECT_GE(drawn.size(), 5u) << "the seeds drew a spread of kinds:" << kinds;
}

INSTANTIATE_TEST_SUITE_P(Rates, SeededGoals, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace

namespace {

class WindDownGreetings : public ::testing::TestWithParam<kvtest::RateCase> {};

// In the wind-down a team-mate starts his greeting motion only on a frame
// on which the scorer's greeting motion is running, never before; and over
// a few scenes at least one greeting is played.
TEST_P(WindDownGreetings, APartnerStartsOnlyOnceTheScorersMotionRuns) {
  const MotionWorldCleanup cleanup;
  int greetings = 0;
  // Each kind's scenes on the seeds of the list, then, while none has
  // played a greeting, on further seeds from 13 (whether the wind-down
  // brings a greeting turns on the random stream before the goal).
  auto play_kinds = [&](std::uint32_t seed) {
    for (const int kind : {0, 1, 11, 53, 61}) {
      SCOPED_TRACE("kind " + std::to_string(kind) + " seed " + std::to_string(seed));
      goal_with_kind(GetParam().fps_kind, seed, kind);
      const MatchPlayer& f = g_match_players.slots[g_match_flow.restart_taker];
      int before[23] = {};
      for (int n = 0; in_goal() && n < 30 * fps(); ++n) {
        kvtest::run_match_frames(1);
        for (int id = 1; id <= 22; ++id) {
          const MatchPlayer& m = g_match_players.slots[id];
          const int sub = m.action_state == kActScripted ? m.sub_state : -1;
          if ((sub == 37 || sub == 87) && before[id] != sub) {
            ++greetings;
            EXPECT_TRUE(f.sub_state == 35 || f.sub_state == 85) << "player " << id << " started first";
            EXPECT_EQ(g_scene_group.pair_phase, 3u);
          }
          before[id] = sub;
        }
      }
    }
    return greetings > 0;
  };
  // Seed 9 joined when, with the defenders marking, the other three scenes
  // at 60 Hz no longer played a greeting; seed 12 when the conceding side
  // stayed on the pitch in its idle acts.
  for (const std::uint32_t seed : {4242u, 7u, 99u, 9u, 12u}) play_kinds(seed);
  if (greetings == 0) {
    const kvtest::SeedScan scan =
        kvtest::find_seed(13, 12, GetParam().fps_kind == 0 ? 60 : 50, "a greeting in the wind-down", play_kinds);
    EXPECT_TRUE(scan.found) << scan.failure();
  }
  EXPECT_GE(greetings, 1) << "no greeting was played";
}

INSTANTIATE_TEST_SUITE_P(Rates, WindDownGreetings, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace

namespace {

class DuoActs : public ::testing::TestWithParam<kvtest::RateCase> {};

// Kinds 4 and 3: the partner takes a slot beside the running scorer, the
// scorer starts his motion first, and the partner starts his on the next
// step, placed beside him and with his mirror; the pair phase only moves on
// (or back to idle or off). In kind 4 the pair plays in most scenes; in
// kind 3 the scorer runs free at a run and a partner always sets off
// after him.
TEST_P(DuoActs, ThePartnerJoinsTheScorersMotionFromASlotBesideHim) {
  const MotionWorldCleanup cleanup;
  struct DuoCase {
    int kind, partner_run, scorer_act, partner_act, least_pairs;
  };
  for (const DuoCase c : {DuoCase{4, 18, 17, 19, 3}, DuoCase{3, 24, 23, 25, 0}}) {
    int pairs = 0, chased = 0;
    for (const std::uint32_t seed : {4242u, 7u, 99u, 12u, 31u}) {
      SCOPED_TRACE("kind " + std::to_string(c.kind) + " seed " + std::to_string(seed));
      goal_with_kind(GetParam().fps_kind, seed, c.kind);
      const MatchPlayer& f = g_match_players.slots[g_match_flow.restart_taker];
      std::uint32_t phase = 0;
      int before[23] = {};
      bool ran = false;
      for (int n = 0; in_goal() && n < 30 * fps(); ++n) {
        kvtest::run_match_frames(1);
        const std::uint32_t now = g_scene_group.pair_phase;
        if (now != phase && now != 255 && now != 0) {
          EXPECT_GT(now, phase) << "the pair phase went back";
        }
        phase = now;
        for (int id = 1; id <= 22; ++id) {
          const MatchPlayer& m = g_match_players.slots[id];
          const int sub = m.action_state == kActScripted ? m.sub_state : -1;
          ran = ran || sub == c.partner_run;
          if (sub == c.partner_act && before[id] != sub) {
            ++pairs;
            EXPECT_EQ(f.sub_state, c.scorer_act) << "player " << id << " started before the scorer";
            EXPECT_EQ(now, 3u);
            EXPECT_EQ(motion_player_of(m)->mirror, motion_player_of(f)->mirror);
            const float d = std::hypot(m.x - f.x, m.z - f.z);
            EXPECT_LT(d, 1100.0f) << "the partner started away from the scorer";
          }
          before[id] = sub;
        }
      }
      chased += ran ? 1 : 0;
      EXPECT_EQ(get_game_state(1), kSituationKickOff);
      for (int id = 1; id <= 22; ++id)
        EXPECT_NE(g_match_players.slots[id].action_state, kActScripted) << "player " << id << " still celebrates";
    }
    EXPECT_EQ(chased, 5) << "kind " << c.kind << ": a partner set off after the scorer in every scene";
    EXPECT_GE(pairs, c.least_pairs) << "kind " << c.kind << ": duo acts were played";
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, DuoActs, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace
namespace {

class FreeRunSteering : public ::testing::TestWithParam<kvtest::RateCase> {};

// The kind-3 scorer's free run: in the open his target lies 1024 ahead
// along his way; beyond the goal line the sectors along the line and
// toward it are closed; the target always stays on the pitch.
TEST_P(FreeRunSteering, TheRunKeepsClearOfTheLinesAndLooksFarAhead) {
  const MotionWorldCleanup cleanup;
  goal_with_kind(GetParam().fps_kind, 4242, 3);
  MatchPlayer& f = g_match_players.slots[g_match_flow.restart_taker];
  ASSERT_TRUE(kvtest::run_match_frames_until([&] { return f.sub_state == 22; }, 10));
  struct Spot {
    float x, z;
    std::uint16_t way;
    std::set<int> closed;
  };
  const Spot spots[] = {
      {0.0f, 0.0f, 0x4000, {}},
      {13600.0f, 2000.0f, 0x0000, {0, 1, 2, 6, 7}},
      {-13600.0f, -2000.0f, 0x8000, {2, 3, 4, 5, 6}},
      {2000.0f, 7800.0f, 0x4000, {5, 6, 7}},
  };
  for (const Spot& s : spots) {
    SCOPED_TRACE("at " + std::to_string(s.x) + ", " + std::to_string(s.z));
    f.x = s.x;
    f.z = s.z;
    f.facing = f.move_angle = s.way;
    f.sub_state = 22;
    player_state_51_update(&f);
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(g_sector_pressure.value[k] == 16, s.closed.count(k) == 1) << "sector " << k;
    }
    EXPECT_LE(std::fabs(f.target_x), 13209.0f);
    EXPECT_LE(std::fabs(f.target_z), 8473.0f);
    if (s.closed.empty()) {
      EXPECT_NEAR(std::hypot(f.target_x - f.x, f.target_z - f.z), 1024.0f, 2.0f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, FreeRunSteering, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace

namespace {

class TurnedSlots : public ::testing::TestWithParam<kvtest::RateCase> {};

// The duo slots on the side the scorer turns to are taken: along the touch
// line a slot lying a quarter turn round from the way he wants to go is
// blocked and the slot he heads for stays free; in open play none is.
TEST_P(TurnedSlots, TheSlotsOnTheScorersTurningSideAreTaken) {
  const MotionWorldCleanup cleanup;
  goal_with_kind(GetParam().fps_kind, 4242, 4);
  MatchPlayer& f = g_match_players.slots[g_match_flow.restart_taker];
  PlayerTableEntry e = player_entry(&f);
  ASSERT_GT(g_scene_group.valid_slots, 0);
  const std::uint16_t a = 0x1000;
  for (int i = 0; i < g_scene_group.valid_slots; ++i) {
    SCOPED_TRACE("slot " + std::to_string(i));
    const std::uint16_t c = static_cast<std::uint16_t>(a + g_scene_group.slot_bearing[i]);
    e.control->scene_slot = 120;  // along the touch line
    g_scene_flags.taken_slots = 0;
    f.wanted_angle = static_cast<std::uint16_t>(c - 0x4000);
    block_turned_slots(e, 0.0f, 8000.0f, a, 0);
    EXPECT_TRUE(g_scene_flags.taken_slots & (1u << i)) << "a slot a quarter turn round stayed free";
    g_scene_flags.taken_slots = 0;
    f.wanted_angle = c;
    block_turned_slots(e, 0.0f, 8000.0f, a, 0);
    EXPECT_FALSE(g_scene_flags.taken_slots & (1u << i)) << "the slot he heads for was taken";
    e.control->scene_slot = 0;  // open play
    g_scene_flags.taken_slots = 0;
    f.wanted_angle = static_cast<std::uint16_t>(c - 0x4000);
    block_turned_slots(e, 0.0f, 0.0f, a, 0);
    EXPECT_EQ(g_scene_flags.taken_slots, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, TurnedSlots, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace

namespace {

class JogBack : public ::testing::TestWithParam<kvtest::RateCase> {};

// The scorer's jog back: after the signal motion (4) he jogs (5) and, with
// a partner catching him up or not, the celebration turns into kind 5 half
// way and he runs the jog's second half (20); after a run-off motion (1, 2,
// 3) he jogs as well. Every scene ends in the kick-off, and the same seed
// plays the same jog.
TEST_P(JogBack, TheScorerJogsBackWithOrWithoutAPartner) {
  const MotionWorldCleanup cleanup;
  struct JogCase {
    int entry;
    std::set<int> passes;
  };
  const JogCase cases[] = {{4, {4, 5, 20}}, {1, {3, 5}}};
  for (const JogCase& c : cases) {
    std::uint64_t first_hash = 0;
    for (const std::uint32_t seed : {4242u, 7u, 4242u}) {
      SCOPED_TRACE("entry " + std::to_string(c.entry) + " seed " + std::to_string(seed));
      goal_with_kind(GetParam().fps_kind, seed, 4);
      kvtest::run_match_frames(1);
      MatchPlayer& f = g_match_players.slots[g_match_flow.restart_taker];
      f.sub_state = static_cast<std::uint16_t>(c.entry);
      std::set<int> subs;
      bool kind5 = false;
      for (int n = 0; in_goal() && n < 30 * fps(); ++n) {
        kvtest::run_match_frames(1);
        if (f.action_state == kActScripted) subs.insert(f.sub_state);
        kind5 = kind5 || g_event_scene.scene_kind == 5;
      }
      for (const int s : c.passes) EXPECT_TRUE(subs.count(s)) << "the scorer never passed sub-state " << s;
      if (c.entry == 4) {
        EXPECT_TRUE(kind5) << "the jog never turned the celebration into kind 5";
      }
      EXPECT_EQ(get_game_state(1), kSituationKickOff);
      for (int id = 1; id <= 22; ++id)
        EXPECT_NE(g_match_players.slots[id].action_state, kActScripted) << "player " << id << " still celebrates";
      // The first seed is played again last: the same jog twice.
      if (first_hash == 0) {
        first_hash = match_state_hash();
      } else if (seed == 4242u) {
        EXPECT_EQ(match_state_hash(), first_hash) << "the same seed jogged differently";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, JogBack, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace

namespace {

class DuoHoldCollisions : public ::testing::TestWithParam<kvtest::RateCase> {};

// The duo and run-off motions' collision rule works on the body-contact
// class the collisions read: before the hold frame a player who takes part
// is left out (255) while no free team-mate stands within 160, and then a
// man beside him pushes nobody; a free team-mate near or the hold frame
// puts him back (0); a reacting player (3), and any other motion, keep
// their class.
TEST_P(DuoHoldCollisions, BeforeTheHoldFrameAPlayerWithNobodyNearIsLeftOutOfTheCollisions) {
  struct Case {
    const char* what;
    std::uint16_t motion;
    float frame;
    std::uint8_t before;
    float mate_x;      // the team-mate stands on the x axis this far away
    bool mate_locked;  // ... held in an act of his own
    std::uint8_t after;
  };
  const Case cases[] = {
      {"nobody near", 1276, 100.0f, 0, 1000.0f, false, 255},
      {"already out", 1276, 100.0f, 255, 1000.0f, false, 255},
      {"reacting", 1276, 100.0f, 3, 1000.0f, false, 3},
      {"a free mate within 160", 1276, 100.0f, 255, 150.0f, false, 0},
      {"a free mate beyond 160", 1276, 100.0f, 0, 170.0f, false, 255},
      {"only a mate in an act near", 1276, 100.0f, 0, 150.0f, true, 255},
      {"at the hold frame", 1276, 180.0f, 255, 1000.0f, false, 0},
      {"before the short hold", 1277, 87.0f, 0, 1000.0f, false, 255},
      {"at the short hold", 1277, 88.0f, 255, 1000.0f, false, 0},
      {"the long hold", 1366, 271.0f, 0, 1000.0f, false, 255},
      {"not a duo motion", 1320, 10.0f, 0, 1000.0f, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::reset_scenario(12345, GetParam().fps_kind);
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .facing = 0x4000, .speed = 1000, .motion = c.motion});
    motion_player_of(p)->frame = c.frame;
    MatchPlayer& mate = kvtest::place_scenario_player({.id = 6, .x = c.mate_x, .motion = 20});
    player_entry(&mate).control->scene_lock = c.mate_locked ? 1 : 0;
    // An opponent walking into him across the x axis.
    MatchPlayer& o = kvtest::place_scenario_player({.id = 16, .z = 100.0f, .facing = 0xc000, .speed = 1000, .motion = 20});
    p.move_angle = 0x4000;
    o.move_angle = 0xc000;
    motion_fields::collision_class(&p) = c.before;
    kvtest::refresh_player_geometry();
    hold_collisions_in_pose(player_entry(&p));
    EXPECT_EQ(motion_fields::collision_class(&p), c.after);
    resolve_player_collisions();
    const bool pushed = p.x != 0.0f || p.z != 0.0f;
    EXPECT_EQ(pushed, c.after != 255);
    EXPECT_EQ(o.x != 0.0f || o.z != 100.0f, c.after != 255);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, DuoHoldCollisions, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace

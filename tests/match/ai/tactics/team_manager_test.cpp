// The computer team manager: a starter carried off is replaced from the
// bench at the next stoppage and the sheet has eleven again; tired players
// are replaced only after half time; a side driven by a controller never
// plans; the request queue refuses what the rules refuse; a plan whose
// requests were edited away is dropped without touching a request of the
// person's; the leader is chosen again only when he has left the sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>

#include "match/ai/tactics/match_injuries.h"
#include "match/ai/tactics/team_manager.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/action_codes.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_random.h"
#include "match/core/match_rules.h"
#include "match/core/match_statistics.h"
#include "match/core/sim_rate.h"
#include "match/core/match_state.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "match/harness/injury_watch.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kInjured = 4;  // squad slot (and line-up place) of the hurt starter
constexpr int kPerMinute = 3600;

// Both sides managed by the computer, the clock at the given minute of the
// given period, every squad player fit and on the sheet with the same
// abilities, and the bench player in slot 11 clearly the best.
void reset_world(int fps_kind, std::uint8_t period, std::int32_t minute) {
  kvtest::reset_scenario(777, fps_kind);
  g_match_settings.injuries = 1;
  g_match_frame.period = period;
  MatchClock& c = g_match_clock;
  c.time_elapsed = 0;
  c.clock_factor = 1.0f;
  c.period_frames = 100000;
  c.frames_left = c.period_frames;
  c.start_minute = minute;
  c.added_time_running = 1;
  reset_substitution_state();
  for (int team = 0; team < 2; ++team) {
    clear_substitution_requests(team);
    g_team_data.sheets[team].line_up = identity_line_up();
    for (SquadPlayer& p : g_team_data.squads[team]) {
      p = SquadPlayer{};
      std::fill(std::begin(p.ability), std::end(p.ability), 0x14141414u);
      std::copy(std::begin(p.ability), std::end(p.ability), std::begin(p.base_ability));
      p.max_stamina = 10000;
      p.stamina = 10000;
    }
    std::fill(std::begin(g_team_data.squads[team][11].ability), std::end(g_team_data.squads[team][11].ability),
              0x3c3c3c3cu);
  }
  g_manager_plans = ManagerPlans{};
  reset_managers();
}

void carry_off(int team, std::uint8_t slot) {
  SquadPlayer& p = g_team_data.squads[team][slot];
  p.injury_kind = 5;
  p.injury_grade = 5;
  p.injury_level = 5;
  p.on_sheet = 0;
}

int on_sheet_among_eleven(int team) { return side_players_on_sheet(team); }

}  // namespace

class TeamManagerAtRate : public ::testing::TestWithParam<int> {};

TEST_P(TeamManagerAtRate, CarriedOffStarterIsReplacedAtTheStoppage) {
  reset_world(GetParam(), 0, 30);
  carry_off(0, kInjured);
  ASSERT_EQ(injury_substitution_need(kInjured, 0), 2);
  const TeamSheet before = g_team_data.sheets[0];

  managers_at_stoppage();
  const SubstitutionState& s = g_substitution_state;
  ASSERT_EQ(s.subs_pending[0], 1);
  EXPECT_EQ(s.subs_pending[1], 0);
  const SubstitutionRequest r = g_team_data.sheets[0].requests[0];
  EXPECT_EQ(r.out_slot, kInjured);
  EXPECT_EQ(r.in_slot, 11);
  // The plan is committed: no plan left, the sheet still as before.
  EXPECT_EQ(g_team_managers.side[0].plan_minute, 0);
  EXPECT_EQ(g_team_data.sheets[0].line_up, before.line_up);

  // A second look at the same stoppage plans nothing more.
  managers_at_stoppage();
  EXPECT_EQ(s.subs_pending[0], 1);

  apply_pending_substitutions();
  EXPECT_EQ(s.subs_done[0], 1);
  EXPECT_EQ(line_up_position(0, 11), kInjured);
  EXPECT_EQ(on_sheet_among_eleven(0), 11);
}

TEST_P(TeamManagerAtRate, NoSubstituteFreeLeavesThePlaceEmpty) {
  reset_world(GetParam(), 0, 30);
  g_substitution_state.substitution_limit = 0;
  carry_off(0, kInjured);
  managers_at_stoppage();
  EXPECT_EQ(g_substitution_state.subs_pending[0], 0);
  EXPECT_EQ(on_sheet_among_eleven(0), 10);
}

TEST_P(TeamManagerAtRate, TiredPlayersAreReplacedOnlyAfterHalfTime) {
  for (std::uint8_t period : {std::uint8_t{0}, std::uint8_t{1}}) {
    reset_world(GetParam(), period, period == 0 ? 40 : 70);
    // Change level 4: the manager always takes the chance.
    ManagerPlan plan;
    plan.level[6] = 4;
    set_manager_plan(0, plan);
    g_team_data.squads[0][7].stamina = 1000;
    load_working_copy(0);
    const int planned = decide_changes(0, manager_plan(0));
    SCOPED_TRACE(static_cast<int>(period));
    if (period == 0) {
      EXPECT_EQ(planned, 0);
      EXPECT_EQ(g_substitution_state.subs_pending[0], 0);
    } else {
      EXPECT_EQ(planned, 1);
      ASSERT_EQ(g_substitution_state.subs_pending[0], 1);
      EXPECT_EQ(g_team_data.sheets[0].requests[0].out_slot, 7);
      EXPECT_EQ(g_team_managers.side[0].replan_interval, 3);
    }
  }
}

TEST_P(TeamManagerAtRate, SideDrivenByAControllerNeverPlans) {
  reset_world(GetParam(), 0, 30);
  carry_off(0, kInjured);
  g_controller_slots.rows[0].controller_index = 0;
  g_controller_slots.rows[0].team_index = 0;
  EXPECT_EQ(manager_active(0), 0);
  EXPECT_EQ(manager_active(1), 1);
  managers_at_stoppage();
  EXPECT_EQ(g_substitution_state.subs_pending[0], 0);
}

INSTANTIATE_TEST_SUITE_P(BothRates, TeamManagerAtRate, ::testing::Values(0, 1));

TEST(TeamManager, QueueRefusesWhatTheRulesRefuse) {
  reset_world(0, 0, 30);
  struct Case {
    const char* what;
    std::uint8_t in, out;
  };
  const Case refused[] = {
      {"incoming among the eleven", 3, 5},
      {"outgoing on the bench", 12, 13},
      {"slot out of range", 40, 5},
      {"incoming outside the match squad", 25, 5},
  };
  for (const Case& c : refused) EXPECT_EQ(queue_substitution(c.in, 0, c.out), 0) << c.what;
  g_team_data.squads[0][5].red_count = 1;
  EXPECT_EQ(queue_substitution(12, 0, 5), 0) << "outgoing sent off";
  g_team_data.squads[0][12].substituted = 1;
  EXPECT_EQ(queue_substitution(12, 0, 6), 0) << "incoming already substituted";

  // Three free substitutions, then none.
  EXPECT_EQ(queue_substitution(13, 0, 6), 1);
  EXPECT_EQ(queue_substitution(13, 0, 7), 0) << "incoming already in a request";
  EXPECT_EQ(queue_substitution(14, 0, 7), 1);
  EXPECT_EQ(queue_substitution(15, 0, 8), 1);
  EXPECT_EQ(queue_substitution(16, 0, 9), 0) << "no substitution free";
  EXPECT_EQ(g_substitution_state.subs_pending[0], 3);
}

TEST(TeamManager, EditedPlanIsDroppedAndThePersonsRequestKept) {
  reset_world(0, 0, 30);
  // A request of the person's (from the pause menu), then the manager's two.
  ASSERT_TRUE(queue_substitution_request(0, 20, 2));
  g_team_managers.side[0].plan_minute = 30;
  ASSERT_EQ(queue_substitution(12, 0, 6), 1);
  ASSERT_EQ(queue_substitution(13, 0, 7), 1);
  EXPECT_EQ(plan_fully_requested(0), 1);
  // The menus take the manager's first request away.
  TeamSheet& sh = g_team_data.sheets[0];
  sh.requests[1] = sh.requests[2];
  sh.requests[2] = SubstitutionRequest{};
  g_substitution_state.subs_pending[0] = 2;
  EXPECT_EQ(plan_fully_requested(0), 0);
  EXPECT_EQ(manager_active(0), 0);
  EXPECT_EQ(g_team_managers.side[0].plan_minute, 0);
  ASSERT_EQ(g_substitution_state.subs_pending[0], 1);
  EXPECT_EQ(sh.requests[0].in_slot, 20);
  EXPECT_EQ(sh.requests[0].out_slot, 2);
  EXPECT_EQ(sh.requests[1].in_slot, 255);
}

TEST(TeamManager, LeaderIsChosenAgainOnlyWhenHeLeftTheSheet) {
  reset_world(0, 0, 30);
  TeamSheet& sh = g_team_data.sheets[0];
  sh.takers[5] = 3;
  check_team_sheet_for_side(0);
  EXPECT_EQ(sh.takers[5], 3);
  g_team_data.squads[0][3].blocked = 1;  // off for treatment: still counts
  g_team_data.squads[0][3].on_sheet = 0;
  check_team_sheet_for_side(0);
  EXPECT_EQ(sh.takers[5], 3);
  g_team_data.squads[0][3].blocked = 0;
  check_team_sheet_for_side(0);
  EXPECT_NE(sh.takers[5], 3);
  EXPECT_LT(sh.takers[5], kStarterCount);
}

// A whole short match with injuries on, at both rates: no side makes more
// substitutions than allowed or falls below seven, and the sheet at full
// time is the one before plus the substitutions and the manager's moves,
// also when every stoppage scene is skipped.
TEST(TeamManager, ShortMatchWithInjuriesKeepsTheSheetTrue) {
  for (const auto& [rate, skip] : {std::pair{60, 0}, std::pair{50, 0}, std::pair{60, 1}, std::pair{50, 1}}) {
    SCOPED_TRACE(testing::Message() << rate << " Hz, skip " << skip);
    kvtest::ObserverOptions o;
    o.seed = 1;
    o.rate = rate;
    o.minutes = 5;
    o.injuries = 1;
    o.skip_scenes = skip;
    kvtest::InjuryReport r = kvtest::watch_injuries(o);
    // With skipping, the first seed from 1 whose match has a stoppage scene
    // to skip.
    while (skip && r.skipped_scenes == 0 && o.seed < 6) {
      o.seed += 1;
      r = kvtest::watch_injuries(o);
    }
    EXPECT_TRUE(r.match.ended);
    if (skip) {
      EXPECT_GT(r.skipped_scenes, 0) << "no scene was skipped";
    }
    EXPECT_TRUE(r.sheets_true);
    // Whoever stood off while players lay hurt is back in play once the
    // watch is over.
    EXPECT_EQ(r.left_standing, 0);
    for (int team = 0; team < 2; ++team) {
      EXPECT_LE(r.substitutions[team], g_substitution_state.substitution_limit);
      // kvmatch's table counts the same substitutions.
      EXPECT_EQ(r.match.teams[team].substitutions, r.substitutions[team]);
      EXPECT_GE(r.fewest_on_sheet[team], kFewestPlayersOnSheet);
    }
  }
}

// A side down to seven on the sheet loses no one else to an injury: a
// contact makes no injury of a man going down, a serious old injury does
// not take him off (a minor one may), and an injured man is never sent off
// for treatment; the stoppage may only see to him where he lies, and it
// decides so without a draw. With eight a serious injury may take him off.
TEST(TeamManager, ASideDownToSevenLosesNoOneElseToAnInjury) {
  reset_world(0, 1, 30);
  MatchPlayer* hurt = nullptr;
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (p.team == 0 && p.squad_slot == kInjured) hurt = &p;
  }
  ASSERT_NE(hurt, nullptr);
  SquadPlayer& q = g_team_data.squads[0][kInjured];
  for (const std::uint8_t slot : {7, 8, 9}) g_team_data.squads[0][slot].on_sheet = 0;
  for (const bool seven : {false, true}) {
    SCOPED_TRACE(seven ? "seven on the sheet" : "eight on the sheet");
    g_team_data.squads[0][10].on_sheet = seven ? 0 : 1;
    ASSERT_EQ(side_players_on_sheet(0), seven ? kFewestPlayersOnSheet : kFewestPlayersOnSheet + 1);
    // Serious, then minor.
    q = SquadPlayer{};
    q.on_sheet = 1;
    q.injury_kind = 5, q.injury_grade = 5, q.injury_level = 5;
    ASSERT_EQ(injury_class(q, false), 2);
    EXPECT_EQ(may_go_off(*hurt), !seven);
    const std::uint32_t before = match_random_state();
    const int serious = injury_outcome(q, 0);
    if (seven) {
      EXPECT_EQ(serious, 2) << "not seen to where he lies";
      EXPECT_EQ(match_random_state(), before) << "drew at seven";
    }
    q.injury_grade = 1, q.injury_level = 4;
    ASSERT_EQ(injury_class(q, false), 1);
    EXPECT_TRUE(may_go_off(*hurt));
    if (seven) {
      EXPECT_EQ(injury_outcome(q, 0), 0) << "sent off for treatment at seven";
    }
    // A heavy contact on him as he goes down.
    q = SquadPlayer{};
    q.on_sheet = 1;
    hurt->action_state = kActContactFall;
    if (seven) {
      EXPECT_EQ(roll_contact_injury(hurt, 0), 0);
      EXPECT_FALSE(injury_marked(*hurt));
      EXPECT_EQ(q.injury_level, 0) << "injured at seven";
    }
  }
}

// A centre back sent off: no substitution may bring anyone on for him, so
// the midfielder who suits the place best moves back into it at the
// stoppage and the figures follow the new order; a forward sent off when
// another forward is left leaves his place empty.
TEST(TeamManager, PlaceOfAPlayerSentOffIsTakenByATeamMate) {
  for (bool forward : {false, true}) {
    SCOPED_TRACE(forward);
    reset_world(0, 0, 30);
    SideMatchSetup& setup = g_team_data.setups[0];
    std::uint8_t* roles = setup.roles[setup.formation % kFormationCount];
    const std::uint8_t kRoles[kStarterCount] = {0, 8, 3, 3, 9, 17, 19, 19, 21, 38, 38};
    std::copy(std::begin(kRoles), std::end(kRoles), roles);
    // The midfielder in place 6 defends best.
    std::fill(std::begin(g_team_data.squads[0][6].ability), std::end(g_team_data.squads[0][6].ability), 0x3c3c3c3cu);
    const std::uint8_t off = forward ? 9 : 2;
    g_team_data.squads[0][off].red_count = 1;
    g_team_data.squads[0][off].on_sheet = 0;
    reset_managers();
    managers_at_stoppage();
    const TeamSheet& sh = g_team_data.sheets[0];
    EXPECT_EQ(g_substitution_state.subs_pending[0], 0);
    if (forward) {
      EXPECT_EQ(sh.line_up, identity_line_up());
      EXPECT_EQ(g_substitution_state.models_stale, 0);
    } else {
      EXPECT_EQ(sh.line_up[2], 6);
      EXPECT_EQ(sh.line_up[6], 2);
      EXPECT_EQ(g_substitution_state.models_stale, 1);
    }
    EXPECT_EQ(g_team_managers.side[0].plan_minute, 0);
  }
}

// The substitutions kept back grow as the minutes of the level's row still
// to come; with as many kept back as are free the answer is no.
TEST(TeamManager, ChangeReserveFollowsTheMinuteRow) {
  constexpr std::uint8_t kRow[5][7] = {{90, 80, 70, 60, 50, 40, 35}, {}, {}, {}, {70, 60, 55, 45, 35, 30, 25}};
  constexpr std::uint8_t kAlways[5] = {100, 100, 100, 100, 100};
  struct Case {
    int level;
    std::int32_t minute;
    int reserve;
  };
  const Case cases[] = {{0, 85, 1}, {0, 89, 1}, {0, 91, 0}, {4, 85, 0}, {4, 58, 2}, {4, 50, -1}, {4, 60, 2}};
  for (const Case& c : cases) {
    reset_world(0, 1, c.minute);
    ManagerPlan plan;
    plan.level[6] = static_cast<std::uint8_t>(c.level);
    EXPECT_EQ(change_reserve(plan, 0, kRow, kAlways), c.reserve) << c.level << " at " << c.minute;
  }
  reset_world(0, 1, 60);
  EXPECT_EQ(change_reserve(ManagerPlan{}, 0, nullptr, kAlways), 1);
}

// A keeper sent off: with a substitution free a bench player comes on in
// goal for the weaker forward, who takes the keeper's place on the sheet
// until the substitution is made; with none free a team-mate goes in goal.
TEST(TeamManager, KeeperSentOffIsReplacedInGoal) {
  for (int limit : {3, 0}) {
    SCOPED_TRACE(limit);
    reset_world(0, 0, 30);
    g_substitution_state.substitution_limit = static_cast<std::uint8_t>(limit);
    SideMatchSetup& setup = g_team_data.setups[0];
    const std::uint8_t kRoles[kStarterCount] = {0, 8, 3, 3, 9, 17, 19, 19, 21, 38, 38};
    std::copy(std::begin(kRoles), std::end(kRoles), setup.roles[setup.formation % kFormationCount]);
    g_team_data.squads[0][0].red_count = 1;
    g_team_data.squads[0][0].on_sheet = 0;
    reset_managers();
    managers_at_stoppage();
    const TeamSheet& sh = g_team_data.sheets[0];
    if (limit > 0) {
      ASSERT_EQ(g_substitution_state.subs_pending[0], 1);
      const SubstitutionRequest r = sh.requests[0];
      EXPECT_TRUE(r.out_slot == 9 || r.out_slot == 10) << int(r.out_slot);
      EXPECT_GE(r.in_slot, kStarterCount);
      EXPECT_EQ(sh.line_up[0], r.out_slot);
      EXPECT_EQ(sh.line_up[r.out_slot], 0);
      apply_pending_substitutions();
      EXPECT_EQ(sh.line_up[0], r.in_slot);
    } else {
      EXPECT_EQ(g_substitution_state.subs_pending[0], 0);
      EXPECT_NE(sh.line_up[0], 0);
      const auto eleven_end = sh.line_up.begin() + kStarterCount;
      EXPECT_NE(std::find(sh.line_up.begin() + 1, eleven_end, 0), eleven_end);
    }
    // Ten on the sheet either way: the sent-off keeper's place among the
    // eleven stays his, wherever he was moved.
    EXPECT_EQ(side_players_on_sheet(0), 10);
    EXPECT_TRUE(std::is_permutation(sh.line_up.begin(), sh.line_up.end(), identity_line_up().begin()));
  }
}

// A turn comes once a match minute while the period's clock runs, and once
// every three seconds of added time after it; a turn in the second half
// draws for the tired-player check, so the stream shows when one ran.
TEST_P(TeamManagerAtRate, TurnsComeOnceAMinuteAndEveryThreeSecondsOfAddedTime) {
  reset_world(GetParam(), 1, 60);
  auto turn_ran = [] {
    const std::uint32_t before = match_random_state();
    manager_turn(0, manager_plan(0));
    return match_random_state() != before;
  };
  // The period's start took its minute.
  EXPECT_FALSE(turn_ran());
  g_match_clock.start_minute = 61;
  EXPECT_TRUE(turn_ran());
  EXPECT_FALSE(turn_ran());
  g_match_clock.start_minute = 62;
  EXPECT_TRUE(turn_ran());

  const std::int32_t three_seconds = 3 * g_sim_rate.sim_fps;
  g_match_clock.frames_left = 0;
  g_match_clock.added_time = 600;
  EXPECT_TRUE(turn_ran());
  g_match_clock.added_time = static_cast<std::int16_t>(600 - three_seconds + 1);
  EXPECT_FALSE(turn_ran());
  g_match_clock.added_time = static_cast<std::int16_t>(600 - three_seconds);
  EXPECT_TRUE(turn_ran());
  g_match_clock.added_time = 0;
  EXPECT_FALSE(turn_ran());
}

namespace {

void set_score(int own, int other) {
  g_match_statistics.sides[0].goals = static_cast<std::int16_t>(own);
  g_match_statistics.sides[1].goals = static_cast<std::int16_t>(other);
}

// A four-three-three-like formation whose roles the match started with.
void give_formation_at_start(std::uint8_t period) {
  kvtest::give_sides_default_formation_roles();
  g_match_frame.period = 0;
  reset_managers();
  g_match_frame.period = period;
}

int working_line_count(int side, int line) {
  int n = 0;
  for (int pos = 1; pos < 11; ++pos) n += role_line(g_team_managers.side[side].working.role[pos]) == line ? 1 : 0;
  return n;
}

}  // namespace

// The mood by the score, the minutes left and the plan's attack (A) and
// defence (D) levels, under no match rules.
TEST(TeamManager, MoodFollowsTheScoreAndTheClock) {
  struct Case {
    int own, other, minute, attack, defence, mood;
  };
  const Case cases[] = {
      {0, 0, 50, 2, 2, 0}, {0, 0, 65, 2, 2, 1}, {0, 0, 80, 2, 2, 1},  // level: nothing until the last half hour
      {0, 1, 45, 2, 2, 0}, {0, 1, 60, 2, 2, 1}, {0, 1, 75, 2, 2, 1},  // one down
      {0, 4, 29, 2, 2, 1}, {0, 4, 31, 2, 2, 3},                       // four down: chase the game from minute 31
      {1, 0, 60, 2, 2, 0}, {1, 0, 85, 2, 2, 2}, {1, 0, 85, 2, 4, 4},  // one up: hold it late
      {1, 0, 50, 3, 2, 1},                                            // one up, an attacking plan
      {4, 0, 50, 2, 2, 0}, {5, 0, 50, 4, 2, 1}, {5, 0, 50, 2, 2, 0},  // well ahead
  };
  for (const Case& c : cases) {
    reset_world(0, 1, c.minute);
    set_score(c.own, c.other);
    ManagerPlan plan;
    plan.level[0] = static_cast<std::uint8_t>(c.attack);
    plan.level[1] = static_cast<std::uint8_t>(c.defence);
    SCOPED_TRACE(testing::Message() << c.own << "-" << c.other << " minute " << c.minute);
    EXPECT_EQ(goals_needed(0), c.other - c.own + 1);
    EXPECT_EQ(manager_mood(0, plan), c.mood);
  }
}

TEST(TeamManager, GoalsNeededFollowTheHandicap) {
  reset_world(0, 1, 60);
  MatchRules& rules = g_match_rules;
  rules.bytes[0] = 2;  // handicap rules
  rules.bytes[6] = 1;  // block on
  rules.bytes[7] = 1;  // handicap flag
  rules.bytes[8] = 2;  // side 0 starts two goals up
  rules.bytes[9] = 0;
  set_score(0, 1);
  EXPECT_EQ(goals_needed(0), 0);  // ahead by one under the handicap
  EXPECT_EQ(goals_needed(1), 2);
  set_score(0, 2);
  EXPECT_EQ(goals_needed(0), 1);  // level under the handicap
  set_score(0, 3);
  EXPECT_EQ(goals_needed(0), 2);
  rules.bytes[7] = 0;  // without the handicap flag the plain score counts
  EXPECT_EQ(goals_needed(0), 4);
}

// Four goals down with half an hour left, the manager pushes the weakest
// midfielder forward; the player moved does not suit the forward role, so
// the best substitute is brought on for the place, and at the stoppage the
// formation and the sheet take the change.
TEST_P(TeamManagerAtRate, LosingSideBringsOnAForward) {
  reset_world(GetParam(), 1, 60);
  give_formation_at_start(1);
  ManagerPlan plan;
  plan.level[6] = 4;  // change level: the manager nearly always acts
  set_manager_plan(0, plan);
  set_score(0, 4);
  ASSERT_EQ(manager_mood(0, manager_plan(0)), 3);
  ASSERT_EQ(working_line_count(0, 3), 2);

  // The turn of the next minute.
  g_match_clock.start_minute += 1;
  ASSERT_EQ(manager_turn(0, manager_plan(0)), 1);
  EXPECT_EQ(working_line_count(0, 3), 3);
  EXPECT_EQ(line_count_delta(0, 3), 1);
  const SubstitutionState& s = g_substitution_state;
  ASSERT_EQ(s.subs_pending[0], 1);
  const SubstitutionRequest r = g_team_data.sheets[0].requests[0];
  EXPECT_EQ(r.in_slot, 11);
  EXPECT_LT(line_up_position(0, r.out_slot), 11);
  // A second turn in the same minute changes nothing.
  EXPECT_EQ(manager_turn(0, manager_plan(0)), 0);

  managers_at_stoppage();
  const SideMatchSetup& setup = g_team_data.setups[0];
  int forwards = 0;
  for (int pos = 1; pos < 11; ++pos) forwards += role_line(setup.roles[setup.formation % kFormationCount][pos]) == 3;
  EXPECT_EQ(forwards, 3);
  // Once the change is made the formation keeps its three forwards and no
  // further push comes.
  EXPECT_EQ(line_count_delta(0, 3), 1);

  apply_pending_substitutions();
  const TeamSheet& sh = g_team_data.sheets[0];
  std::array<std::uint8_t, 32> sorted = sh.line_up;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, identity_line_up());
  EXPECT_LT(line_up_position(0, 11), 11);
  EXPECT_GE(line_up_position(0, r.out_slot), 11);
  EXPECT_EQ(on_sheet_among_eleven(0), 11);
}

// Leading by one in the last minutes with a defensive plan, the manager
// drops the wide midfielders back: the back three becomes a back five.
TEST_P(TeamManagerAtRate, NarrowLeadLateDropsAForwardBack) {
  reset_world(GetParam(), 1, 85);
  give_formation_at_start(1);
  ManagerPlan plan;
  plan.level[1] = 4;  // defence bias
  plan.level[6] = 4;
  set_manager_plan(0, plan);
  set_score(1, 0);
  ASSERT_EQ(manager_mood(0, manager_plan(0)), 4);
  load_working_copy(0);
  ASSERT_EQ(defence_change(manager_plan(0), 0), 1);
  EXPECT_EQ(working_line_count(0, 1), 5);
  EXPECT_EQ(working_line_count(0, 3), 2);
  EXPECT_EQ(line_count_delta(0, 1), 2);
  // A second change is not made while the back line is already deeper.
  EXPECT_EQ(defence_change(manager_plan(0), 0), 0);
}

TEST(TeamManager, MovingIntoAnEmptyClassTakesTheMiddle) {
  reset_world(0, 1, 60);
  give_formation_at_start(1);
  // No centre forward (class 12) in the formation: the first forward
  // moved there stands in the middle.
  const LineupCopy& w = g_team_managers.side[0].working;
  int mid = -1;
  for (int pos = 1; pos < 11 && mid < 0; ++pos)
    if (role_line(w.role[pos]) == 2) mid = pos;
  ASSERT_GE(mid, 0);
  bool centre_forward = false;
  for (int pos = 1; pos < 11; ++pos) centre_forward = centre_forward || role_position_class(w.role[pos]) == 12;
  if (centre_forward) GTEST_SKIP() << "the formation already has a centre forward";
  ASSERT_EQ(change_player_class(manager_plan(0), 0, mid, 12), 1);
  EXPECT_EQ(w.width[mid - 1], 52);
  EXPECT_EQ(w.depth[mid - 1], 43);
  EXPECT_EQ(role_position_class(w.role[mid]), 12);
}

// Injuries of a match: the days and class of an injury record, the injury a
// contact causes the player who was hit (and only above the impact floor,
// never to a side down to seven players nor to a player already seriously
// hurt), the undo when he gets up before the stoppage, and the sparing of
// serious injuries that would leave a side short.
#include <gtest/gtest.h>

#include <algorithm>

#include "match/actions/contest/contact_judgement.h"
#include "match/ai/tactics/match_injuries.h"
#include "match/ai/tactics/match_officials.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/loose_ball.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"
#include "match/scenes/player_down.h"
#include "match/core/match_random.h"
#include "match/core/match_state.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "match/harness/scenario.h"

namespace {

SquadPlayer record(std::int32_t kind, std::int32_t grade, std::uint8_t level, std::uint8_t recovery = 0) {
  SquadPlayer p;
  p.injury_kind = kind;
  p.injury_grade = grade;
  p.injury_level = level;
  p.injury_recovery = recovery;
  return p;
}

void reset_world(int fps_kind = 0) {
  kvtest::reset_scenario(4242, fps_kind);
  g_match_settings.injuries = 1;
  for (int team = 0; team < 2; ++team) {
    g_team_data.sheets[team].line_up = identity_line_up();
    for (SquadPlayer& p : g_team_data.squads[team]) {
      p.on_sheet = 1;
      std::fill(std::begin(p.base_ability), std::end(p.base_ability), 0x0a0a0a0au);
      std::copy(std::begin(p.base_ability), std::end(p.base_ability), std::begin(p.ability));
    }
  }
}

SquadPlayer& squad_of(const MatchPlayer& p) { return g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize]; }

// The draws a call makes, by replaying that many draws from the state before.
int draws_made(std::uint32_t before, std::uint32_t after) {
  const std::uint32_t keep = match_random_state();
  set_match_random_state(before);
  int n = 0;
  while (match_random_state() != after && n < 64) {
    match_random_below(2);
    ++n;
  }
  set_match_random_state(keep);
  return n;
}

}  // namespace

TEST(InjuryRecord, DaysAndClass) {
  struct Case {
    std::int32_t kind, grade;
    std::uint8_t level, recovery;
    bool use_recovery;
    std::uint16_t days;
    int cls;
  };
  const Case cases[] = {
      {4, 0, 5, 0, false, 10, 1},  {0, 0, 5, 0, false, 8, 1},   {0, 0, 3, 0, false, 1, 1},
      {2, 0, 4, 0, false, 6, 1},   {5, 0, 5, 0, false, 17, 1},  {5, 5, 5, 0, false, 323, 2},
      {5, 5, 5, 2, true, 53, 2},   {5, 5, 5, 2, false, 323, 2}, {5, 5, 2, 0, false, 0, 0},
      {5, 5, 1, 0, false, 0, 0},   {5, 5, 0, 0, false, 0, 0},   {4, 3, 4, 0, false, 20, 1},
      {6, 3, 4, 0, false, 22, 2},  {5, 5, 5, 9, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << "/" << c.grade << "/" << int(c.level) << "/" << int(c.recovery));
    const SquadPlayer p = record(c.kind, c.grade, c.level, c.recovery);
    EXPECT_EQ(injury_days(p, c.use_recovery), c.days);
    EXPECT_EQ(injury_class(p, c.use_recovery), c.cls);
  }
  // Out-of-range kinds and grades read from data are clamped, never indexed.
  EXPECT_EQ(injury_days(record(200, -4, 5), false), injury_days(record(17, 0, 5), false));
}

// A second impact of 15 draws only the two kinds; 16 goes on to the roll.
// The first player is never hurt; both knock totals grow.
TEST(ContactInjury, ImpactFloorAndKnockTotals) {
  reset_world();
  MatchPlayer& a = g_match_players.slots[2];
  MatchPlayer& b = g_match_players.slots[14];
  b.action_state = kActContactFall;
  std::uint32_t before = match_random_state();
  EXPECT_EQ(injury_from_contact(&a, &b, 50, kInjuryImpactFloor), 0);
  EXPECT_EQ(draws_made(before, match_random_state()), 2);
  EXPECT_EQ(g_match_injuries.roll.flag, 1);
  EXPECT_EQ(g_match_injuries.roll.impact[0], 10);
  EXPECT_EQ(squad_of(a).knock_total, 10);
  EXPECT_EQ(squad_of(b).knock_total, kInjuryImpactFloor);
  before = match_random_state();
  injury_from_contact(&a, &b, 50, kInjuryImpactFloor + 1);
  EXPECT_GE(draws_made(before, match_random_state()), 6);
  EXPECT_EQ(squad_of(a).injury_level, 0);
  // A zero impact on either side does nothing at all.
  before = match_random_state();
  EXPECT_EQ(injury_from_contact(&a, &b, 0, 400), 0);
  EXPECT_EQ(match_random_state(), before);
}

// A hard knock injures the player who went down; when he gets up before the
// stoppage the record, both time stamps and the abilities come back whole.
TEST(ContactInjury, ProvisionalInjuryIsTakenBackWhenHeGetsUp) {
  reset_world();
  MatchPlayer& a = g_match_players.slots[2];
  MatchPlayer& b = g_match_players.slots[14];
  b.action_state = kActContactFall;
  SquadPlayer& sb = squad_of(b);
  sb.knock_total = 60000;
  sb.injury_frame = 1234;
  sb.injury_minute = 7;
  const SquadPlayer was = sb;
  ASSERT_EQ(injury_from_contact(&a, &b, 50, 900), 1);
  ASSERT_TRUE(g_match_injuries.injury.active);
  EXPECT_EQ(g_match_injuries.injury.player_id, b.id);
  EXPECT_TRUE(g_match_injuries.down.active);
  EXPECT_GT(sb.injury_level, 0);
  EXPECT_GT(sb.injury_class, 0);
  // Still down: nothing is taken back.
  undo_unconfirmed_injuries();
  EXPECT_TRUE(g_match_injuries.injury.active);
  b.action_state = 0;
  undo_unconfirmed_injuries();
  EXPECT_FALSE(g_match_injuries.injury.active);
  EXPECT_FALSE(g_match_injuries.down.active);
  EXPECT_EQ(sb.injury_frame, 1234);
  EXPECT_EQ(sb.injury_minute, 7);
  EXPECT_EQ(sb.injury_level, was.injury_level);
  EXPECT_EQ(sb.injury_class, was.injury_class);
  EXPECT_EQ(sb.down_time, was.down_time);
  EXPECT_EQ(sb.knock_total, std::uint16_t(60000 + 900));
}

// No injury for a side down to seven on the sheet, for a player already
// seriously hurt, with injuries off, or for a player still on his feet.
TEST(ContactInjury, NoRollWhereTheMatchForbidsIt) {
  struct Case {
    const char* name;
    void (*arrange)(MatchPlayer& b);
  };
  const Case cases[] = {
      {"seven on the sheet",
       [](MatchPlayer& b) {
         for (int k = 0; k < 4; ++k) g_team_data.squads[b.team & 1][k + 1].on_sheet = 0;
       }},
      {"already serious",
       [](MatchPlayer& b) {
         SquadPlayer& s = squad_of(b);
         s.injury_kind = 5;
         s.injury_grade = 5;
         s.injury_level = 5;
         s.injury_class = 2;
       }},
      {"injuries off", [](MatchPlayer&) { g_match_settings.injuries = 0; }},
      {"on his feet", [](MatchPlayer& b) { b.action_state = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_world();
    MatchPlayer& a = g_match_players.slots[2];
    MatchPlayer& b = g_match_players.slots[14];
    b.action_state = kActContactFall;
    squad_of(b).knock_total = 60000;
    c.arrange(b);
    const SquadPlayer was = squad_of(b);
    injury_from_contact(&a, &b, 50, 900);
    EXPECT_FALSE(g_match_injuries.injury.active);
    EXPECT_EQ(squad_of(b).injury_level, was.injury_level);
    EXPECT_EQ(squad_of(b).injury_kind, was.injury_kind);
  }
}

// A side of seven (the eighth off for treatment) with a serious injury off for treatment: the injury is
// lowered to a minor one; with a substitute counted the side can spare it.
TEST(InjuryRecord, ExcessSeriousInjuriesAreSpared) {
  for (int count : {0, 1}) {
    SCOPED_TRACE(count);
    reset_world();
    reset_substitution_state();
    for (int k = 1; k <= 3; ++k) g_team_data.squads[0][k].on_sheet = 0;
    SquadPlayer& p = g_team_data.squads[0][5];
    p = record(5, 5, 5);
    p.injury_class = 2;
    p.blocked = 1;
    p.on_sheet = 0;
    ASSERT_EQ(side_players_on_sheet(0), 7);
    if (count) {
      ASSERT_GE(substitutes_available(0), 1);
    }
    spare_excess_injuries(1, count);
    EXPECT_EQ(injury_days(p, false), 323);
    spare_excess_injuries(0, count);
    if (count == 0) EXPECT_LE(injury_days(p, false), 20);
    else EXPECT_EQ(injury_days(p, false), 323);
    EXPECT_EQ(p.injury_class, injury_class(p, false));
  }
}

// The markers and the roll are part of the match state: hashed, and cleared
// by the match reset.
TEST(InjuryRecord, MarkersLiveInTheMatchState) {
  reset_match_state();
  const std::uint64_t clean = match_state_hash();
  g_match_injuries.down.active = 1;
  EXPECT_NE(match_state_hash(), clean);
  reset_match_state();
  EXPECT_EQ(g_match_injuries, MatchInjuries{});
  g_substitution_situation.saved_situation = 9;
  EXPECT_NE(match_state_hash(), clean);
  reset_match_state();
  EXPECT_EQ(g_substitution_situation, SubstitutionSituation{});
}

// The impact of a body contact is its raw points, foul or not: a tackle that
// fells the player, or staggers him from behind, is hard enough for the
// roll; one that only staggers him from in front is not. The challenger
// takes a fifth of the knock.
TEST(ContactInjury, HardContactsRollAndLightOnesDoNot) {
  struct Case {
    const char* name;
    float challenger_x;
    int kind;  // 1 the contact makes him fall, 0 it staggers him
    std::uint16_t impact;
    bool rolls;
    bool fair = false;  // the challenger had just played the ball: no foul
  };
  const Case cases[] = {
      {"felled from behind", -100.0f, 1, 50, true},
      {"staggered from behind", -100.0f, 0, 25, true},
      {"felled from in front", 100.0f, 1, 18, true},
      {"staggered from in front", 100.0f, 0, 9, false},
      {"fair but hard, from behind", -100.0f, 1, 25, true, true},
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << (fps_kind ? 50 : 60) << " Hz");
      reset_world(fps_kind);
      for (auto& t : g_match_officials.traits[0]) t = 50;
      g_match_clock.added_time_running = 1;
      kvtest::place_moving_ball(c.challenger_x > 0 ? 160.0f : 60.0f, kBallRestHeight, 0.0f, 0, 0);
      g_ball.state = 0;
      MatchPlayer& v = kvtest::place_scenario_player({.id = 5, .speed = 3000, .motion = 20, .action_state = 20});
      MatchPlayer& ch = kvtest::place_scenario_player({.id = 15, .x = c.challenger_x, .speed = 5000,
                                                       .motion = 774, .action_state = 12});
      motion_player_of(ch)->frame = 10.0f;
      ch.action_param_f = v.id;
      ch.action_param_e = 1;
      if (c.fair) {
        // He lies on the ground already and the challenger touched the ball
        // this very frame.
        v.action_state = kActPlayerDown;
        g_ball_play.touch_ids[0] = ch.id;
        g_loose_ball.frames_since_touch = 0.0f;
      }
      squad_of(v).knock_total = 0;
      squad_of(ch).knock_total = 0;
      const ContactReport expected = judge_body_contact(&ch, &v, c.kind);
      ASSERT_EQ(expected.report, c.impact);
      EXPECT_EQ(expected.foul_points == 0, c.fair);
      const std::uint32_t before = match_random_state();
      body_contact_with_foul_check(&ch, &v, c.kind);
      EXPECT_EQ(squad_of(v).knock_total, c.impact);
      EXPECT_EQ(squad_of(ch).knock_total, c.impact / 5);
      EXPECT_EQ(g_match_injuries.roll.second_id, v.id);
      // Two kind draws always; the roll adds its own.
      const int draws = draws_made(before, match_random_state());
      if (c.rolls) EXPECT_GE(draws, 6);
      else EXPECT_EQ(draws, 2);
    }
  }
}

// A contact can hurt only in open play, with no foul already under the
// referee's watch and the match clock running (the flag every restart sets
// and the end of added time clears): the same hard tackle leaves no knock
// while a restart is under way, while an earlier foul is watched, or once
// the clock has stopped. With the clock stopped it is still a foul; the
// other two are no contest at all.
TEST(ContactInjury, AContactHurtsOnlyInOpenPlayWithNoFoulWatchedAndTheClockRunning) {
  struct Case {
    const char* name;
    std::uint8_t situation;
    bool foul_watched;
    std::uint8_t clock_running;
    bool foul;
    bool hurts;
  };
  const Case cases[] = {
      {"open play, clock running", kSituationOpenPlay, false, 1, true, true},
      {"a free kick under way", kSituationFreeKick, false, 1, false, false},
      {"an earlier foul under watch", kSituationOpenPlay, true, 1, false, false},
      {"the clock stopped", kSituationOpenPlay, false, 0, true, false},
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << (fps_kind ? 50 : 60) << " Hz");
      reset_world(fps_kind);
      for (auto& t : g_match_officials.traits[0]) t = 50;
      kvtest::place_moving_ball(60.0f, kBallRestHeight, 0.0f, 0, 0);
      g_ball.state = 0;
      MatchPlayer& v = kvtest::place_scenario_player({.id = 5, .speed = 3000, .motion = 20, .action_state = 20});
      MatchPlayer& ch = kvtest::place_scenario_player({.id = 15, .x = -100.0f, .speed = 5000,
                                                       .motion = 774, .action_state = 12});
      motion_player_of(ch)->frame = 10.0f;
      ch.action_param_f = v.id;
      ch.action_param_e = 1;
      squad_of(v).knock_total = 0;
      squad_of(ch).knock_total = 0;
      set_game_state(1, c.situation);
      g_foul_watch.called.advantage_timer = c.foul_watched ? 40 : kNoFoulWatch;
      g_match_clock.added_time_running = c.clock_running;
      const std::uint32_t result = body_contact_with_foul_check(&ch, &v, 1);
      EXPECT_EQ(result >> 16 != 0, c.foul);
      EXPECT_EQ(squad_of(v).knock_total != 0, c.hurts);
      EXPECT_EQ(squad_of(ch).knock_total != 0, c.hurts);
    }
  }
}

// A played-on injury (part of it healed) flares up 135 seconds of match time
// after it was made: the player goes into the injured sequence and both
// markers name him, unless his side cannot let him go, he is on the ball or
// another injury is pending.
TEST(FlareUp, PlayedOnInjuryFlaresUpWhenDue) {
  struct Case {
    const char* name;
    std::uint8_t recovery;
    std::int32_t seconds_ago;  // before now; the frame after the second
    bool seven_on_sheet;
    bool serious;
    bool marker_active;
    bool goes_off;
  };
  const Case cases[] = {
      {"due", 1, 135, false, false, false, true},
      {"not yet due", 1, 134, false, false, false, false},
      {"nothing healed", 0, 200, false, false, false, false},
      {"seven left, minor injury", 1, 200, true, false, false, true},
      {"seven left, serious injury", 1, 200, true, true, false, false},
      {"another injury pending", 1, 200, false, false, true, false},
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << (fps_kind ? 50 : 60) << " Hz");
      reset_world(fps_kind);
      const std::int32_t fps = g_sim_rate.sim_fps;
      g_match_frame.period = 1;
      g_match_clock.frames_left = 0;
      const std::int32_t now = period_end_frame(1, 0);
      ASSERT_GT(now, 250 * fps);
      MatchPlayer& p = kvtest::place_scenario_player({.id = 7, .x = 3000.0f, .action_state = 7});
      SquadPlayer& q = squad_of(p);
      q = c.serious ? record(5, 5, 5) : record(4, 0, 5);
      q.on_sheet = 1;
      q.injury_recovery = c.recovery;
      q.injury_frame = now - c.seconds_ago * fps - 1;
      if (c.seven_on_sheet)
        for (int k = 1; k <= 4; ++k) g_team_data.squads[p.team & 1][(p.squad_slot + k) % kLineupSize].on_sheet = 0;
      if (c.marker_active) g_match_injuries.down = {1, 20, 1, 8};
      const InjuryMarker down_before = g_match_injuries.down;
      check_injury_flare_ups();
      if (c.goes_off) {
        EXPECT_EQ(p.action_state, kActInjured);
        EXPECT_EQ(p.sub_state, kSubEntry);
        EXPECT_TRUE(g_match_injuries.injury.active);
        EXPECT_EQ(g_match_injuries.injury.player_id, p.id);
        EXPECT_EQ(g_match_injuries.down, g_match_injuries.injury);
      } else {
        EXPECT_EQ(p.action_state, 7);
        EXPECT_EQ(g_match_injuries.down, down_before);
      }
    }
  }
}

// A player whose fall left an injury or a stay-down waiting stays down in
// open play and lies injured until the stoppage; one who was not hurt gets
// up. The stoppage confirms the injury: getting up afterwards takes nothing
// back.
TEST(ContactInjury, MarkedPlayerLiesInjuredUntilTheStoppage) {
  struct Case {
    const char* name;
    bool injury, down;
  };
  const Case cases[] = {{"injured", true, true}, {"stays down", false, true}, {"not hurt", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_world();
    MatchPlayer& p = kvtest::place_scenario_player({.id = 9, .motion = 901, .action_state = kActPlayerDown});
    const InjuryMarker mark{1, p.id, static_cast<std::uint8_t>(p.team & 1), p.squad_slot};
    if (c.injury) g_match_injuries.injury = mark;
    if (c.down) g_match_injuries.down = mark;
    for (int frame = 0; frame < 4 && p.action_state == kActPlayerDown; ++frame) player_state_70_update(&p);
    EXPECT_EQ(player_lying_injured(&p), c.down);
    if (!c.down) continue;
    squad_of(p).injury_level = 5;
    confirm_marked_injury();
    p.action_state = 0;
    undo_unconfirmed_injuries();
    EXPECT_EQ(squad_of(p).injury_level, 5);
    EXPECT_FALSE(injury_marked(p));
  }
}

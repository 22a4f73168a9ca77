// The match observer behind kvmatch: a whole computer-against-computer match
// reaches full time with counts that hang together, and the same seed plays
// the same match at both rates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "match/actions/contest/contact_judgement.h"
#include "match/core/action_codes.h"
#include "match/core/figure_bodies.h"
#include "match/core/fouls.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/offside.h"
#include "match/core/team_data.h"
#include "match/core/sim_rate.h"
#include "match/motion/bone_query.h"
#include "match/harness/match_observer.h"
#include "match/harness/scenario.h"
#include "match/harness/seed_scan.h"
#include "match/core/team_data.h"
#include "modes/team_tactics.h"
#include "writers/demo_league.h"

namespace {

int restart_kinds(const kvtest::MatchReport& r) {
  int kinds = 0;
  for (int s = 0; s < kSituationCount; ++s)
    if (r.restarts[s] > 0) ++kinds;
  return kinds;
}

// The shortest match, played to full time once per rate: the first seed
// from 12 whose match has restarts of at least three kinds.
TEST(MatchObserver, ShortMatchReachesFullTimeWithConsistentCounts) {
  for (int rate : {60, 50}) {
    SCOPED_TRACE(rate);
    kvtest::MatchReport r;
    const kvtest::SeedScan scan = kvtest::find_seed(12, 12, rate, "restarts of three kinds in a short match",
                                                    [&](std::uint32_t seed) {
                                                      kvtest::ObserverOptions o;
                                                      o.seed = seed;
                                                      o.rate = rate;
                                                      o.minutes = 5;
                                                      r = kvtest::observe_match(o);
                                                      return restart_kinds(r) >= 3;
                                                    });
    ASSERT_TRUE(scan.found) << scan.failure();
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.faulty_ids, 0);
    // Two halves of 150 s of clock, plus the scenes around them.
    EXPECT_GE(r.frames, 300u * static_cast<unsigned>(rate));
    EXPECT_EQ(r.restarts[kSituationKickOff], 2 + r.teams[0].goals + r.teams[1].goals);
    // Every restart is taken by a taker standing in the restart's own state.
    for (int s = 0; s < kSituationCount; ++s) EXPECT_EQ(r.restarts_outside_own_state[s], 0) << "situation " << s;
    std::uint64_t possession = 0;
    for (const kvtest::TeamCounts& t : r.teams) {
      EXPECT_LE(t.passes_completed, t.passes_tried);
      EXPECT_LE(t.computer_passes_to_mate, t.computer_passes);
      // Every goal but one put into the other team's own net comes from a shot.
      EXPECT_LE(t.own_goals, t.goals);
      EXPECT_LE(t.goals - t.own_goals, t.shots);
      possession += t.possession_frames;
    }
    EXPECT_GT(r.teams[0].passes_tried + r.teams[1].passes_tried, 0);
    EXPECT_GT(r.teams[0].computer_passes + r.teams[1].computer_passes, 0);
    EXPECT_GT(possession, 0u);
    EXPECT_LE(possession, r.frames);
    EXPECT_LE(r.aerial_duels_played, r.aerial_duels);
    EXPECT_LE(r.aerial_duels_headed, r.aerial_duels);
    EXPECT_LE(r.aerial_duels, r.jumps_for_ball);
    EXPECT_EQ(r.jump_plays_in_goal_mouth, 0);
    EXPECT_EQ(r.goal_mouth_jump_plays.size(),
              static_cast<std::size_t>(r.jump_plays_in_goal_mouth + r.jump_deflections_in_goal_mouth));
    // Nobody stands within 2 m of a loose ball for more than 3 s: a player
    // beside it plays it or leaves it.
    EXPECT_EQ(r.loose_stand.over_3s, 0) << "player " << int(r.loose_stand.player) << " in state "
                                        << int(r.loose_stand.state);
    // Each throw-in, corner and goal kick is put down to one last touch,
    // by its kind and by the toucher's state alike.
    const int out_kinds[3] = {kSituationThrowIn, kSituationCorner, kSituationGoalKick};
    for (int row = 0; row < 3; ++row) {
      int by_kind = 0, by_state = 0;
      for (int k = 0; k < kvtest::kRestartTouchKinds; ++k) by_kind += r.out_by_touch[row][k];
      for (int st = 0; st < 256; ++st) by_state += r.out_by_state[row][st];
      EXPECT_EQ(by_kind, by_state) << "row " << row;
      EXPECT_LE(by_kind, r.restarts[out_kinds[row]]) << "row " << row;
      EXPECT_GE(by_kind, r.restarts[out_kinds[row]] - 1) << "row " << row << ": a restart without a last toucher";
    }
    EXPECT_EQ(r.throw_ins_carried, r.out_by_touch[0][kvtest::kOutByCarry]);
    EXPECT_LE(r.throw_ins_carried_on_run, r.throw_ins_carried);
    // One note for each long spell that ended without a runner; a spell
    // still running at full time has none.
    int notes = 0;
    for (char ch : r.runnerless_spell_notes) notes += ch == '\n' ? 1 : 0;
    const int runnerless = r.long_spells - r.long_spells_with_runner;
    EXPECT_LE(notes, runnerless);
    EXPECT_GE(notes, runnerless - 1);
    EXPECT_LE(r.runnerless_spells_carrier_in_front, notes);
    // Each listed spell spent over 8 s in their half, and its seconds with
    // onside room beyond the carrier are a part of those.
    for (std::size_t at = r.runnerless_spell_notes.find("onside room beyond him "); at != std::string::npos;
         at = r.runnerless_spell_notes.find("onside room beyond him ", at + 1)) {
      float room = -1.0f, half = -1.0f;
      ASSERT_EQ(std::sscanf(r.runnerless_spell_notes.c_str() + at, "onside room beyond him %f s of %f s", &room, &half), 2);
      EXPECT_GT(half, 8.0f);
      EXPECT_GE(room, 0.0f);
      EXPECT_LE(room, half);
    }
    // The support job's share of the frames no mate is near the carrier,
    // and of those the frames each of its points lay near him.
    EXPECT_LE(r.alone_support_frames, r.carrier_frames - r.carrier_mate_near_frames);
    for (std::uint64_t near : r.alone_support_near_frames) EXPECT_LE(near, r.alone_support_frames);
    // The middle-wing frames split by the zone code of play add up to the
    // carrier's frames there, all and alone; the ball-shadow share is a part.
    std::uint64_t by_zone[2] = {};
    for (int a = 0; a < 2; ++a)
      for (std::uint64_t f : r.midwing_zone_frames[a]) by_zone[a] += f;
    EXPECT_EQ(by_zone[0], r.carrier_place_frames[1][1]);
    EXPECT_EQ(by_zone[1], r.alone_place_frames[1][1]);
    EXPECT_LE(r.midwing_shadow_frames[1], r.midwing_shadow_frames[0]);
    EXPECT_LE(r.midwing_shadow_frames[0], by_zone[0]);
    // The carrier's frames split by his role, by the spell's age and by how
    // the spell began add up to all his frames and to those alone; the
    // nearest mate's jobs by the carrier's place add up to the frames alone
    // there.
    const std::uint64_t alone = r.carrier_frames - r.carrier_mate_near_frames;
    const std::uint64_t* const splits[3][2] = {{r.carrier_role_frames[0], r.carrier_role_frames[1]},
                                               {r.carrier_spell_age_frames[0], r.carrier_spell_age_frames[1]},
                                               {r.carrier_spell_start_frames[0], r.carrier_spell_start_frames[1]}};
    const int widths[3] = {7, 4, 3};
    for (int k = 0; k < 3; ++k) {
      std::uint64_t sum[2] = {};
      for (int a = 0; a < 2; ++a)
        for (int i = 0; i < widths[k]; ++i) sum[a] += splits[k][a][i];
      EXPECT_EQ(sum[0], r.carrier_frames) << "split " << k;
      EXPECT_EQ(sum[1], alone) << "split " << k;
    }
    for (int t = 0; t < 3; ++t)
      for (int w = 0; w < 2; ++w) {
        std::uint64_t by_job = 0;
        for (std::uint64_t f : r.alone_place_job_frames[t][w]) by_job += f;
        EXPECT_LE(by_job, r.alone_place_frames[t][w]) << t << "," << w;
      }
    // A spell reaching the attacked box reached its third; a spell with a
    // shot holds one of the shots; each run turned into a chase has at most
    // one next touch, and a ball is won at most once a spell.
    EXPECT_LE(r.spells_into_box, r.spells_into_third);
    EXPECT_LE(r.spells_into_third, r.possession_spells);
    EXPECT_LE(r.spells_with_shot, r.teams[0].shots + r.teams[1].shots);
    EXPECT_GT(r.possession_spells, 0);
    EXPECT_LE(r.won_by_third[0] + r.won_by_third[1] + r.won_by_third[2], r.possession_spells);
    EXPECT_LE(r.meet_run_chase_next[0] + r.meet_run_chase_next[1] + r.meet_run_chase_next[2] + r.meet_run_chase_next[3],
              r.meet_runs_to_chase[0] + r.meet_runs_to_chase[1] + r.meet_runs_to_chase[2]);
    const std::string table = kvtest::format_report(r);
    for (const char* row : {"goals", "passes completed", "computer passes", "first touch mate %", "throw-ins",
                            "substitutions", "restarts not in own state", "throw-ins by touch", "corners by touch", "throw-ins carried out",
                            "longest stall", "aerial duels", "alone: nearest in job 8", "middle wing by the zone code",
                            "carrier by his role", "alone: nearest's job % by the carrier's place",
                            "possession spells", "balls won", "meet runs to chases", "end hash"})
      EXPECT_NE(table.find(row), std::string::npos) << row;
  }
}

// The restart counts: an offside's free kick is one restart though the
// action replay interrupts its pause and hands back to it; a replay between
// two different situations, or the same restart entered again after open
// play, does not hide an entry.
TEST(MatchObserver, RestartEntriesCountAReplayedOffsideOnce) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> situations;
    int offside_entries;
    int entries;
  };
  const Case cases[] = {
      {"offside, replay, back to the offside",
       {kSituationOpenPlay, kSituationOffside, kSituationReplay, kSituationOffside, kSituationOpenPlay}, 1, 1},
      {"two offsides apart",
       {kSituationOpenPlay, kSituationOffside, kSituationReplay, kSituationOffside, kSituationOpenPlay,
        kSituationOffside, kSituationOpenPlay},
       2, 2},
      {"a goal's replay then the kick-off",
       {kSituationOpenPlay, kSituationGoal, kSituationReplay, kSituationKickOff, kSituationOpenPlay}, 0, 1},
      {"a throw-in, the substitution scene, back to the throw-in",
       {kSituationOpenPlay, kSituationThrowIn, kSituationSubstitution, kSituationThrowIn, kSituationOpenPlay}, 0, 1},
      {"a replay from open play, then an offside",
       {kSituationOpenPlay, kSituationReplay, kSituationOpenPlay, kSituationOffside, kSituationOpenPlay}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::RestartEntries entries;
    int offside = 0, all = 0;
    for (std::uint8_t s : c.situations)
      if (entries.enter(s)) {
        ++all;
        if (s == kSituationOffside) ++offside;
      }
    EXPECT_EQ(offside, c.offside_entries);
    EXPECT_EQ(all, c.entries);
  }
}

// A stretch of the match from the start: the same seed gives the same hash
// and counts twice, and the two rates give different plays.
TEST(MatchObserver, SameSeedRepeatsAtBothRates) {
  constexpr int kFrames = 3000;
  auto run = [](int rate) {
    kvtest::MatchObserver observer(kvtest::setup_observed_match(99, rate));
    for (int i = 0; i < kFrames && observer.step(); ++i) {
    }
    return observer.report();
  };
  const kvtest::MatchReport a60 = run(60), b60 = run(60);
  const kvtest::MatchReport a50 = run(50), b50 = run(50);
  EXPECT_EQ(a60.end_hash, b60.end_hash);
  EXPECT_EQ(a60.teams[0].passes_tried, b60.teams[0].passes_tried);
  EXPECT_EQ(a50.end_hash, b50.end_hash);
  EXPECT_NE(a60.end_hash, a50.end_hash);
}

// A side told to play a formation row of the game's team data lays it out
// as the game's own side set-up lays that team's row out: the places, the
// roles, the runs, the mentality and the marking bytes of the set, and the
// current places and roles copied out. The other side keeps the observer's
// own four-four-two.
TEST(MatchObserver, AFormationRowIsLaidOutAsTheGamesSideSetUpLaysItOut) {
  // The set's bytes up to its strategy bytes, which the strategy rows fill.
  constexpr std::size_t kLaidOutBytes = 164;
  struct Case {
    int choice;
    TeamId team;
  };
  const Case cases[] = {{1, 202}, {2, 220}, {3, 219}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    kvtest::ObserverOptions o;
    o.formation_row[0] = c.choice;
    o.formation_row[1] = 0;
    kvtest::setup_observed_match(o);
    const SideMatchSetup observed = g_team_data.setups[0];
    const SideMatchSetup own = g_team_data.setups[1];
    set_side_match_setup(0, c.team);
    const SideMatchSetup& game = g_team_data.setups[0];
    EXPECT_EQ(observed.formation, 0);
    for (std::size_t i = 0; i < kLaidOutBytes; ++i)
      EXPECT_EQ(observed.formation_blocks[0][i], game.formation_blocks[0][i]) << "set byte " << i;
    EXPECT_TRUE(std::equal(std::begin(observed.places), std::end(observed.places), std::begin(game.places)));
    EXPECT_TRUE(std::equal(std::begin(observed.current_roles), std::end(observed.current_roles),
                           std::begin(game.current_roles)));
    EXPECT_FALSE(std::equal(std::begin(own.places), std::end(own.places), std::begin(game.places)));
  }
}

// By default each side lays out the main formation row of its strategy team
// (70 and 71) from the generated team data, as the game's side set-up lays
// it out for that team: the set's depths, widths and role bytes, the current
// places and roles, the set's role list. The game's set-up here reads the
// tables straight from the league writer's rows, not through the observer's
// load; the two teams play different shapes, and neither is the default row.
TEST(MatchObserver, EachSideLaysOutItsStrategyTeamsOwnFormationRowByDefault) {
  // The valid byte, ten depths, ten widths and eleven role bytes.
  constexpr std::size_t kPlaceBytes = 32;
  const kvtest::ObserverOptions o;
  kvtest::setup_observed_match(o);
  const SideMatchSetup observed[2] = {g_team_data.setups[0], g_team_data.setups[1]};
  const writers::LeagueData league = writers::make_league(writers::DemoContext{}.seed);
  reset_team_tables();
  std::copy(league.tactics_rows.begin(), league.tactics_rows.end(), std::begin(g_team_tables.tactics));
  g_team_tables.tactics_rows = static_cast<int>(league.tactics_rows.size() / kTacticsRowSize);
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    const TeamId team = static_cast<TeamId>(o.strategy_team[side]);
    set_side_match_setup(side, team);
    const SideMatchSetup& game = g_team_data.setups[side];
    for (std::size_t i = 0; i < kPlaceBytes; ++i)
      EXPECT_EQ(observed[side].formation_blocks[0][i], game.formation_blocks[0][i]) << "set byte " << i;
    EXPECT_TRUE(std::equal(std::begin(observed[side].places), std::end(observed[side].places), std::begin(game.places)));
    EXPECT_TRUE(std::equal(std::begin(observed[side].current_roles), std::end(observed[side].current_roles),
                           std::begin(game.current_roles)));
    EXPECT_TRUE(std::equal(std::begin(observed[side].roles[0]), std::end(observed[side].roles[0]),
                           std::begin(game.roles[0])));
    const std::uint8_t* default_row = team_tactics_row(0, 202);
    EXPECT_FALSE(std::equal(default_row + 10, default_row + 30, observed[side].places));
  }
  EXPECT_FALSE(std::equal(std::begin(observed[0].places), std::end(observed[0].places), std::begin(observed[1].places)));
  reset_team_tables();
}

// The observed figures stand on their bodies as the game's built models give
// them: knees and heads well above the feet, both at the kick-off and after
// the players are taken again (each restart and substitution does it, and
// clears a body no model stands behind), at both rates. A figure without a
// body has every bone at his feet, and no ball above the ground ever meets
// his legs or his trunk.
TEST(MatchObserver, TheFiguresStandOnTheirBodies) {
  for (const int rate : {60, 50}) {
    SCOPED_TRACE(rate);
    kvtest::MatchObserver observer(kvtest::setup_observed_match(5, rate));
    auto expect_bodies = [](const char* when) {
      for (int id = 1; id <= 22; ++id) {
        const MatchPlayer& p = g_match_players.slots[id];
        EXPECT_LT(figure_bone_position(p, 4).y, p.y - 80.0f) << when << ": knee of " << id;
        EXPECT_LT(figure_bone_position(p, 16).y, p.y - 300.0f) << when << ": head of " << id;
      }
    };
    for (int i = 0; i < 600 && observer.step(); ++i) {
    }
    expect_bodies("in play");
    setup_match_players();
    ASSERT_TRUE(observer.step());
    expect_bodies("taken again");
  }
}

// Each figure's body is scaled to his squad player's height, as the game
// scales his model's bones: with one man 168 cm and another 195 cm tall the
// two bodies' height scales stand in the ratio of the two heights, after
// the players are taken again too, at both rates.
TEST(MatchObserver, EachFigureStandsAtHisSquadPlayersHeight) {
  for (const int rate : {60, 50}) {
    SCOPED_TRACE(rate);
    kvtest::MatchObserver observer(kvtest::setup_observed_match(5, rate));
    for (int i = 0; i < 120 && observer.step(); ++i) {
    }
    const MatchPlayer& short_man = g_match_players.slots[3];
    const MatchPlayer& tall_man = g_match_players.slots[8];
    kvtest::set_body_height(short_man, 168);
    kvtest::set_body_height(tall_man, 195);
    setup_match_players();
    ASSERT_TRUE(observer.step());
    constexpr int kChest = 6;
    const float short_scale = g_figure_bodies.figures[short_man.motion_slot].bone_scales[kChest][0];
    const float tall_scale = g_figure_bodies.figures[tall_man.motion_slot].bone_scales[kChest][0];
    ASSERT_GT(short_scale, 0.5f);
    EXPECT_NEAR(tall_scale / short_scale, 195.0f / 168.0f, 1e-3f);
  }
}

// With builds the observed squads carry the generated league's heights:
// the figures stand at several heights, each body scaled to his own squad
// player's height as the game scales it (height scale = centimetres x
// 0.005441022); the plain squads stand all at 178 cm.
TEST(MatchObserver, WithBuildsTheFiguresStandAtSeveralHeights) {
  for (const int builds : {0, 1}) {
    SCOPED_TRACE(builds);
    kvtest::ObserverOptions o = kvtest::kvmatch_options(2, 60);
    o.builds = builds;
    kvtest::setup_observed_match(o);
    kvtest::MatchObserver observer(o);
    for (int i = 0; i < 120 && observer.step(); ++i) {
    }
    std::vector<int> heights;
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      const int centimetres = static_cast<int>((squad_player_of(p).ability[9] >> 14) & 0x3fu) + 148;
      constexpr int kChest = 6;
      EXPECT_NEAR(g_figure_bodies.figures[p.motion_slot].bone_scales[kChest][0], centimetres * 0.005441022f, 1e-4f)
          << "figure " << id;
      if (std::find(heights.begin(), heights.end(), centimetres) == heights.end()) heights.push_back(centimetres);
    }
    if (builds) {
      EXPECT_GE(heights.size(), 3u);
    } else {
      EXPECT_EQ(heights, std::vector<int>{178});
    }
  }
}

// With styles (kvmatch's default) the observed squads carry the generated
// league's style word and age for the role of each man's line-up place and
// his squad's ability, as the game's squads do, through the kick-off at
// both rates: the trick chance and grade T the crosses read differ across
// the eleven, and the ages spread; the plain squads carry none (every man
// aged 15, without a trick, the worst crosser off his strong side).
TEST(MatchObserver, WithStylesTheSquadsCarryTheGeneratedStylesAndAges) {
  for (const int rate : {60, 50}) {
    for (const int styles : {0, 1}) {
      SCOPED_TRACE(std::to_string(rate) + " Hz, styles " + std::to_string(styles));
      kvtest::ObserverOptions o = kvtest::kvmatch_options(4, rate);
      o.styles = styles;
      o.team_ability[1] = 55;
      kvtest::setup_observed_match(o);
      // The styles of the roles the set-up lays out.
      writers::PlayerStyle expected[2][11];
      for (int team = 0; team < 2; ++team) {
        const SideMatchSetup& setup = g_team_data.setups[team];
        for (int slot = 0; slot < 11; ++slot) {
          const std::uint8_t role = slot == 0 ? 0 : setup.roles[setup.formation % kFormationCount][slot];
          expected[team][slot] = writers::generated_player_style_for_role(team * kSquadSize + slot + 1, role,
                                                                          static_cast<int>(o.team_ability[team]));
        }
      }
      kvtest::MatchObserver observer(o);
      for (int i = 0; i < 120 && observer.step(); ++i) {
      }
      std::vector<std::uint32_t> tricks, grades, ages;
      for (int team = 0; team < 2; ++team) {
        for (int slot = 0; slot < 11; ++slot) {
          const std::uint32_t* w = g_team_data.squads[team][slot].ability;
          const writers::PlayerStyle& style = expected[team][slot];
          EXPECT_EQ(w[8] & 0x1ffffu, styles ? writers::style_data_word(style) : 0u) << "team " << team << " slot " << slot;
          if (styles) {
            EXPECT_EQ(w[7] & writers::kStyleGradeMask, writers::style_grade_bits(style))
                << "team " << team << " slot " << slot;
          }
          EXPECT_EQ(w[9] >> 2 & 0x1fu, styles ? writers::age_code_bits(style) >> 13 : 0u) << "team " << team << " slot " << slot;
          for (auto [list, value] : {std::pair{&tricks, w[7] >> 16 & 7u}, std::pair{&grades, w[7] >> 13 & 7u},
                                     std::pair{&ages, w[9] >> 2 & 0x1fu}})
            if (std::find(list->begin(), list->end(), value) == list->end()) list->push_back(value);
        }
      }
      if (styles) {
        EXPECT_GE(tricks.size(), 3u);
        EXPECT_GE(grades.size(), 3u);
        EXPECT_GE(ages.size(), 6u);
      } else {
        EXPECT_EQ(tricks, std::vector<std::uint32_t>{0});
        EXPECT_EQ(ages, std::vector<std::uint32_t>{0});
      }
    }
  }
}

// With positions the observed squads are rated as the game's generated
// squads are: once the kick-off has given every figure his role, each of the
// 22 has a line-up rating of his squad's ability (his fit for his place),
// so the runs' rating rolls can succeed; the plain squads are rated 0
// throughout.
TEST(MatchObserver, WithPositionsEveryFigureIsRatedForHisPlace) {
  for (int positions : {0, 1}) {
    SCOPED_TRACE(positions);
    kvtest::ObserverOptions o;
    o.seed = 3;
    o.positions = positions;
    o.team_ability[1] = 60;
    kvtest::setup_observed_match(o);
    kvtest::MatchObserver observer(o);
    // Some 20 s in, at a moment of open play (a restart may be under way).
    for (int i = 0; i < 1200 && observer.step(); ++i) {
    }
    for (int i = 0; i < 3600 && g_match_frame.stack.level[1] != kSituationOpenPlay && observer.step(); ++i) {
    }
    ASSERT_EQ(g_match_frame.stack.level[1], kSituationOpenPlay);
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      // The sweeper's class has no flag of its own: he plays it as a
      // libero, a fit of 6 in 9.
      const int ability = id <= 11 ? 70 : 60;
      const int rated = p.role == 5 ? ability * 6 / 9 : ability;
      EXPECT_EQ(p.role_fitness, positions ? rated : 0) << "player " << id << " role " << int(p.role);
    }
  }
}

// The aerial duel count, frame by frame: a duel begins when a man of each
// team is going up (36, 37); it is played when a jumping man touches the
// ball while both are up, and headed when the first touch after it began is
// one of its two men's while he is still going up, even once the other man
// has dropped out for a volley.
TEST(MatchObserver, AnAerialDuelIsHeadedWhenOneOfItsMenPlaysTheBallFirstInTheAir) {
  struct Frame {
    std::vector<std::pair<std::uint8_t, std::uint8_t>> states;  // (id, action state); the rest stand in 1
    std::uint8_t toucher;
    bool touched;
  };
  struct Case {
    const char* name;
    std::vector<Frame> frames;
    int duels, played, headed;
  };
  const Case cases[] = {
      {"both up, one heads it", {{{{9, 36}, {20, 36}}, 3, false}, {{{9, 36}, {20, 37}}, 9, true}}, 1, 1, 1},
      {"the other drops out for a volley and the man heads it alone",
       {{{{9, 36}, {20, 37}}, 3, false}, {{{9, 36}, {20, 38}}, 3, false}, {{{9, 36}, {20, 38}}, 9, true}}, 1, 0, 1},
      {"a team-mate beside them plays it first",
       {{{{9, 36}, {20, 36}}, 3, false}, {{{9, 36}, {20, 36}, {10, 38}}, 10, true}, {{{9, 36}, {20, 36}}, 9, true}},
       1, 1, 0},
      {"a second man of the same team is no man of the duel",
       {{{{9, 36}, {20, 36}}, 3, false}, {{{9, 36}, {10, 36}}, 10, true}}, 1, 0, 0},
      {"the man plays it only after he came down",
       {{{{9, 36}, {20, 36}}, 3, false}, {{{20, 38}}, 3, false}, {{{20, 38}}, 9, true}}, 1, 0, 0},
      {"two duels, the second headed",
       {{{{9, 36}, {20, 36}}, 3, false}, {{}, 15, true}, {{{4, 37}, {14, 36}}, 15, false}, {{{4, 37}, {14, 36}}, 14, true}},
       2, 1, 1},
      {"one team alone up is no duel", {{{{9, 36}, {10, 37}}, 3, false}, {{{9, 36}}, 9, true}}, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    kvtest::AerialDuelCount count;
    for (const Frame& f : k.frames) {
      std::uint8_t states[23];
      std::fill(std::begin(states), std::end(states), std::uint8_t{1});
      for (const auto& [id, state] : f.states) states[id] = state;
      count.frame(states, f.toucher, f.touched);
    }
    EXPECT_EQ(count.duels, k.duels);
    EXPECT_EQ(count.played, k.played);
    EXPECT_EQ(count.headed, k.headed);
  }
}

// A jumping player's touch of a ball high in a goal mouth (beyond 13320 of
// the halfway line, within 1024 of the middle, 592 or more up) is a play of
// his jump unless the ball left him deflected: a ball that ran into him in
// the air (ball state 11) was not played by the jump, which leaves it alone
// there, and is counted apart.
TEST(MatchObserver, ABallHighInAGoalMouthThatRanIntoAJumpingManIsNoPlayOfHisJump) {
  using kvtest::GoalMouthJumpTouch;
  struct Case {
    const char* name;
    std::uint8_t state;
    bool deflected;
    float x, y, z;
    GoalMouthJumpTouch kind;
  };
  const Case cases[] = {
      {"the jumping clearance plays it under the bar", kActJumpClear, false, -13696.0f, -645.0f, 676.0f,
       GoalMouthJumpTouch::kPlayed},
      {"the jump plays it at the other goal", kActJumpPlay, false, 13400.0f, -600.0f, -1000.0f,
       GoalMouthJumpTouch::kPlayed},
      {"it ran into the jumping clearance in the air", kActJumpClear, true, -13696.0f, -645.0f, 676.0f,
       GoalMouthJumpTouch::kRanIntoHim},
      {"it ran into the jump at the other goal", kActJumpPlay, true, 13400.0f, -592.0f, 0.0f,
       GoalMouthJumpTouch::kRanIntoHim},
      {"not yet beyond the mouth's line", kActJumpPlay, false, 13320.0f, -700.0f, 0.0f, GoalMouthJumpTouch::kNone},
      {"wide of the posts", kActJumpPlay, false, 13500.0f, -700.0f, 1030.0f, GoalMouthJumpTouch::kNone},
      {"low enough for the jump", kActJumpClear, false, -13500.0f, -591.0f, 0.0f, GoalMouthJumpTouch::kNone},
      {"a volley is no jump", kActVolley, false, 13500.0f, -700.0f, 0.0f, GoalMouthJumpTouch::kNone},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(kvtest::goal_mouth_jump_touch(k.state, k.deflected, k.x, k.y, k.z), k.kind);
  }
}

// The forward passes, frame by frame: a pass is counted when a team-mate
// further forward comes to own the ball the holder let go in open play. Once
// play stops (the ball out, a foul or offside given), the man who owns it at
// or after the restart was passed nothing, even a team-mate further forward.
TEST(MatchObserver, AForwardPassIsABallFromAHolderInPlayWithNoStoppageBeforeItArrives) {
  using Frame = kvtest::ForwardPassCount::Frame;
  // Man 4 of team 0 holds the ball at x 0, attacking toward +x (side 1
  // attacks toward -x).
  const auto hold = [](std::uint8_t id, int team = 0, float sign = 1.0f) {
    Frame f;
    f.holder = id;
    f.holder_team = team;
    f.holder_sign = sign;
    return f;
  };
  const auto reach = [](std::uint8_t id, float x, int team = 0, bool open_play = true) {
    Frame f;
    f.open_play = open_play;
    f.receiver = id;
    f.receiver_team = team;
    f.receiver_x = x;
    return f;
  };
  Frame stopped;
  stopped.open_play = false;
  Frame in_flight;
  Frame off_pitch = reach(7, 500.0f);
  off_pitch.receiver_on_pitch = false;
  struct Case {
    const char* name;
    std::vector<Frame> frames;
    int passes;
  };
  const Case cases[] = {
      {"a mate further forward takes it", {hold(4), in_flight, reach(7, 500.0f)}, 1},
      {"toward -x for the other side", {hold(15, 1, -1.0f), in_flight, reach(18, -500.0f, 1)}, 1},
      {"a mate further back", {hold(4), in_flight, reach(7, -500.0f)}, 0},
      {"an opponent takes it", {hold(4), in_flight, reach(15, 500.0f, 1)}, 0},
      {"a mate off the pitch", {hold(4), off_pitch}, 0},
      {"the holder keeps it", {hold(4), reach(4, 500.0f), in_flight, reach(7, 500.0f)}, 1},
      {"a restart between", {hold(4), in_flight, stopped, stopped, in_flight, reach(7, 500.0f)}, 0},
      {"the mate takes it up for the restart", {hold(4), in_flight, reach(7, 500.0f, 0, false)}, 0},
      {"a new hold after the restart", {hold(4), stopped, hold(5), in_flight, reach(7, 500.0f)}, 1},
      {"two passes in a row", {hold(4), reach(7, 500.0f), hold(7), reach(9, 900.0f)}, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    kvtest::ForwardPassCount count;
    int returned = 0;
    for (const Frame& f : k.frames) returned += count.frame(f) ? 1 : 0;
    EXPECT_EQ(count.passes, k.passes);
    EXPECT_EQ(returned, k.passes);
  }
}

// The forward passes to a man offside, touch by touch: the receiver stood in
// an offside place as a team-mate's kick struck the ball, and no touch came
// between that kick and his own. An opponent's touch clears him; so does a
// team-mate's touch that was no kick, as the carrier's loose dribble push a
// mate collects; a man level with the second-last defender is onside.
TEST(MatchObserver, APassToAManOffsideIsAMatesKickStruckWhileHeStoodBeyondTheLine) {
  // The attacking side's passer (4), another mate (7) and the receiver (9),
  // the defending side's keeper (1) and its second-last man (2), as ids of
  // team 0 attacking toward +x; for team 1 every id is 11 up (the defenders
  // 11 down) and every x mirrored.
  struct Touch {
    std::uint8_t id;  // 4, 7, 9 the attackers, 2 the defender; 0 play stops
    bool kick;
    float receiver_x = 6000.0f;  // where he stands as a kick strikes the ball
    float ball_x = 1000.0f;
    float second_x = 5000.0f;  // the second-last defender
    float keeper_x = 13000.0f;
  };
  constexpr float kLevel = 5000.0f + kOffsideTolerance - 8.0f;
  struct Case {
    const char* name;
    std::vector<Touch> touches;  // the receiver's own touch ends each
    bool offside;
  };
  const Case cases[] = {
      {"a pass to a man beyond the line", {{4, true}}, true},
      {"a first-time kick by a mate coming to the ball", {{7, false}, {4, true}}, true},
      {"the carrier's own kick after he came to the ball", {{4, false}, {4, true}}, true},
      {"a man level with the second-last defender", {{4, true, kLevel}}, false},
      {"onside at the kick, beyond when he takes it", {{4, true, 4000.0f}}, false},
      {"beyond the line but behind the ball, a cut-back", {{4, true, 6000.0f, 7000.0f}}, false},
      {"beyond a high line in his own half", {{4, true, -500.0f, -2000.0f, -1000.0f}}, false},
      {"beyond a defender with the keeper up behind him", {{4, true, 4000.0f, 1000.0f, 6000.0f, 3000.0f}}, true},
      {"an opponent's touch between", {{4, true}, {2, false}}, false},
      {"an opponent's clearance between", {{4, true}, {2, true}}, false},
      {"a mate's touch that was no kick between", {{4, true}, {7, false}}, false},
      {"the carrier took a mate's pass, then a mate collects his loose dribble", {{7, true}, {4, false}}, false},
      {"a stoppage between", {{4, true}, {0, false}}, false},
  };
  for (int team : {0, 1}) {
    const float sign = team == 0 ? 1.0f : -1.0f;
    const auto id_of = [team](std::uint8_t id) {
      const bool attacker = id >= 4;
      return static_cast<std::uint8_t>(id + ((attacker ? team : 1 - team) == 1 ? 11 : 0));
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << "team " << team << ": " << k.name);
      kvtest::OffsidePassJudge judge;
      for (const Touch& t : k.touches) {
        if (t.id == 0) {
          judge.stop();
          continue;
        }
        // The other attackers stand at halfway, the other defenders up in
        // the attackers' half.
        kvtest::LengthPlaces at;
        for (int id = 1; id <= 22; ++id) {
          at.team[id] = id >= 12 ? 1 : 0;
          at.on_pitch[id] = true;
          at.x[id] = at.team[id] == team ? 0.0f : -sign * 3000.0f;
        }
        at.x[id_of(1)] = sign * t.keeper_x;
        at.x[id_of(2)] = sign * t.second_x;
        at.x[id_of(4)] = sign * t.ball_x;
        at.x[id_of(9)] = sign * t.receiver_x;
        at.ball_x = sign * t.ball_x;
        const std::uint8_t id = id_of(t.id);
        const int side = at.team[id];
        judge.touch(id, side, t.kick, t.kick ? kvtest::offside_places(at, side, side == team ? sign : -sign) : 0);
      }
      const std::uint8_t receiver = id_of(9);
      judge.touch(receiver, team, false, 0);
      EXPECT_EQ(judge.offside_reception(receiver), k.offside);
      EXPECT_FALSE(judge.offside_reception(id_of(7)));
      // His own further touches keep the judgement; another man's ends it.
      judge.touch(receiver, team, true, 0);
      EXPECT_EQ(judge.offside_reception(receiver), k.offside);
      judge.touch(id_of(2), 1 - team, false, 0);
      EXPECT_FALSE(judge.offside_reception(receiver));
    }
  }
}

// The foul weights: a foul the referee records in open play is counted once
// while he watches it, in the band of the weight it carried to the card
// decision, with the warning it earned and whether it lay in the
// offender's own penalty area.
TEST(MatchObserver, ARecordedFoulIsCountedOnceByItsWeight) {
  struct Case {
    const char* name;
    float x;  // where the offender and the fouled player stand (side 0 defends -x)
    std::int32_t weight;
    int band;
    int warnings;
    int in_own_box;
  };
  const Case cases[] = {
      {"a heavy foul at halfway", 0.0f, 45, 4, 1, 0},
      {"a middling foul in his own box", -12000.0f, 25, 2, 0, 1},
  };
  for (int rate : {60, 50}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << rate << " Hz, " << k.name);
      kvtest::MatchObserver observer(kvtest::setup_observed_match(7, rate));
      int frames = 0;
      // Past the kick-off, into play the referee watches.
      while ((frames < 5 * rate || get_game_state(1) != kSituationOpenPlay) && frames < 60 * rate && observer.step())
        ++frames;
      ASSERT_EQ(get_game_state(1), kSituationOpenPlay);
      ASSERT_FALSE(foul_under_watch());
      MatchPlayer& offender = player_by_id(5);
      MatchPlayer& fouled = player_by_id(16);
      offender.x = fouled.x = k.x;
      offender.z = fouled.z = 0.0f;
      ASSERT_EQ(record_foul_and_card(&offender, &fouled, 0, k.weight, rate), k.weight);
      for (int i = 0; i < rate / 2 && observer.step(); ++i) {
      }
      const kvtest::FoulWeights& w = observer.report().foul_weights;
      EXPECT_EQ(w.recorded, 1);
      EXPECT_EQ(w.bands[k.band], 1);
      EXPECT_EQ(w.heaviest, k.weight);
      EXPECT_EQ(w.warnings, k.warnings);
      EXPECT_EQ(w.cards, 0);
      EXPECT_EQ(w.in_own_box, k.in_own_box);
    }
  }
}

// What the watcher counts as an aimed pass: a kick state with a team-mate in
// the receiver byte, but never the first-time kick or clearance of state 10,
// which goes along its own aim whatever mate the byte still names (a ball of
// it that runs out is a clearance, not a pass).
TEST(MatchObserver, AFirstTimeClearanceIsNoPassWhateverMateItsReceiverByteNames) {
  struct Case {
    const char* name;
    std::uint8_t state;
    std::uint8_t receiver;
    bool pass;
  };
  const Case cases[] = {
      {"kick run at a mate", kActKickRun, 9, true},
      {"first-time pass at a mate", kActFirstTimePass, 9, true},
      {"first-time clearance naming a mate", kActFirstTimeKick, 9, false},
      {"kick run at an opponent", kActKickRun, 17, false},
      {"kick run with no receiver", kActKickRun, 255, false},
  };
  for (const Case& c : cases) {
    MatchPlayer p{};
    p.id = 6;
    p.action_state = c.state;
    p.receiver = c.receiver;
    EXPECT_EQ(kvtest::is_aimed_pass(p), c.pass) << c.name;
  }
}

}  // namespace

// The clearance count, frame by frame, which the observer and the clearance
// watch both keep: a spell in the clearance states (10, 65, the jumping 37
// and the volleyed 40) makes one clearance at the first touch or strike of
// open play in it, a ball that ran into the man a deflection instead; a
// kick at a chosen team-mate is a pass, whatever state it is struck in.
TEST(MatchObserver, EveryClearanceStateMakesOneClearanceASpellAndADeflectionNone) {
  constexpr std::uint8_t kMan = 6;
  struct Frame {
    std::uint8_t state;  // man 6's; everybody else stands in 0
    std::uint8_t toucher;
    bool fresh, struck, deflected;
    bool open_play = true;
  };
  const auto touch = [](std::uint8_t state, bool deflected = false) { return Frame{state, kMan, true, false, deflected}; };
  const auto strike = [](std::uint8_t state) { return Frame{state, kMan, false, true, false}; };
  const auto still = [](std::uint8_t state) { return Frame{state, kMan, false, false, false}; };
  struct Case {
    const char* name;
    std::vector<Frame> frames;
    int clearances, deflections;
  };
  const Case cases[] = {
      {"the first-time clearance", {still(kActRunToBall), touch(kActFirstTimeKick)}, 1, 0},
      {"the take-over kick", {touch(kActFirstTimeTakeOver)}, 1, 0},
      {"the jumping clearance", {still(kActRunToBall), still(kActJumpClear), touch(kActJumpClear)}, 1, 0},
      {"the volleyed clearance", {still(kActVolleyClear), touch(kActVolleyClear)}, 1, 0},
      {"his own strike after his first touch", {still(kActFirstTimeKick), strike(kActFirstTimeKick)}, 1, 0},
      {"a ball that ran into him", {touch(kActFirstTimeKick, true)}, 0, 1},
      {"a jumping clearance that runs into him", {touch(kActJumpClear, true)}, 0, 1},
      {"touched again in the same spell", {touch(kActFirstTimeKick), touch(kActFirstTimeKick), strike(kActFirstTimeKick)}, 1, 0},
      {"the jump goes on into a volley: one spell", {touch(kActJumpClear), touch(kActVolleyClear)}, 1, 0},
      {"two spells", {touch(kActFirstTimeKick), still(kActStand), touch(kActFirstTimeKick)}, 2, 0},
      {"a deflection ends the spell's count", {touch(kActFirstTimeKick, true), strike(kActFirstTimeKick)}, 0, 1},
      {"out of open play", {Frame{kActFirstTimeKick, kMan, true, false, false, false}}, 0, 0},
      {"in the state without touching the ball", {still(kActFirstTimeKick), still(kActJumpClear)}, 0, 0},
      {"another man touches it", {Frame{kActFirstTimeKick, 9, true, true, false}}, 0, 0},
      {"a kick run, no clearance state", {touch(kActKickRun), strike(kActKickRun)}, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    kvtest::ClearanceCount count;
    int clearances = 0, deflections = 0;
    for (const Frame& f : k.frames) {
      std::uint8_t states[23] = {};
      states[kMan] = f.state;
      const kvtest::TouchKind kind = count.frame(states, f.toucher, f.fresh, f.struck, f.deflected, f.open_play);
      clearances += kind == kvtest::TouchKind::kClearance ? 1 : 0;
      deflections += kind == kvtest::TouchKind::kDeflection ? 1 : 0;
    }
    EXPECT_EQ(count.clearances, k.clearances);
    EXPECT_EQ(count.deflections, k.deflections);
    EXPECT_EQ(clearances, k.clearances);
    EXPECT_EQ(deflections, k.deflections);
  }
  // A touch's kind by its state: a pass wins over the state it is made in,
  // a deflection only undoes a clearance.
  struct KindCase {
    std::uint8_t state;
    bool aimed, deflected;
    kvtest::TouchKind kind;
  };
  const KindCase kinds[] = {
      {kActFirstTimeKick, false, false, kvtest::TouchKind::kClearance},
      {kActFirstTimeTakeOver, false, false, kvtest::TouchKind::kClearance},
      {kActJumpClear, false, false, kvtest::TouchKind::kClearance},
      {kActVolleyClear, false, false, kvtest::TouchKind::kClearance},
      {kActFirstTimeKick, false, true, kvtest::TouchKind::kDeflection},
      {kActVolleyClear, false, true, kvtest::TouchKind::kDeflection},
      {kActKickRun, true, false, kvtest::TouchKind::kAimedPass},
      {kActKickRun, true, true, kvtest::TouchKind::kAimedPass},
      {kActJumpPlay, false, false, kvtest::TouchKind::kOtherTouch},
      {kActVolley, false, true, kvtest::TouchKind::kOtherTouch},
  };
  for (const KindCase& c : kinds) {
    SCOPED_TRACE(static_cast<int>(c.state));
    EXPECT_EQ(kvtest::touch_kind(c.state, c.aimed, c.deflected), c.kind);
  }
}

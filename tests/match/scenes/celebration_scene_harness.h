// The goal scene staged with a chosen celebration kind, and a watch over
// the scene until it ends: the sub-states the scorer and his team-mates
// pass, the highest handshake, the followers that started their acts and
// the longest time a celebrating figure stood still. Shared by the
// celebration tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "match/ai/tactics/formation_targets.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/core/player_match_records.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/harness/seed_scan.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/scenes/celebration.h"
#include "match/scenes/celebration_records.h"
#include "match/scenes/goal_situation.h"
#include "match/scenes/player_table.h"
#include "match/scenes/stoppage_handlers.h"

namespace celebration_test {

inline int fps() { return g_sim_rate.sim_fps; }
inline bool in_goal() { return get_game_state(1) == kSituationGoal; }

struct MotionWorldCleanup {
  ~MotionWorldCleanup() { kvtest::reset_motion_world(); }
};

// A goal by player 10 from the edge of the box, wide of the posts; the
// scene is then staged again with the kind under test (kNaturalKind: the
// kind the goal drew), its motion set in place.
inline constexpr int kNaturalKind = -1;
inline void goal_with_kind(int fps_kind, std::uint32_t seed, int kind) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_match_world(seed, fps_kind);
  install_stoppage_handlers();
  init_player_match_records();
  // The teams stand in a 4-4-2 as a team's data gives them.
  kvtest::give_sides_default_formation_cells();
  kvtest::give_sides_default_formation_roles();
  kvtest::start_open_play();
  const std::uint8_t shooter = 10;
  const float s = side_of_id(shooter) == (g_match_frame.period & 1) ? 1.0f : -1.0f;
  MatchPlayer& p = kvtest::place_player(shooter, 9300.0f * s, 200.0f, s > 0.0f ? 0 : 0x8000);
  kvtest::place_ball(9340.0f * s, -28.0f, 200.0f);
  kvtest::place_player(side_of_id(shooter) == side_of_id(1) ? 12 : 1, 12000.0f * s, 4000.0f, 0);
  // His team-mates have come up with the attack: each stands on his attack
  // target for the ball at the edge of the box.
  for (int id = first_id_of_side(side_of_id(shooter)) + 1; id < first_id_of_side(side_of_id(shooter)) + kPlayersPerSide; ++id) {
    if (id == shooter) continue;
    float x = 0.0f, z = 0.0f;
    compute_attack_target(&g_match_players.slots[id], 0, x, z);
    kvtest::place_player(static_cast<std::uint8_t>(id), x, z, s > 0.0f ? 0 : 0x8000);
  }
  g_ball_play.ball_owner = kNoPlayer;
  p.action_state = 0;
  p.sub_state = 0;
  kick_ball(&p, s > 0.0f ? 0 : 0x8000, 24000, 2);
  set_ball_state(4);
  ASSERT_TRUE(kvtest::run_match_frames_until(in_goal, 200));
  kvtest::run_match_frames(1);
  EventSceneState& e = g_event_scene;
  if (kind == kNaturalKind) kind = e.scene_kind;
  clear_event_scene_state();
  clear_scene_group();
  e.scene_kind = static_cast<std::uint8_t>(kind);
  setup_scene_formation();
  choose_celebration_target();
  e.scene_bank = celebration_bank(kind);
  if (e.scene_bank != kNoSceneBank) {
    ASSERT_TRUE(kvtest::register_scene_motion_set(static_cast<int>(e.scene_bank)));
  }
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& m = g_match_players.slots[id];
    if (m.action_state == kActScripted && m.sub_state != kCelebrationKeeperFetch) m.sub_state = kCelebrationEnter;
  }
}

struct ActWatch {
  std::set<int> scorer_subs;
  std::set<int> mate_subs;
  std::uint32_t top_handshake = 0;
  int followers_started = 0;
  int longest_still = 0;  // frames a celebrating figure stood in one sub-state and place
  int frames = 0;
};

inline ActWatch watch(const std::set<int>& follower_acts) {
  ActWatch w;
  const std::uint8_t scorer = g_match_flow.restart_taker;
  int still[23] = {};
  float px[23] = {}, pz[23] = {};
  int psub[23] = {};
  std::set<int> started;
  while (in_goal() && w.frames < 30 * fps()) {
    kvtest::run_match_frames(1);
    ++w.frames;
    if (g_scene_group.pair_phase != 255) w.top_handshake = std::max(w.top_handshake, g_scene_group.pair_phase);
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& m = g_match_players.slots[id];
      if (m.action_state != kActScripted) continue;
      if (id == scorer) w.scorer_subs.insert(m.sub_state);
      else if ((m.team & 1) == (g_match_players.slots[scorer].team & 1)) w.mate_subs.insert(m.sub_state);
      if (follower_acts.count(m.sub_state)) started.insert(id);
      const MotionPlayer* mp = motion_player_of(m);
      const bool same = m.sub_state == psub[id] && std::fabs(m.x - px[id]) < 1.0f && std::fabs(m.z - pz[id]) < 1.0f &&
                        (!mp || mp->motion_id == 0 || motion_finished(mp));
      still[id] = same ? still[id] + 1 : 0;
      w.longest_still = std::max(w.longest_still, still[id]);
      px[id] = m.x;
      pz[id] = m.z;
      psub[id] = m.sub_state;
    }
  }
  w.followers_started = static_cast<int>(started.size());
  return w;
}

// Kind 69: the scorer runs (sub-state 181) to a spot drawn at random near
// the goal line and slows to a trot as he comes within 2560 of it; only at
// speed, within 2048 and at the right point of his stride does he start
// the act (182), so a spot he reaches while his run is still changing step
// (the draw and the random stream before it decide which) sees him cut
// it short at 1280 and give the act up. Whether the staged goal's scorer
// starts the act; the scene is left running.
inline bool spot_act_starts(int fps_kind, std::uint32_t seed) {
  constexpr std::uint16_t kSpotActSub = 182;
  goal_with_kind(fps_kind, seed, 69);
  const MatchPlayer* f = &g_match_players.slots[g_match_flow.restart_taker];
  for (int n = 0; in_goal() && n < 30 * fps(); ++n) {
    kvtest::run_match_frames(1);
    if (f->action_state == kActScripted && f->sub_state == kSpotActSub) return true;
  }
  return false;
}

// The first seed from `first` whose kind-69 scorer starts his act at
// the spot, at the rate of fps_kind.
inline kvtest::SeedScan find_spot_run_seed(int fps_kind, std::uint32_t first) {
  return kvtest::find_seed(first, 12, fps_kind == 0 ? 60 : 50, "a kind-69 run that starts its act at the spot",
                           [&](std::uint32_t seed) { return spot_act_starts(fps_kind, seed); });
}

}  // namespace celebration_test

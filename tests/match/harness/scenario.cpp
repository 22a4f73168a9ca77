#include "match/harness/scenario.h"

#include <cstring>
#include <vector>


#include "frontend/controller_config.h"
#include "match/actions/shared/player_geometry.h"
#include "match/ai/tactics/match_officials.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/referee_records.h"
#include "match/harness/match_harness.h"
#include "match/core/match_frame.h"
#include "match/core/pitch.h"
#include "match/core/pitch_condition.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/motion/motion_player.h"
#include "match/core/team_data.h"
#include "core/fade.h"
#include "core/memory_area.h"
#include "graphics/characters/motion_banks.h"
#include "match/motion/motion_table.h"
#include "writers/demo_motions.h"

namespace kvtest {
namespace {
constexpr std::uint8_t kOutfieldRole = 5;
constexpr float kParkedX = 9000.0f;
}  // namespace

void reset_scenario(std::uint32_t seed, int fps_kind) {
  reset_match_world(seed, fps_kind);
  for (int team = 0; team < 2; ++team) {
    SideMatchSetup& setup = g_team_data.setups[team];
    for (int i = 0; i < kLineupSize; ++i) setup.roles[setup.formation % kFormationCount][i] = i == 0 ? 0 : kOutfieldRole;
  }
  start_open_play();
  reset_referee_and_control_records();
  g_match_officials = MatchOfficialTraits{};
  g_controller_slots = ControllerSlotTable{};
  g_match_scores = MatchScores{};
  screen_fade_clear();
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    const float g = id < 12 ? -1.0f : 1.0f;
    place_player(static_cast<std::uint8_t>(id), g * kParkedX, static_cast<float>((id % 11) * 600 - 3000),
                 id < 12 ? 0 : kHalfTurn);
    p.action_state = 0;
    p.contact_kind = 0;
    p.speed = 0;
  }
  place_ball(0.0f, kBallRestHeight, 0.0f);
  refresh_player_geometry();
}

void open_play_with_players_on_wings(std::uint32_t seed, int fps_kind) {
  reset_scenario(seed, fps_kind);
  prepare_ball_for_pitch();
  install_stoppage_handlers();
  set_game_state(0, kPhasePlay);
  set_game_state(1, kSituationOpenPlay);
  for (std::uint8_t id = 2; id <= 22; ++id) {
    if (id == 12) continue;
    const float wing = (id % 2 ? 1.0f : -1.0f) * (kTouchLineZ - 600.0f);
    place_player(id, -12000.0f + 1000.0f * static_cast<float>(id % 11), wing);
  }
}

MatchPlayer& place_scenario_player(const ScenarioPlayer& s) {
  MatchPlayer& p = place_player(s.id, s.x, s.z, s.facing);
  p.speed = s.speed;
  p.action_state = s.action_state;
  p.sub_state = s.sub_state;
  p.contact_kind = s.contact_kind;
  if (motion_player_of(p)) {
    motion_player_of(p)->motion_id = s.motion;
    motion_player_of(p)->frame = 0.0f;
    motion_player_of(p)->active = 1;
  }
  refresh_player_geometry();
  return p;
}

void place_moving_ball(float x, float y, float z, std::uint16_t direction, std::int32_t speed) {
  place_ball(x, y, z);
  g_ball.m.direction = direction;
  g_ball.m.speed = speed;
  g_ball.prev_x = x - static_cast<float>(dir_step_x(direction, 64));
  g_ball.prev_z = z - static_cast<float>(dir_step_z(direction, 64));
  if (y >= kBallOnGroundHeight) g_ball.m.flight_state = kBallRolling;
  simulate_ball_frames(prediction_length());
  refresh_player_geometry();
}

void place_ball_held_path(float x, float y, float z, std::uint16_t direction, std::int32_t speed) {
  place_moving_ball(x, y, z, direction, speed);
  for (int i = 0; i < kPredictionFrames; ++i) {
    g_ball.prediction.x[i] = x;
    g_ball.prediction.y[i] = y;
    g_ball.prediction.z[i] = z;
    g_ball.prediction.direction[i] = direction;
    g_ball.prediction.speed[i] = speed;
    g_ball.prediction.vertical_speed[i] = 0;
  }
}

void refresh_player_geometry() { update_all_player_geometry(); }

void run_scenario_frames(int n) {
  for (int i = 0; i < n; ++i) {
    match_frame();
    draw_screen_fade();
  }
}

void reset_motion_world() {
  init_memory_areas();
  switch_current_area(1);
  reset_motion_banks();
  reset_motion_table();
  set_motion_bank_loaded_hook(nullptr);
}

void register_catalogue_base_banks() {
  static std::vector<std::uint8_t> bytes[4];
  for (int slot = 0; slot < 4; ++slot) {
    if (bytes[slot].empty()) bytes[slot] = writers::write_base_motion_bank(slot);
    void* block = heap_malloc_in(1, bytes[slot].size());
    std::memcpy(block, bytes[slot].data(), bytes[slot].size());
    motion_bank_register(slot, block, static_cast<std::uint32_t>(bytes[slot].size()));
  }
}

}  // namespace kvtest

#include "match/harness/match_harness.h"

#include "match/ai/team_analysis.h"
#include "match/core/active_player_pair.h"
#include "match/core/goal_frame.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/mode5_queries.h"
#include "match/core/play_on_watch.h"
#include "match/core/restarts.h"
#include "match/core/weather.h"
#include "match/setpieces/set_piece_points.h"
#include "match/motion/sectors_and_lanes.h"

#include <algorithm>

#include "graphics/characters/match_models.h"
#include "match/core/neighbour_calls.h"
#include "match/situations/phase_handlers.h"
#include "shell/system_values.h"

namespace kvtest {
namespace {
std::vector<std::string>* g_active_log = nullptr;

void append_call(const char* name) {
  if (g_active_log) g_active_log->push_back(name);
}

std::vector<std::string>& storage() {
  static std::vector<std::string> log;
  return log;
}

void set_field(std::uint32_t& word, int bit, std::uint32_t value) {
  word = (word & ~(0x7fu << bit)) | ((value & 0x7fu) << bit);
}
}  // namespace

CallLog::CallLog() {
  storage().clear();
  g_active_log = &storage();
  set_neighbour_call_hook(append_call);
}

CallLog::~CallLog() {
  set_neighbour_call_hook(nullptr);
  g_active_log = nullptr;
}

const std::vector<std::string>& CallLog::calls() const { return storage(); }

int CallLog::count(const std::string& name) const {
  return static_cast<int>(std::count(storage().begin(), storage().end(), name));
}

int CallLog::find(const std::string& name, int from) const {
  for (int i = from; i < static_cast<int>(storage().size()); ++i)
    if (storage()[i] == name) return i;
  return -1;
}

void CallLog::clear() { storage().clear(); }

void reset_match_world(std::uint32_t seed, int fps_kind, const SquadOptions& squad) {
  reset_motion_players();
  reset_match_players();
  for (int i = 0; i < kMatchPlayerSlots; ++i) {
    g_match_players.slots[i].id = static_cast<std::uint8_t>(i);
    g_match_players.slots[i].motion = &g_motion_players.players[i];
    g_motion_players.players[i].model_visible = 1;
    g_motion_players.players[i].active = 1;
  }
  reset_ball_records();
  reset_rule_event_record();
  reset_match_rules();
  reset_sim_rate();
  apply_sim_rate(fps_kind);
  reset_match_frame_values();
  reset_team_data();
  reset_match_settings();
  reset_match_environment();
  reset_pitch_condition();
  g_goal_contact = GoalContactRecord{};
  g_match_scores = MatchScores{};
  g_match_phase_handlers = MatchPhaseHandlers{};
  reset_team_analysis();
  reset_active_player_pairs();
  reset_play_on_watch();
  reset_match_clock();
  reset_match_flow_values();
  reset_weather_state();
  reset_drill_flags();
  reset_golden_goal_flag();
  reset_restart_wait_state();
  reset_goal_frame_state();
  reset_set_piece_points();
  reset_sector_pressure();
  set_model_rendering(0);
  for (int team = 0; team < 2; ++team) {
    for (int slot = 0; slot < kSquadSize; ++slot) {
      SquadPlayer& p = g_team_data.squads[team][slot];
      for (int w = 0; w < 7; ++w)
        for (int b : {0, 7, 14, 21}) set_field(p.ability[w], b, squad.ability);
      set_field(p.ability[0], 16, squad.ability);
      set_field(p.ability[0], 23, squad.ability);
      set_field(p.ability[9], 14, squad.height & 0x3f);
      p.key = static_cast<std::uint16_t>(team * 100 + slot);
      p.stamina = squad.stamina;
      p.max_stamina = squad.max_stamina;
    }
  }
  set_match_random_state(seed);
  fill_scaled_frame_table();
  reset_ball();
  clear_touch_history();
  clear_state_history();
}

void set_squad_ability(int team, int squad_slot, int word, int bit, std::uint32_t value) {
  set_field(g_team_data.squads[team][squad_slot].ability[word], bit, value);
}

void start_open_play() {
  reset_play_state();
  start_period(g_match_frame.period);
  clear_period_clock_flags();
  g_match_clock.added_time_running = 1;
  set_game_state(0, kPhasePlay);
  set_game_state(1, 1);
}

MatchPlayer& place_player(std::uint8_t id, float x, float z, std::uint16_t facing) {
  MatchPlayer& p = player_by_id(id);
  p.x = x;
  p.y = 0.0f;
  p.z = z;
  p.facing = facing;
  p.move_angle = facing;
  return p;
}

void place_ball(float x, float y, float z) {
  place_ball_at_rest(x, z);
  g_ball.m.y = y;
  if (y < kBallOnGroundHeight) g_ball.m.flight_state = kBallInFlight;
}

void run_match_frames(int n) {
  for (int i = 0; i < n; ++i) match_frame();
}

bool run_match_frames_until(const std::function<bool()>& done, int max_frames) {
  for (int i = 0; i < max_frames; ++i) {
    if (done()) return true;
    match_frame();
    draw_screen_fade();
  }
  return done();
}

MatchSnapshot capture_match() {
  MatchSnapshot s;
  s.players = g_match_players;
  s.motions = g_motion_players;
  s.ball = g_ball;
  s.ball_play = g_ball_play;
  s.rule_event = g_rule_event;
  s.rules = g_match_rules;
  s.sim_rate = g_sim_rate;
  s.scaled_frames = g_scaled_frames;
  s.frame = g_match_frame;
  s.random = g_match_random;
  s.environment = g_match_environment;
  s.teams = g_team_data;
  s.settings = g_match_settings;
  s.goal_contact = g_goal_contact;
  s.scores = g_match_scores;
  s.pitch = g_pitch_condition;
  s.clock = g_match_clock;
  s.flow = g_match_flow;
  s.watch = g_play_on_watch;
  return s;
}

std::string first_difference(const MatchSnapshot& a, const MatchSnapshot& b) {
  if (!(a.players.state == b.players.state)) return "MatchStateRecord";
  for (int i = 0; i < kMatchPlayerSlots; ++i)
    if (!(a.players.slots[i] == b.players.slots[i])) return "MatchPlayer slot " + std::to_string(i);
  if (!(a.motions == b.motions)) return "MotionPlayerTable";
  if (!(a.ball.m == b.ball.m)) return "MatchBall motion";
  if (!(a.ball.sim == b.ball.sim)) return "MatchBall sim";
  const BallPrediction& pa = a.ball.prediction;
  const BallPrediction& pb = b.ball.prediction;
  for (int i = 0; i < kPredictionFrames; ++i) {
    if (pa.x[i] != pb.x[i] || pa.y[i] != pb.y[i] || pa.z[i] != pb.z[i] || pa.speed[i] != pb.speed[i] ||
        pa.direction[i] != pb.direction[i] || pa.vertical_speed[i] != pb.vertical_speed[i])
      return "BallPrediction entry " + std::to_string(i);
  }
  if (!(a.ball == b.ball)) return "MatchBall";
  if (!(a.ball_play == b.ball_play)) return "BallPlayState";
  if (!(a.rule_event == b.rule_event)) return "RuleEvent";
  if (!(a.rules == b.rules)) return "MatchRules";
  if (!(a.sim_rate == b.sim_rate)) return "SimRate";
  if (!(a.scaled_frames == b.scaled_frames)) return "ScaledFrameTable";
  if (!(a.frame == b.frame)) return "MatchFrameValues";
  if (!(a.random == b.random)) return "MatchRandomStream";
  if (!(a.environment == b.environment)) return "MatchEnvironment";
  if (!(a.teams == b.teams)) return "TeamData";
  if (!(a.settings == b.settings)) return "MatchSettings";
  if (!(a.goal_contact == b.goal_contact)) return "GoalContactRecord";
  if (!(a.scores == b.scores)) return "MatchScores";
  if (!(a.pitch == b.pitch)) return "PitchCondition";
  if (!(a.clock == b.clock)) return "MatchClock";
  if (!(a.flow == b.flow)) return "MatchFlowValues";
  if (!(a.watch == b.watch)) return "PlayOnWatch";
  return "";
}

}  // namespace kvtest

#include "match/harness/match_harness.h"


#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

#include "core/fade.h"
#include "core/random.h"
#include "graphics/characters/match_models.h"
#include "match/actions/carry/on_ball_touches.h"
#include "match/actions/kick/kick_motion_choice.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/core/event_capture.h"
#include "match/core/player_match_records.h"
#include "match/core/referee_model.h"
#include "match/keeper/contact_reach.h"
#include "match/motion/motion_step.h"
#include "match/scenes/behaviour_handlers.h"
#include "match/core/neighbour_calls.h"
#include "match/core/weather.h"
#include "match/scenes/phase_handlers.h"
#include "presentation/replay/highlights.h"
#include "presentation/replay/replay_buffer.h"
#include "presentation/replay/replay_situation.h"
#include "presentation/replay_playback.h"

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
  // A new match starts with an empty replay ring: nothing the match before
  // recorded is played back. (Emptied before the match records go back to
  // their defaults, as emptying it sets the replay control's ring positions.)
  reset_replay_recorder();
  clear_replay_buffer();
  reset_match_state();
  reset_climate_table();
  // Records the match writes outside the match state: a referee a scene put
  // on the pitch (his presence decides who drops the ball), the contact and
  // kick scratch values, the body-part and travel-step caches, and a replay
  // a match before left running, its camera and the highlights it kept (the
  // game's match start empties them too).
  reset_referee_model();
  reset_contact_scratch();
  reset_touch_kick_speed();
  reset_kick_motion_choice();
  reset_body_part_cache();
  reset_largest_travel_step();
  reset_replay_situation();
  reset_replay_camera();
  reset_replay_playback();
  reset_highlights();
  // The set a match before left in the extra motion bank: its key would
  // let this match's first kick-off skip loading its own set, so the
  // kick-off, and all play after it, would run a different number of
  // frames from the same match started first in the process.
  reset_extra_motion_bank();
  // The screen fade is kept outside the match records: one that a match
  // before left finished would end this match's first fade at once.
  reset_screen_fade();
  screen_fade_clear();
  g_match_rule_callbacks = MatchRuleCallbacks{};
  g_match_phase_handlers = MatchPhaseHandlers{};
  g_player_behaviour_handlers = PlayerBehaviourHandlers{};
  g_drill_control_hooks = DrillControlHooks{};
  // A faulty player id fails the test that made it.
  set_player_id_fault_hook([](std::uint8_t id) { ADD_FAILURE() << "player id " << static_cast<int>(id); });
  for (int i = 0; i < kMatchPlayerSlots; ++i) {
    g_match_players.slots[i].id = static_cast<std::uint8_t>(i);
    g_match_players.slots[i].motion_slot = static_cast<std::uint8_t>(i);
    g_motion_players.players[i].model_visible = 1;
    g_motion_players.players[i].active = 1;
  }
  apply_sim_rate(fps_kind);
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
  // The game's own streams too: the match figures draw from them at set-up.
  reset_random_streams();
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

void start_match_statistics() {
  setup_match_statistics();
  const std::uint8_t situation = get_game_state(1);
  set_game_state(1, kSituationKickOff);
  update_capture_state(kNoPlayer, kNoPlayer);
  step_capture_state();
  set_game_state(1, situation);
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

MatchSnapshot capture_match() { return g_match_state; }

void keep_replay_bookkeeping(const MatchSnapshot& before, MatchSnapshot& after) {
  after.frame.stack = before.frame.stack;
  after.frame.frame_counter = before.frame.frame_counter;
  after.frame.frame_phase = before.frame.frame_phase;
  after.frame.replay_record = before.frame.replay_record;
  after.players.state.replay_control = before.players.state.replay_control;
  std::copy(std::begin(before.pitch.ball_mark), std::end(before.pitch.ball_mark), after.pitch.ball_mark);
  std::copy(&before.pitch.figure_marks[0][0], &before.pitch.figure_marks[0][0] + std::size(before.pitch.figure_marks) * 3, &after.pitch.figure_marks[0][0]);
}

std::string first_difference(const MatchSnapshot& a, const MatchSnapshot& b) {
  return match_state_first_difference(a, b);
}

}  // namespace kvtest

// What the stadium crowd sees of the match. The crowd director, its moods,
// chants and reactions live in the sound layer, below the match, the modes
// and the presentation that they follow; they read all of it through this
// one record of plain values, filled once per director tick by a source the
// upper layers install (set_crowd_view_source). Tests fill the record
// themselves and run the director on it.
//
// Players are match slots 0..22 (slot 0 the referee); a player byte of 0 in a
// play event means none, 255 elsewhere means none and reads slot 1, as the
// match's own lookups do.
#pragma once

#include <cstdint>

constexpr int kCrowdViewEvents = 3;
constexpr int kCrowdViewPlayers = 23;
constexpr std::uint8_t kCrowdNoPlayer = 255;

// One record of the match's play-event list (event 0 the newest).
struct CrowdPlayEvent {
  std::int32_t code = 0;
  std::uint8_t player = 0;  // 0 = none
  float x = 0.0f;
  float z = 0.0f;
  std::int32_t frame = 0;
  std::uint8_t kind = 0;
  std::uint8_t sub_kind = 0;
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  std::uint32_t c = 0;
};

struct CrowdPlayerView {
  std::uint8_t team = 0;
  std::uint8_t side = 0;
  std::uint8_t role = 0;  // 0 the goalkeeper
  float x = 0.0f;
  float z = 0.0f;
};

struct CrowdMatchView {
  // Game.
  std::int32_t top_mode = 0;
  std::int32_t play_mode = 0;
  std::int32_t fps = 60;  // frames of one second at the simulation rate
  std::int32_t rate_mode = 0;
  std::uint8_t loading_finished = 1;

  // Match settings.
  std::uint8_t crowd_levels[2] = {};  // home, away: 0..3
  std::uint8_t supporter_mode = 0;
  std::uint8_t supporter_index = 0;
  std::uint16_t team_list_ids[2] = {};
  std::uint8_t match_start_sequence = 0;
  std::int32_t stadium_number = 0;

  // The state stack and the clock.
  std::int32_t s0 = 0;
  std::int32_t s1 = 0;
  std::int32_t s2 = 0;
  std::int32_t now = 0;  // the match frame counter
  std::int32_t period = 0;
  std::uint8_t clock_running = 0;
  std::uint8_t stoppage_running = 0;
  std::uint8_t stoppage_over = 0;

  // Play events and the attack flags of the two sides.
  CrowdPlayEvent events[kCrowdViewEvents];
  std::uint8_t attack_flag[2] = {};

  CrowdPlayerView players[kCrowdViewPlayers];
  std::uint8_t toucher = kCrowdNoPlayer;    // newest entry of the touch history
  std::uint8_t possessor = kCrowdNoPlayer;  // the player in possession
  std::uint8_t restart_taker = kCrowdNoPlayer;
  std::uint8_t restart_second = kCrowdNoPlayer;
  std::uint8_t restart_second_in_attacking_box = 0;
  std::uint8_t credited_player = kCrowdNoPlayer;

  // Ball.
  float ball_x = 0.0f;
  float ball_height = 0.0f;  // negative upward
  float ball_z = 0.0f;
  float ball_predicted_x_30 = 0.0f;
  std::int32_t ball_speed = 0;
  std::int32_t ball_state = 0;
  std::uint8_t ball_hold = 0;
  std::uint8_t reference_cleared = 1;  // the reference point of play holds 0x7fff

  // Results and period ends.
  std::int32_t match_end_kind = 0;
  std::int32_t match_winner = 2;
  std::int32_t period_end_kind = 0;
  std::uint8_t match_decided = 0;
  std::uint8_t match_finished = 0;
  std::uint8_t match_ending = 0;
  std::uint8_t goal_flag = 0;
  std::uint8_t scoring_team = 0;
  std::int32_t score_shown[2] = {};

  // Restarts, fouls and cards.
  std::uint8_t throw_in_restart = 0;
  std::uint8_t throw_in_setup = 0;
  std::uint8_t goal_kick_restart = 0;
  std::uint8_t corner_restart = 0;
  std::uint8_t free_kick_restart = 0;  // a free kick or penalty under way
  std::uint8_t offside_situation = 0;
  std::uint8_t offside_called = 0;
  std::uint8_t offside_player = kCrowdNoPlayer;
  std::int32_t foul_card_kind = 0;
  std::int32_t second_card_kind = 0;
  std::uint8_t foul_card_pending = 0;
  std::uint8_t foul_late_stage = 0;
  std::int32_t foul_restart_kind = 0;
  std::uint8_t foul_restart_in_own_half = 0;
  std::uint8_t period_decided = 0;

  // Substitutions.
  std::uint8_t substitution_step = 0;
  std::uint8_t substitution_first_byte = 0;
  std::uint8_t substitution_flags = 0;
  std::uint8_t substitution_player_status = 0;  // bits 15-16 of the status word, nonzero

  // Shoot-out.
  std::uint8_t shootout_result = 255;
  std::uint8_t shootout_kick_index = 0;
  std::uint8_t shootout_goals[2] = {};
  std::uint8_t shootout_decided = 0;
  std::uint8_t shootout_keeper = 0;
  std::uint8_t shootout_taker = kCrowdNoPlayer;
  std::uint8_t shootout_state = 0;

  // Answers about the player of event 0 (and the sides) that the match
  // computes for the crowd.
  std::uint8_t event_intercepted = 0;
  std::int32_t event_interception_rating = 255;
  std::uint8_t event_run_unchallenged = 0;
  std::uint8_t event_deep_in_opponent_half = 0;
  std::uint8_t event_cone_opponents = 0;
  std::uint8_t breakaway_chance[2] = {};
  std::int32_t downed_player_state = 0;
  std::int32_t injury_stoppage_state = 0;
  std::uint8_t period_parity = 0;  // sides swap with the periods

  // Presentation: pause, replays, highlights, fades, the match sequence.
  std::uint8_t pause_phase = 0;
  std::uint8_t pause_allowed = 0;
  std::uint8_t highlights_playing = 0;
  std::uint8_t replay_playing = 0;
  std::int32_t replay_kind = -1;  // -1: none
  std::int32_t replay_frame = 0;
  std::int32_t replay_next_mood = 0;  // the mood recorded with the frame after the current one
  std::uint8_t replay_off_cursor = 0;
  std::uint8_t fade_idle = 1;
  std::uint8_t fade_in_done = 1;
  std::uint8_t faded_out = 0;
  std::int32_t scene_id = 0;
  std::uint32_t scene_mask = 0;
  std::int32_t sequence_step = 0;
  std::int32_t sequence_crowd_phase = 0;
  std::uint8_t sequence_skip_all = 0;
};

// The source fills the record; none installed leaves it as it was.
using CrowdViewSource = void (*)(CrowdMatchView& view);
void set_crowd_view_source(CrowdViewSource source);
// Refreshes the record from the source (the director does this first in every tick).
void refresh_crowd_view();
CrowdMatchView& crowd_view();
// Tests: the record back to its defaults and no source.
void reset_crowd_view();

// Per-side helpers over the record.
int crowd_team_of(const CrowdMatchView& v, int player);
int crowd_side_of(const CrowdMatchView& v, int player);
// x of a point signed so that positive points to the goal the side attacks.
float crowd_side_signed(int side, float x);

// The sound requests the crowd and the match cues make, in one table so that
// tests can log them as values; by default the request layer's own calls.
struct CrowdSoundPort {
  void (*call)(std::uint32_t id);
  void (*stop)(std::uint32_t id);
  int (*play_stream)(std::uint32_t file, int channel, int mode, int fade_in);
  void (*stop_in_slot)(std::uint32_t id, int fade);
  int (*slot_busy)(int channel);
  // Stores the mood into the replay frame being recorded (none: not kept).
  void (*store_replay_mood)(int mood);
  // The highlight music's effect parameter of the stadium effects (none: not passed on).
  void (*set_highlight_effect_parameter)(int value);
};
CrowdSoundPort& crowd_sound_port();
void reset_crowd_sound_port();

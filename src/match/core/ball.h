// The ball. One MatchBall record holds the live ball, its simulation copy and
// its 224-frame predicted path; the BallPlayState beside it holds who has and
// who last touched the ball. update_ball runs once per logic frame in the
// in-play situations, after all players have moved: it steps the physics
// (ball_physics.cpp), runs the contact, goal and out-of-play checks, refreshes
// the predicted path (ball_prediction.cpp) and commits the frame's rule event.
#pragma once

#include <cstdint>

#include "match/core/pitch.h"

struct MatchPlayer;

constexpr int kPredictionFrames = 224;
constexpr int kBallHistory = 10;
constexpr std::int32_t kNoPoint = 0x7fff;
constexpr float kBallRestHeight = -28.0f;
// A ball at or below this height (greater y) counts as on the ground.
constexpr float kBallOnGroundHeight = -36.0f;
constexpr std::uint16_t kNoModelSlot = 0xffff;

enum BallFlightState : std::uint8_t {
  kBallAtRest = 0,
  kBallInFlight = 1,
  kBallRolling = 2,
  kBallHeld = 3,
  kBallPlaced = 4,
};

// The fields one physics step works on (the live ball or its copy).
struct BallMotion {
  std::int32_t spin = 0;
  std::int32_t speed = 0;
  float vertical_speed = 0.0f;
  std::uint16_t curl = 0;
  std::uint8_t curl_side = 0;
  std::uint8_t flight_state = 0;
  std::uint16_t direction = 0;
  float x = 0.0f, y = kBallRestHeight, z = 0.0f;
  bool operator==(const BallMotion&) const = default;
};

struct BallPrediction {
  std::int32_t speed[kPredictionFrames] = {};
  float x[kPredictionFrames] = {};
  float y[kPredictionFrames] = {};
  float z[kPredictionFrames] = {};
  std::uint16_t direction[kPredictionFrames] = {};
  std::int32_t vertical_speed[kPredictionFrames] = {};
  bool operator==(const BallPrediction&) const = default;
};

struct MatchBall {
  // Model slots of the ball and of the marker drawn at the focus point;
  // the model instances themselves belong to the drawing code.
  std::uint16_t model_slot = kNoModelSlot;
  std::uint16_t marker_model_slot = kNoModelSlot;
  std::uint8_t visible = 0;
  // The live ball's motion (speed, position, spin ...).
  BallMotion m;
  float prev_x = 0.0f, prev_y = 0.0f, prev_z = 0.0f;
  std::uint16_t prev_direction = 0;
  std::uint16_t ball_goal_angle = 0;
  std::uint8_t prev_flight_state = 0;
  std::uint8_t retouch_lock = 0;
  // Set when the carrier cannot reach his ball with a turn: the turns that
  // would need it are refused until a touch clears it.
  std::uint8_t runaway_mark = 0;
  // Frames before a carrier may knock the ball on again (counted down by the
  // ball update).
  std::uint8_t knock_cooldown = 0;
  std::uint8_t hold_frames = 0;
  std::uint8_t contact_lock = 0;
  std::uint8_t touch_mode = 0;
  std::uint16_t arrival_frames = 0;
  // The keeper's possession phase (raised to 4 once he has the ball).
  std::uint8_t keeper_ball_phase = 0;
  std::int32_t contact_value_a = 0, contact_value_b = 0;
  std::uint16_t state = 0;
  std::uint16_t exit_state = 0;
  std::uint16_t state_history[kBallHistory] = {};
  std::int32_t state_timer = 0;
  std::int32_t state_timer_history[kBallHistory] = {};
  std::uint8_t state_log[kBallHistory] = {};
  std::uint8_t state_log_toucher[kBallHistory] = {};
  float rolling_factor = 160.0f;
  BallPrediction prediction;
  // The simulation copy; its position is the target cursor (target_x,
  // target_height, target_z) that the path searches and the players' ball
  // views hand to each other, with target_frame the frames until the ball is
  // there.
  BallMotion sim;
  std::uint8_t target_frame = 0;
  // The meeting search's frame under examination, and the truncated height
  // of the first frame that passed its reach test (0 until one did).
  std::int32_t target_index = 0;
  std::int32_t target_height = 0;
  std::int32_t exit_speed = 0;
  float exit_x = 0.0f, exit_y = 0.0f, exit_z = 0.0f;
  std::uint8_t exit_flag = 0;
  std::uint8_t contact_part = 255;
  // Where the ball crossed a goal line (x, height, z) and the crossing flag.
  float crossing_x = 0.0f, crossing_y = 0.0f, crossing_z = 0.0f;
  std::uint8_t crossing_flag = 0;
  // 1 after a frame rebound, 2 after a back stanchion; the rebound value and
  // side of the latest frame contact.
  std::uint8_t net_byte = 0;
  std::uint16_t rebound_value = 0;
  std::uint8_t rebound_side = 0;
  // Stand-in for the ball model's orientation (x, y, z, w), turned by
  // spin_ball_model; visual only.
  float model_orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  bool operator==(const MatchBall&) const = default;
};

struct BallPlayState {
  std::uint8_t ball_owner = 0;
  std::uint8_t touch_ids[kBallHistory] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  std::int32_t touch_frames[kBallHistory] = {};
  std::uint8_t ball_controller = 0;
  std::uint8_t reference_toucher = 0;
  // By team: 1 for the team not playing the ball.
  std::uint8_t out_of_possession[2] = {};
  float hand_point[3] = {};
  std::uint8_t touch_run = 0;
  std::uint8_t prev_touch_run = 0;
  std::uint8_t keeper_ball_flag = 0;
  std::int32_t landing_point_x = kNoPoint, landing_point_z = 0;
  std::int32_t focus_point_x = kNoPoint, focus_point_z = 0;
  std::int32_t frozen_landing_x = kNoPoint, frozen_landing_z = 0;
  std::uint8_t camera_ball_cue = 0;
  std::int32_t camera_cue_frames = 0;
  std::uint8_t frame_end_toucher = 255;
  std::uint8_t restart_touch_flags[2] = {};
  // The kind of the latest kick as the kick code files it (9 a pass into a
  // run, 16 a lofted one, 21 a long kick).
  std::uint8_t last_kick_kind = 0;
  bool operator==(const BallPlayState&) const = default;
};

// Lifetime: for the whole process; reset_ball at every match set-up.
extern MatchBall& g_ball;  // in g_match_state
// Lifetime: per match; parts reset at each kick-off.
extern BallPlayState& g_ball_play;  // in g_match_state

void reset_ball_records();

// The player is the ball's owner / the player in control of it.
bool is_ball_owner(const MatchPlayer* player);
bool is_ball_controller(const MatchPlayer* player);

void update_ball();
void reset_ball();
void place_ball_at_rest(float x, float z);
int set_ball_state(std::uint16_t code);
void clear_state_history();
void record_ball_touch(std::uint8_t id);
void clear_touch_history();
void save_frame_end_toucher();
void save_touch_run();
void set_ball_model_flag(std::uint8_t value);
void set_ball_contact_part(const MatchPlayer* player);

// Physics (ball_physics.cpp).
void ball_physics_step(BallMotion& b, int simulation, float time_scale);
void ball_sim_step_scaled(float factor);
void spin_ball_model(float* orientation, std::uint16_t tilt, std::uint16_t heading, std::int32_t amount);

// Prediction (ball_prediction.cpp).
void simulate_ball_frames(int n);
int predict_ball_path(float height, int mode);
int prediction_length();
// A frame index into the BallPrediction, clamped to 0..223: a look-ahead
// computed from frame counts (f + 1, K x ST[n], a count scaled to 50 Hz)
// never reads past the path.
int prediction_frame(int frame);

// Kicks (kick.cpp).
void kick_ball(MatchPlayer* player, std::uint16_t direction, std::int32_t power, std::int32_t loft);
void launch_ball(MatchPlayer* player, std::uint16_t direction, std::int32_t speed, std::int32_t loft, int touch_flag);
void ball_caught(MatchPlayer* player);
void hold_ball_landing_point();
void mark_kick_height_flags();
void set_event_at_ball();

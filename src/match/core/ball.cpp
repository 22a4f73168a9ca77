/*
 * Moves the live ball on by one frame and keeps the histories of its touches and states.
 * update_ball saves the old motion, steps the physics, then runs contacts, goal frame and
 * out-of-play checks before the path is simulated again, so the path follows whatever those checks
 * changed. The other functions write small parts of the shared g_ball and g_ball_play. Histories
 * keep the newest entry at index 0, and clearing one fills its ids or codes with 255.
 */
#include "match/core/ball.h"
#include "match/core/pitch_zones.h"

#include "match/actions/shared/ability_scaling.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/goal_frame.h"
#include "match/core/goal_net.h"
#include "match/core/out_of_play.h"
#include "match/core/loose_ball.h"
#include "match/core/match_flow.h"
#include "match/setpieces/restarts.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/core/team_data.h"


namespace {

// The goalkeeper owner holds the ball in his hands when he has touched it at
// most three times in a row or the ball is above his reach height.
bool keeper_has_ball_in_hands() {
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (owner == 0) return false;
  const MatchPlayer& p = player_by_id(owner);
  if (p.role != kKeeperRole) return false;
  if (g_ball_play.touch_run <= 3) return true;
  // Height grows toward negative y, so a smaller y is a higher ball.
  return g_ball.m.y < static_cast<float>(scale_by_ability(&p, -64));
}
}  // namespace

void reset_ball_records() {
  g_ball = MatchBall{};
  g_ball_play = BallPlayState{};
}

bool is_ball_owner(const MatchPlayer* p) { return g_ball_play.ball_owner == p->id; }
bool is_ball_controller(const MatchPlayer* p) { return g_ball_play.ball_controller == p->id; }


void update_ball() {
  MatchBall& b = g_ball;
  BallPlayState& play = g_ball_play;
  // These copies must be taken before ball_physics_step overwrites b.m.
  b.prev_x = b.m.x;
  b.prev_y = b.m.y;
  b.prev_z = b.m.z;
  b.prev_direction = b.m.direction;
  b.prev_flight_state = b.m.flight_state;

  play.touch_frames[0] += 1;
  b.state_timer += 1;

  play.keeper_ball_flag = keeper_has_ball_in_hands() ? 1 : 0;

  // Counts down to 1, not 0, and only in states 1 and 2; other states force it back to 1.
  if (b.arrival_frames > 1 && (b.state == 1 || b.state == 2)) b.arrival_frames -= 1;
  else b.arrival_frames = 1;

  // If the newest toucher differs from the one saved by save_frame_end_toucher, the previous
  // toucher is used. With touches 7, 4 and a saved 4, the reference is 4.
  play.reference_toucher = play.touch_ids[0] == play.frame_end_toucher ? play.touch_ids[0] : play.touch_ids[1];

  ball_physics_step(b.m, 0, g_sim_rate.motion_rate);

  const MatchPlayer* reference = nullptr;
  if (is_player_id(play.reference_toucher)) reference = &player_by_id(play.reference_toucher);
  else if (play.ball_owner != 0) reference = &player_by_id(play.ball_owner);
  if (reference) {
    const float target_x = reference->side == 0 ? kGoalLineX : -kGoalLineX;
    // prediction[0] is read before simulate_ball_frames refreshes the path further down.
    b.ball_goal_angle = angle_to_point(b.prediction.x[0], b.prediction.z[0], target_x, 0.0f);
  }

  // The update that brings the lock to 0 still skips the contacts, so a lock of 3 blocks three
  // updates.
  if (b.contact_lock != 0) b.contact_lock -= 1;
  else loose_ball_contacts();
  if (b.retouch_lock != 0) b.retouch_lock -= 1;
  if (b.knock_cooldown != 0) b.knock_cooldown -= 1;

  // The toucher that counts for the out-of-play decisions.
  if (play.touch_ids[0] != kNoPlayer) g_match_flow.out_toucher = play.touch_ids[0];
  collide_ball_with_goal_frame();
  track_goal_line_crossing();
  ball_out_of_play_step();
  if (g_match_frame.stack.level[1] != kSituationOpenPlay) update_play_zone_codes();

  simulate_ball_frames(prediction_length());
  commit_rule_event();
}

void reset_ball() {
  MatchBall& b = g_ball;
  b.visible = 1;
  b.m.x = b.m.z = 0.0f;
  b.m.y = kBallRestHeight;
  b.sim.x = b.sim.z = 0.0f;
  b.sim.y = kBallRestHeight;
  b.m.speed = 0;
  b.m.vertical_speed = 0.0f;
  b.m.flight_state = kBallAtRest;
  // Fills only the first prediction_length() entries; the path's directions and vertical speeds
  // keep their old values.
  const int n = prediction_length();
  for (int i = 0; i < n; ++i) {
    b.prediction.x[i] = b.m.x;
    b.prediction.y[i] = b.m.y;
    b.prediction.z[i] = b.m.z;
    b.prediction.speed[i] = b.m.speed;
  }
}

void place_ball_at_rest(float x, float z) {
  BallMotion& m = g_ball.m;
  m.x = x;
  m.z = z;
  m.y = kBallRestHeight;
  m.vertical_speed = 0.0f;
  m.speed = 0;
  m.spin = 0;
  m.curl = 0;
  m.flight_state = kBallAtRest;
}

int set_ball_state(std::uint16_t code) {
  MatchBall& b = g_ball;
  const std::uint8_t toucher = g_ball_play.touch_ids[0];
  // The log takes an entry when the state or the last toucher changes, while state_history below
  // needs a change of state.
  if (b.state_log_toucher[0] != toucher || code != b.state) {
    for (int i = kBallHistory - 1; i > 0; --i) {
      b.state_log[i] = b.state_log[i - 1];
      b.state_log_toucher[i] = b.state_log_toucher[i - 1];
    }
    b.state_log[0] = static_cast<std::uint8_t>(code);
    b.state_log_toucher[0] = toucher;
  }
  if (code != b.state) {
    for (int i = kBallHistory - 1; i > 0; --i) {
      b.state_history[i] = b.state_history[i - 1];
      b.state_timer_history[i] = b.state_timer_history[i - 1];
    }
    // History stores the state being left and how long it lasted, so this comes before the
    // overwrite. Going from state 1 after 40 frames to state 2 files 1 and 40, then restarts the
    // timer.
    b.state_history[0] = b.state & 0xff;
    b.state_timer_history[0] = b.state_timer;
    b.state = code;
    b.state_timer = 0;
  }
  return 0;
}

void clear_state_history() {
  for (auto& s : g_ball.state_history) s = 255;
}

void record_ball_touch(std::uint8_t id) {
  BallPlayState& play = g_ball_play;
  for (int i = kBallHistory - 1; i > 0; --i) {
    play.touch_ids[i] = play.touch_ids[i - 1];
    play.touch_frames[i] = play.touch_frames[i - 1];
  }
  play.touch_ids[0] = id;
  // update_ball counts only entry 0, so an older entry stays frozen at the frames that passed
  // before the next touch: a touch 12 frames after the last leaves 12 in entry 1.
  play.touch_frames[0] = 0;
  play.restart_touch_flags[0] = play.restart_touch_flags[1] = 0;
  // The touch ends the restart's goal rules.
  g_match_flow.no_own_goal = 0;
  g_match_flow.no_direct_goal = 0;
  // A touch gives the ball back to the players.
  g_ball.runaway_mark = 0;
}

void clear_touch_history() {
  for (auto& id : g_ball_play.touch_ids) id = 255;
}

void save_frame_end_toucher() { g_ball_play.frame_end_toucher = g_ball_play.touch_ids[0]; }

void save_touch_run() {
  g_ball_play.prev_touch_run = g_ball_play.touch_run;
  g_ball_play.touch_run = 0;
}

void set_ball_model_flag(std::uint8_t value) { g_ball_model_placement.ball_shown = value; }

void set_ball_contact_part(const MatchPlayer* player) {
  const MotionPlayer* mp = motion_player_of(*player);
  const MotionRecord* rec = mp ? motion_record(mp->motion_id) : nullptr;
  if (!rec) {
    g_ball.contact_part = 255;
    return;
  }
  // Bits 1 to 5 of the record's first byte give the part. A mirror of 1 swaps the members of a
  // pair: byte 8 gives part 4, mirrored 5. Parts 0, 1, 6, 11 and 16 have no partner, and values
  // above 18 become 255.
  const int p = (rec->bytes[0] >> 1) & 0x1f;
  const int mirror = mp->mirror;
  int part = p;
  switch (p) {
    case 2: case 4: case 7: case 9: case 12: case 14: case 17: part = p + mirror; break;
    case 3: case 5: case 8: case 10: case 13: case 15: case 18: part = p - mirror; break;
    case 0: case 1: case 6: case 11: case 16: break;
    default: part = 255; break;
  }
  g_ball.contact_part = static_cast<std::uint8_t>(part);
}

// The frame of action state 2 (the timed touch) as its rows read it, and the
// parts every row shares: playing the touch at the contact frame, the marks
// it leaves on the ball, the step after the contact and the standard exits.
// Private to src/match/actions (the first-touch control rows live with the
// receiving code and use the same parts).
#pragma once

#include <cstdint>

struct MatchPlayer;
struct MotionPlayer;

namespace touch_state_local {

struct Touch {
  MatchPlayer* p;
  MotionPlayer* mp;
  std::uint16_t m;       // the motion
  int frame;             // the motion frame, truncated
  float mframe;          // the motion frame as it is
  int count;             // frames played since the motion started
  int contact;           // the contact frame (a frame count)
  int len;               // the motion's length in frames
  int f;                 // +1 unmirrored, -1 mirrored
  std::int32_t S, T, U, K, D, h, P, C;
  bool end_frame;        // the row ended the frame: no common end
};

Touch read_touch(MatchPlayer* p);
bool at_contact(const Touch& t);
bool past_contact(const Touch& t);
bool on_ball(const MatchPlayer* p);
bool has_return(const MatchPlayer* p);
// Facing turned toward the wanted facing by the turn step.
void turn_facing(MatchPlayer* p);
// Facing turned when within 96 of the wanted facing, else by f x turn step.
void turn_facing_or_swing(const Touch& t);

// How the touch's speed is passed through adjust_kick_power.
enum class Adjust : std::uint8_t { kNone, kSpeed };
enum class Height : std::uint8_t { kPredicted, kGround, kAfter };
// Plays the touch when the frame count is the contact frame and the ball is
// met: the ball height, touch_speed_and_lift (unless `direct_lift`), the
// kick, the player on the ball. True when the ball was played.
bool play_touch(const Touch& t, int mode, std::uint16_t direction, std::int32_t power, std::int32_t lift_term,
                Adjust adjust, Height height, bool direct_lift = false);
// The same kick without the contact test (a row that names its own frame).
void kick_touch(const Touch& t, std::uint16_t direction, std::int32_t power, std::int32_t lift_term, Adjust adjust,
                Height height, bool direct_lift = false);

constexpr std::int32_t kKeepSpin = 0x7fffffff;
struct Marks {
  bool cp = true;
  bool f4 = true;
  int rt = -1;                   // re-touch delay in scaled frames, -1 none
  std::int32_t spin = kKeepSpin; // the ball spin after the kick
  std::int32_t fst = 0;          // BallTouchClock
  bool ak0 = false;
  bool tr = true;                // set_turn_rate_for_motion(wanted facing)
};
void apply_marks(MatchPlayer* p, const Marks& marks);
std::int32_t spin_std(const Touch& t);

// After the contact: the motion step, the action kind, the body challenge;
// true when a challenge started (the step ends).
bool after_contact(const Touch& t);
// The action kind 3 once he no longer has the ball.
void mark_lost(MatchPlayer* p);
bool challenge(MatchPlayer* p);

// The standard exits; true when the player left the step.
bool exit_n(MatchPlayer* p);
bool exit_q(const Touch& t);
bool exit_f(const Touch& t);
bool exit_r(MatchPlayer* p);
bool exit_w(const Touch& t);
bool exit_p(const Touch& t, int n);
void run_on(const Touch& t);

}  // namespace touch_state_local

// The rows of the touches 64..241 and the first-touch control rows
// 210..212; false when the sub-state is not theirs.
bool run_late_touch_row(MatchPlayer* player, touch_state_local::Touch& t);
bool run_control_touch_row(MatchPlayer* player, touch_state_local::Touch& t);

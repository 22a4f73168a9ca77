// The keeper's save decision against a ball on its way to his goal and his
// sideways dives.
//
// keeper_save_decision runs from the keeper's reaction check each frame
// while the ball is loose. It looks at where the ball will be a fixed
// look-ahead from now (18 frames at 60 Hz), at the time the keeper still
// needs to react (from his goalkeeping grade) and at his reach (from his
// body height), and either leaves him as he is or sends him into a
// sideways dive: 143 low, 141 at middle height, 142 high. The dive states
// wait out the rest of his reaction, pick the dive motion whose hands meet
// the ball's height, run him so that the hands reach the dive point on
// frame 18 of the motion, hold or parry the ball there and land.
//
// Readings of this build:
//   - the reflexes, jumping and agility the decision reads are the keeper's
//     goalkeeping ability (as in the reflex save);
//   - the watch of a shot on target is the keeper's shot alert of the
//     frame (the ball heads between his posts under the bar);
//   - the saves at the body, the jumps for a high or lobbed ball and the
//     rush out are not chosen here: those balls are left to the reflex
//     save at the body and to his positioning;
//   - a dive that meets the ball holds it when the keeper may handle it,
//     it is slower than his catch limit and the dive was not hurried; else
//     the ball is parried away from his goal.
#pragma once

#include <cstdint>

struct MatchPlayer;

// 1 when the keeper was put into a save state this frame.
bool keeper_save_decision(MatchPlayer* keeper);
// The dive choice of the save decision: j and i are the squared distances
// from his reaction point to the ball at the look-ahead and one frame on,
// v his direction to the ball point, u the direction he watches.
bool choose_keeper_dive(MatchPlayer* keeper, std::uint32_t j, std::uint32_t i, std::uint16_t v, std::uint16_t u);
// The dive motion whose hands are nearest the height (negative upward);
// writes the keeper's turn step.
std::uint16_t pick_dive_motion(MatchPlayer* keeper, std::int32_t height);
std::uint16_t pick_hurried_dive_motion(MatchPlayer* keeper, std::int32_t height);
// Writes and returns the keeper's run speed toward a save: the wanted speed
// (or the distance beyond 3072 when that is more), capped by what the
// motion allows him.
std::int32_t set_keeper_run_speed(MatchPlayer* keeper, std::uint16_t motion, std::int32_t wanted, std::int32_t distance,
                                  std::uint16_t direction);

// Where a save motion's contact point is at a frame for a facing and mirror,
// the keeper standing on the ground at his place: x, height, z.
struct KeeperContactPoint {
  float x, y, z;
};
KeeperContactPoint keeper_contact_point(MatchPlayer* keeper, std::uint16_t motion, int frame, std::uint16_t facing,
                                        std::uint8_t mirror);

// The keeper's move angle turns toward the ball's direction, the more the
// faster the ball met him (ball_speed, its speed before the contact).
void keeper_turn_to_ball(MatchPlayer* keeper, std::int32_t ball_speed);

// State 138, the sideways dive toward the point where the ball crosses his
// line: entered with the dive point, its side and the reaction delay in his
// state timer. He waits out his reaction (a little longer for a ball far
// below or above his hands), turns side-on to the point, launches himself
// at it with the dive of its height (the hurried dive when he is close and
// late), meets the ball with the dives' hands and lands as they do.
void keeper_state_138_update(MatchPlayer* keeper);
void keeper_state_141_update(MatchPlayer* keeper);
void keeper_state_142_update(MatchPlayer* keeper);
void keeper_state_143_update(MatchPlayer* keeper);

// The steps (sub_state words) of the dive states.
enum class KeeperDiveStep : std::uint16_t {
  kSetUp = 0,    // waits out the reaction, then aims and launches
  kTakeOff = 1,  // turns into the dive up to the take-off frame
  kFlight = 2,   // in the air; meets the ball on the contact frame
  kLanding = 3,  // comes down
  kSlide = 4,    // slides out to the motion's end
  // Knocked out of the sideways dive by another's hand: he comes down and
  // turns on, slowing (to a walk at least, then a stop), then rises to meet
  // the loose ball.
  kKnockedOutSlowing = 254,
  kKnockedOut = 255,
};

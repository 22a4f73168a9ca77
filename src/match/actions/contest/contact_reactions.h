// Body contact and the choice of reaction. A player who is barged, tackled,
// tripped or struck by the ball is thrown into a short reaction in action
// state 16 (a stumble, spin, shove or body check) or a heavier one in state
// 20 (stagger, trip, knock-back, tumble); the handlers of those states play
// them out (contact_states.h).
//
// The contact source: who caused the contact is kept in the struck player's
// record until the next reaction choice reads it:
//   receiver        the challenger's id (254, 255: no known figure)
//   action_param_a  0x7fffffff while a source is recorded and unused
//   action_param_b  the challenger's motion at the contact
//   action_param_c, action_flags  contact point 1 (x, z): his leading foot
//   action_param_d, action_param_e contact point 2: his other foot
//   action_param_f  the challenger's action state at the contact
// Contact kinds of the entry operations: 0 and 1 are contests (judged for a
// foul), 2 a plain collision (no judgement; the fall by angle only).
#pragma once

#include <cstdint>

struct MatchPlayer;

constexpr std::int32_t kContactSourceMark = 0x7fffffff;
// Partner ids that name no figure.
constexpr std::uint8_t kNoFigurePartner = 254;
constexpr std::uint8_t kUnknownPartner = 255;

// Entry operations.
void put_opponent_in_contact_state(MatchPlayer* challenger, MatchPlayer* player, int kind);
int contact_fall_check(MatchPlayer* challenger, MatchPlayer* player, int kind);
int try_body_challenge(MatchPlayer* player);
int sidestep_figure(MatchPlayer* other, MatchPlayer* player);
int ball_hit_reaction(MatchPlayer* player);
int start_contact_reaction_kind(MatchPlayer* player, int mirror, int kind);

void record_contact_source(MatchPlayer* player, std::uint8_t partner_id, std::uint16_t partner_motion, float x,
                           float z);
void record_contact_partner(MatchPlayer* player, MatchPlayer* partner);
bool contact_source_set(const MatchPlayer* player);

// The reaction choice of state 16 and of state 20.
void choose_contact_reaction(MatchPlayer* player);
int choose_contact_mirror(MatchPlayer* player);
void apply_contact_fall(MatchPlayer* player, MatchPlayer* challenger, int kind);
void choose_stagger_by_angle(MatchPlayer* player, const MatchPlayer* challenger, int kind);
bool kick_contact_imminent(const MatchPlayer* player);
// Any foot of the challenger within 64 units of a foot of the player, the
// feet moved on by the figures' velocities over the frames.
bool feet_touch_test(MatchPlayer* challenger, MatchPlayer* player, int frames);

// The reaction starters.
void start_contact_spin(MatchPlayer* player);
void start_contact_fall(MatchPlayer* player);
void start_contact_shove(MatchPlayer* player, int mirror);
void start_contact_stagger(MatchPlayer* player);
void start_contact_stumble(MatchPlayer* player);
void start_contact_trip(MatchPlayer* player, int mirror);
void start_contact_knock(MatchPlayer* player);
void start_contact_tumble(MatchPlayer* player);

// The opposing presser barges a running player who is marked for contact:
// a random barge in play, else one when he runs fast with the presser close
// by; 1 when he was put into a contact reaction.
int presser_barge_check(MatchPlayer* player);
// Every 16th (scaled) frame, a marked player is barged unless a chance
// weighed by the two body strengths saves him; 1 when barged.
int presser_barge_roll(MatchPlayer* player, std::int32_t chance);
// A runner (not the ball owner) heading into the near goal post swerves
// round it (avoid_goal_post); 1 when he did.
int goal_post_check(MatchPlayer* player);
// The swerve round the post: motion 459 aimed so its contact point passes
// the post, in action state 16 sub-state 64; 1 when it started.
int avoid_goal_post(MatchPlayer* player);

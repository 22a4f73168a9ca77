// Loose-ball contacts and deflections. While the ball is loose the ball
// update gives the players near it one chance per logic frame to touch it
// (loose_ball_contacts): the players are tried in slot order and the first
// contact that succeeds ends the pass. By the contact kind his current
// action offers, a player either lets the ball run into him
// (body_deflection) or tries to take it (take_loose_ball, which may end in
// deflect_off_player or ball_hits_player when it comes off him badly).
// The three rebound functions are shared with the player and keeper states.
//
// Terms: H(k) = scale_by_ability(player, -k), the height k of a player
// 183 cm tall scaled to his height (negative upward: the ball is above H(k)
// when its y < H(k)); F(n) = frames_for_sim_rate(n); S[n] = the
// ScaledFrameTable entry n; g(a, b) = angle_gap.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Match-wide contact values. Lifetime: per match; reset by
// reset_loose_ball_state at every match set-up.
struct LooseBallState {
  // Frames since the ball was last played; the squad tactics count it up.
  float frames_since_touch = 0.0f;
  // The body part of the latest ball_contact_check; 255 none.
  std::uint8_t last_contact_part = 255;
  // The block mark: frames left and the blocking player.
  std::uint8_t block_mark_frames = 0;
  std::uint8_t block_mark_player = 0;
  // Per team: 1 while the team does not play the ball is kept in the
  // BallPlayState; nothing more here.
  bool operator==(const LooseBallState&) const = default;
};
extern LooseBallState& g_loose_ball;  // in g_match_state
void reset_loose_ball_state();

// The contact kind of a player's current action.
enum ContactKind : std::uint8_t { kContactNone = 0, kContactBodyOnly = 3, kContactAny = 255 };

void loose_ball_contacts();
bool body_deflection(MatchPlayer* player, int kind);
bool ball_hits_player(MatchPlayer* player, std::uint16_t angle, int relaunch, std::uint16_t previous_state);
void deflect_off_player(MatchPlayer* player, std::uint16_t angle);
std::uint16_t rebound_direction(MatchPlayer* player);
std::int32_t rebound_loft(MatchPlayer* player, std::uint16_t direction);
bool ball_beats_player(MatchPlayer* player, std::int32_t w);
// The core's bookkeeping of a player's touch of the given kind (0 an
// ordinary contact): the offside watch's receive test, and the pass marking
// when it does not fire.
void register_ball_touch(MatchPlayer* player, int kind);

// H(k) of the player: the height limit k scaled to his height.
float height_limit(const MatchPlayer* player, std::int32_t k);
// The ball is above the height (y smaller, heights negative upward).
bool ball_above(float height);

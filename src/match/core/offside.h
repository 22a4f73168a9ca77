// The offside watch. At every pass the referee marks the passer's team-mates
// who stand beyond the offside line (more than 64 beyond the second-last
// defender, never behind the halfway line). The mark lasts until the ball is
// next touched: a touch by a marked player, or a marked player interfering
// near the ball, arms the whistle timer (a random 0..fps/3-1 frames plus
// fps/4), and offside_check then calls the offence: an indirect free kick
// from the line at the pass. Any other touch ends the watch silently.
#pragma once

#include <cstdint>

struct MatchPlayer;

constexpr float kOffsideTolerance = 64.0f;
constexpr std::int32_t kNoWhistle = 0x7fff;
constexpr std::uint8_t kNoWatchedSide = 255;

enum OffsideMaskKind : int {
  kOffsideBeyond = 0,
  kOffsideLevelBehind = 1,
  kOffsideLevelAhead = 2,
  kOffsideClearlyOnside = 3,
  kOffsideClearlyOffside = 4,
};

// The offside group of the match state record (MatchStateRecord::offside,
// reached as g_offside_watch). Lifetime: per match; ended
// by begin_restart and offside_watch_reset, cleared by reset_offside_watch.
struct OffsideWatch {
  std::uint8_t watched_side = kNoWatchedSide;
  std::uint16_t mask = 0;
  std::uint8_t passer = 0;
  std::uint8_t offender = 0;
  std::uint8_t scan_side = 0, previous_scan_side = 0;
  std::int32_t whistle_timer = kNoWhistle;
  float restart_line_x = 0.0f;
  std::int32_t call_ball_state = 0;
  std::uint16_t pass_replay_frame = 0;
  float margins[11] = {};
  float pass_line_x = 0.0f;
  std::int32_t frames_since_pass = 0;
  std::uint16_t masks[5][2] = {};  // [kind][0 current, 1 previous]
  bool operator==(const OffsideWatch&) const = default;
};
extern OffsideWatch& g_offside_watch;
void reset_offside_watch();

float offside_line_x(int side);
bool offside_position_scan(const MatchPlayer* player);
void offside_watch_pass(MatchPlayer* passer);
void offside_watch_pass_call(MatchPlayer* passer);
int offside_watch_receive(MatchPlayer* player);
void offside_watch_update();
int offside_check();
void offside_watch_reset();
int offside_watch_flag(const MatchPlayer* player, int kind, int previous);
bool offside_watch_running();

// The back-line jobs of the side without the ball beside the line job 36
// (defending_jobs.h):
//   43 job_back_line     the zonal back line: the width is split at the
//                        midpoints between the side's job-43 players, each
//                        takes the first free opponent in his zone
//   44 job_back_line     the stepped-up back line, 1024 up-field of the
//                        line depth
//   47 job_line_holder   holds the side's offside line, stepping across
//                        to the flank with fewer team-mates behind him
//   49 job_lane_balance  fills the lane (centre or either flank) where the
//                        opponents outnumber his team-mates
// back_line_step_test decides between 43 and 44 (and their end). It plays
// only for a formation that defends zonally; no formation of ours carries
// that mode (formation_marking_mode), so in our matches nobody is handed
// 43 or 44 and the step test draws nothing from the match stream.
#pragma once

#include <cstdint>

struct MatchPlayer;

inline constexpr std::uint8_t kJobBackLine = 43;
inline constexpr std::uint8_t kJobBackLineUp = 44;
inline constexpr std::uint8_t kJobLineHolder = 47;
inline constexpr std::uint8_t kJobLaneBalance = 49;

void job_back_line(MatchPlayer* player);
void job_line_holder(MatchPlayer* player);
void job_lane_balance(MatchPlayer* player);

// The job-43 target: the player's zone of the width, the opponent he takes
// in it (written to zone_opponent) and the point he covers him from.
// Returns the point; the handler hands it to the target setter.
struct BackLinePoint {
  float x = 0.0f, z = 0.0f;
};
BackLinePoint job43_target(MatchPlayer* player, BackLinePoint defence_target);

// 0 no back-line job, 1 the zonal line (43), 2 the stepped-up line (44).
int back_line_step_test(const MatchPlayer* player);

// The marking mode of the team's current formation: 0 man to man, 1 with
// one player left free, 2 zonal. The formation data carry no such byte, so
// every formation marks man to man.
std::uint8_t formation_marking_mode(int team);

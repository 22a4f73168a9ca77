// Man-marking: the job (39) of a defender told to mark one opponent, and the
// point he marks him from.
//
// The marking analyses write a defender's marking target with a reason; the
// dispatcher and take_defending_job turn him into job 39 with the target as
// his marked player. job_man_mark runs the job each frame: its set-up (the
// reaction value, the phase by the reason), the throw-in phase (a fixed
// distance from the man toward the goal he attacks), the order changes and
// end tests, and the marking point of mark_player_target: goal-side of the
// man by the marker's smoothed marking distance, leaning toward the man's
// run and the ball, pulled onto the back line while the side holds it
// (the line weight eases by at most 10 a think turn). end_marking_job ends
// the job into the restart job of the situation or a short pause (job 40).
#pragma once

#include <cstdint>

struct MatchPlayer;

void job_man_mark(MatchPlayer* player);
void end_marking_job(MatchPlayer* player, int check);
// 1 when a team-mate of the candidate marker already marks the opponent in a
// way the candidate should not take over.
int marker_conflict_test(const MatchPlayer* candidate, std::uint8_t opponent);

// The marking point: the defence target in x, z is replaced by the point the
// marker stands at to mark the opponent (nothing when he is not active).
void mark_player_target(MatchPlayer* marker, std::uint8_t target, float& x, float& z);
std::uint16_t marking_distance(const MatchPlayer* marker);
// An opponent kicking (action states 5, 6 and 8) has the marker's man as his
// receiver: the marking point then stays at least 768 goal-side of the man.
bool marked_player_receiving(const MatchPlayer* marker);

// The positioning jobs of the side with the ball, and their hand-out.
//
// Job 8 is the default of a player whose side has the ball: he stands at his
// attack formation target, kept onside of the opponents' line as it will be
// 50 frames on. The side analyses (run_analyses.h) name one player at a time
// for an exclusive run and write his id into the holder entries; on his next
// re-think take_attacking_job turns the entry into his job. The handlers:
//    8 job_support          the formation place, onside
//    9 job_flank_run_a      run up the flank at -z (by the attack sign)
//   10 job_flank_run_b      run up the flank at +z
//   11 job_line_run         run onto the opponents' line through the middle
//   12 job_ai_on_ball       the side's ball player: the task machine
//   14 job_active_support   the side's active player without the ball: the
//                           ball-attack decisions
//   16 job_follow_mate      take up the formation place of an advanced back
//                           (his id in ai_task), short of halfway
//   24 job_line_wide_run    a wide point on the opponents' line
//   25 job_line_centre_run  the centre of the opponents' line
//   26 job_far_side_run     the far half of the line from the ball
//   29 job_cover_behind_ball a back just ahead of his own line, on his
//                           role's flank (forward_runs.h)
//   31 job_drop_to_ball     drop off toward the ball
//   33 job_round_marker     step round his marker toward the line
// Every job ends through end_positioning_job, which frees its entry.
#pragma once

#include <cstdint>

struct MatchPlayer;

// True when the job was decided here (the dispatcher runs it before jobs
// 8-35 on a re-think).
bool take_attacking_job(MatchPlayer* player);

void job_support(MatchPlayer* player);
void job_flank_run_a(MatchPlayer* player);
void job_flank_run_b(MatchPlayer* player);
void job_line_run(MatchPlayer* player);
// The runs on the opponents' line: 21 beyond it in a free channel, 22
// holding its projection and drifting into an open lane, 23 waiting onside
// near the ball and stepping onto it while his run to goal is open.
void job_channel_run(MatchPlayer* player);
void job_line_drift_run(MatchPlayer* player);
void job_wait_on_line(MatchPlayer* player);
// The job-21 run's tests: k 2 the crowd (1 own, 2 opponents, 0 none), 3
// beyond the line, 4 the ball coming.
std::uint8_t channel_run_test(const MatchPlayer* player, int k);
bool wait_on_line_test(const MatchPlayer* player);
void job_ai_on_ball(MatchPlayer* player);
void job_active_support(MatchPlayer* player);
void job_follow_mate(MatchPlayer* player);
void job_line_wide_run(MatchPlayer* player);
void job_line_centre_run(MatchPlayer* player);
void job_far_side_run(MatchPlayer* player);
void job_drop_to_ball(MatchPlayer* player);
void job_round_marker(MatchPlayer* player);

// The flank runs' state machine (flank 0 job 9, 1 job 10) and its
// transition tests of kind 3..9 (a phase number).
void flank_run_step(MatchPlayer* player, int flank);
bool flank_run_test(const MatchPlayer* player, int kind);
// Ends an exclusive run (jobs 9-11) that must stop: broken off by a
// team-mate's run in behind nearby, or he has the ball or is his side's
// active player. True when it ended the job.
bool exclusive_run_exit_test(MatchPlayer* player);
// A job-8 player of a side that just lost the ball stays up front.
bool support_stay_up_test(const MatchPlayer* player);

// The step-10 tests of the hand-out (each under the analyses' common gate).
bool job24_test(const MatchPlayer* player);
bool job25_test(const MatchPlayer* player);
bool job26_test(const MatchPlayer* player);
bool job33_test(const MatchPlayer* player);
bool job29_test(const MatchPlayer* player);

// The opponents' line of the side as it will stand n frames (60 Hz) on:
// every active player moved along his x velocity (at half speed toward his
// own goal), the second-last of them. Side 0 with nobody: 13465; side 1
// with nobody: side 0's front + 1024.
float projected_offside_line(int side, int frames);
// False below a line-up rating of 2, else a chance of rating + 20 percent
// (one draw of the match stream).
bool lineup_rating_roll(const MatchPlayer* player);
// The side analyses' common gate: one side clearly has the ball, the keeper
// does not, the ball is in play and the in-play count has reached T[16].
bool analysis_ready();
// The side's active players (keeper included) in the job.
int count_side_in_job(int side, std::uint8_t job);

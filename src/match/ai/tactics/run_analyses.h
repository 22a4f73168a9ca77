// The run analyses of the side with the ball: on the team-AI tick's always
// cycle they name the players who leave their default job 8 for a run and
// write them into the holder entries (defending_records.h);
// take_attacking_job hands the runs out on each holder's next re-think.
//   choose_jobs_9_to_11  the two flank runners (9 at -z, 10 at +z by the
//                        attack sign) and the line runner (11)
//   choose_job31_holder  a midfielder who drops toward the ball while play
//                        is deep in his own half
//   choose_jobs_21_22    the runners on the opponents' line: 21 beyond it,
//   choose_job23_holder  22 holding its projection, 23 waiting to step on it
//   choose_job28_holder  the run from deep (a midfielder behind the front
//                        line who goes forward once the lanes clear)
//   choose_job30_holder  the run on the opponents' last line
//   choose_job20_holder  a midfielder who holds the middle ahead of the own
//                        back line
//   choose_job15_runner  the free forward between the lines (one per side;
//                        the ball holder himself may be named)
//   choose_job13_runner  the lane runner behind the line, the nearest fit
//                        man to the ball player (or the active player)
//   choose_job17_markers up to four men who show for a pass, one per lane
//                        round the ball
//   choose_job19_holder  the man who shadows the ball, kept while the hold
//                        counter lasts
//   age_analysis_counters the job-19 hold and how long the play has stayed
//                        in the attacking zones, and the follower of an
//                        advanced back (choose_job16_runner)
// Each first asks the common gate (analysis_ready) and clears its entries
// when it fails. Their random draws come from the match stream.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The always cycle's share of the attacking side: slot T[0] the run from
// deep, T[1] the hold in the middle and the free forward, T[3] the flank and
// line runners, T[4] the wait on the line, T[5] the runs on the line, T[6]
// the drop to the ball and the run on the last line, T[7] the lane runner
// and the men showing for a pass, T[8] the ball shadow, T[9] the counters.
void run_attack_analyses();

void choose_jobs_9_to_11();
void choose_job31_holder();
void choose_jobs_21_22();
void choose_job23_holder();
void choose_job28_holder();
void choose_job30_holder();
void choose_job20_holder();
void choose_job15_runner();
void choose_job13_runner();
void choose_job17_markers();
void choose_job19_holder();
// The cover behind the ball: per half of the width (entry 0 the half at -z
// by the attack sign), a defender who may cover behind it.
void choose_job29_holders();
void age_analysis_counters();
// The follower of a back who has gone up-field (the ball player B, or the
// player the hand-out examines): a team-mate of the right line who takes
// up B's formation place while he is away. Writes the side's job-16 holder
// and B's id as its parameter; clears the holder once B asks again.
void choose_job16_runner(const MatchPlayer* ball_player);

// Whether the player may take the run of job 21, 22, 23 or 28 (false for any
// other job). Draws from the match stream for every flag it weighs.
bool run_candidate_test(const MatchPlayer* player, std::uint8_t job);

// 2 for the runs of jobs 1, 2, 6, 13, 15-26, 28 and 32, 1 for the
// exclusive runs 9-11, 0 for the other jobs.
int job_run_class(const MatchPlayer* player);
// Whether the player may cover behind the ball: his side has the ball, the
// play is not deep in the opponents' half, he is no more than 2048 (2560 in
// job 29) behind the ball and on no run.
bool free_behind_ball(const MatchPlayer* player);
// The side's active players (keeper included) whose run class is kind & 15;
// with kind 16 or more only those level with or up-field of the side's
// middle line.
int count_side_runs(const MatchPlayer* player, int kind);

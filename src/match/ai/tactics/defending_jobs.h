// The jobs of the side without the ball and the end of every job.
//
// Every player always has a positioning job. end_positioning_job is the one
// way out of a job: it frees the exclusive-job entry the player held, clears
// his job data and gives him the default job of the moment (the restart job
// of a free kick, throw-in or corner; 8 for the side on the ball, 36 for
// the side without it, with the carry counters keeping a player in his old
// role for a while after possession changes).
//
// take_defending_job runs on a re-think before the jobs of the side without
// the ball and turns the keeper's possession, the holder entries and the
// man-marking order into a job. The handlers here:
//   36 job_hold_line     hold the back line at the line depth
//   37 job_press_ball    the side's active player goes at the ball
//   40 job_marking_pause a short pause after a marking job
//   41 job_second_cover  the second player covers goal-side of the first
//   46 job_stay_onside   a player caught up-field stays level with the line
// near_ball_job41_test decides when a defender near the ball becomes the
// cover (job 41); active_job37_refresh tells the pair choice that the
// active player has been beaten so that another takes his place.
#pragma once

#include <cstdint>

#include "match/core/defending_records.h"

struct MatchPlayer;


// The job handlers of the side without the ball.
void job_hold_line(MatchPlayer* player);
void job_press_ball(MatchPlayer* player);
void job_marking_pause(MatchPlayer* player);
void job_second_cover(MatchPlayer* player);
void job_stay_onside(MatchPlayer* player);

// True when the job was decided here.
bool take_defending_job(MatchPlayer* player);
// Job 46 for a player of job 36, 42 or 46 caught up-field of the ball.
bool job46_test(const MatchPlayer* player);
// True when the back-line jobs should end now.
bool back_stop_end_test(const MatchPlayer* player);
// Whether the line depth caps the player's forward target.
bool line_cap_applies(const MatchPlayer* player);

bool near_ball_job41_test(const MatchPlayer* player);
bool opponent_threat_test(const MatchPlayer* player);
void active_job37_refresh(const MatchPlayer* player);


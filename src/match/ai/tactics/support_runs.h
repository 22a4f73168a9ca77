// The runs of the side with the ball behind the opponents' line and near
// the ball, and the push-up of a side without it.
//
// Each job but 38 is held by one player at a time (job 17 by up to four):
// a holder analysis of the team-AI tick (run_analyses.h) names him, or a
// test of take_attacking_job gives him the job from job 8 (the run in behind
// to the supporting man nearest the ball from behind it), and the job ends
// through end_positioning_job once its own tests say so.
//   13 job_lane_run       a run toward or beyond the line in one of three
//                         lanes (0 beyond it, 1 level with the ball, 2 just
//                         onside); he may change lanes a few times, as
//                         often as his ability allows
//   15 job_free_forward   a forward who holds between the lines and breaks
//                         into the space ahead of or beside the line; back
//                         to his formation place once his side loses the
//                         ball
//   17 job_show_for_pass  offers the ball player a clear lane: a point on
//                         the line from him (or turned an eighth of a turn
//                         from it) at least 3072 away, then room away from
//                         the nearest team-mate while a pass is wanted
//   18 job_run_in_behind  a run onto the opponents' line for a ball in
//                         behind, onto the ball once it is played in
//   19 job_ball_shadow    shadows the ball at one of four support points
//                         while the side's active player stays the same
//   20 job_hold_middle    holds a point ahead of the own back line in the
//                         middle, stepping up out of a crowd
//   32 job_box_run        a run to a point 2344 off the centre line, onside
//                         of the line as it will be 22 frames on, while
//                         the attack stays in the attacking zones
//   34 job_flank_cut_run  a wide man's run toward the line and the touch
//                         line of his position, cutting in once the inside
//                         is free (not handed out: its hand-out test
//                         decides nothing)
//   38 job_push_up        a side without the ball pushed up by its tactic:
//                         just beyond the opponents' most advanced man
#pragma once

#include <cstdint>

struct MatchPlayer;

void job_lane_run(MatchPlayer* player);
void job_free_forward(MatchPlayer* player);
void job_show_for_pass(MatchPlayer* player);
void job_run_in_behind(MatchPlayer* player);
void job_ball_shadow(MatchPlayer* player);
void job_hold_middle(MatchPlayer* player);
void job_box_run(MatchPlayer* player);
void job_flank_cut_run(MatchPlayer* player);
void job_push_up(MatchPlayer* player);

// The lane tests of job 13: whether the lane (0, 1 or 2) suits him (draws
// from the match stream for lane 0), and whether he runs narrow (phase 2).
bool lane_run_lane_test(const MatchPlayer* player, int lane);
bool lane_run_narrow_test(const MatchPlayer* player);
// The phase tests of job 15 (k 1, 3, 4, 5, 6).
bool free_forward_test(const MatchPlayer* player, int k);
// The phase tests of job 18 (k 1, 2, 4, 5) and job 19 (k 1..4).
bool run_in_behind_test(const MatchPlayer* player, int k);
bool ball_shadow_test(const MatchPlayer* player, int k);
// Whether the player fits the job-19 support role (kept a little looser for
// the man already in the job).
bool job19_candidate_test(const MatchPlayer* player);
// Job 34's out-to-the-flank tests, k 2 (position bytes 2-4) or 3 (6-8).
bool flank_cut_test(const MatchPlayer* player, int k);

// The hand-out tests of the box run and the flank cut, and the test that
// keeps a runner in behind going (false for anybody not on that run).
bool job32_test(const MatchPlayer* player);
bool job34_test(const MatchPlayer* player);
bool job18_test(const MatchPlayer* player);
// Whether a man in job 8 sets off on the run in behind: nobody of his side is
// on it, he is the supporting man nearest the ball from behind it (roles
// above the backs, not the active player, the man on the ball or a pad's
// man), and the run's own test would keep him on it.
bool run_in_behind_start_test(const MatchPlayer* player);

// Turns the target toward 1024 ahead of the player along his movement,
// turned by at most an eighth of a turn toward the reverse of his run
// direction, and clears his target jitter so that the point stands as
// given: mode 0 always, mode 1 only while he stands beyond the opponents'
// line, any other mode not at all.
void turn_back_point(MatchPlayer* player, int mode, float& x, float& z);

// The forward runs of the side with the ball: the run from deep (job 28)
// and the run on the last line (job 30), and the exit test the runs of that
// side share.
//
// Job 28 takes a player from behind his side's front line forward: he keeps
// no further back than 2048 behind the line, steps round a tight marker,
// moves aside when crowded and attacks the opponents' line once the lanes
// ahead are clear. Its phases: 1 watching, 2 beating the marker, 3
// attacking the line, 4 and 5 moving aside (to -z and +z by the attack
// sign). The run analysis choose_job28_holder names its holder;
// take_attacking_job gives the job.
//
// Job 30 keeps a forward on the opponents' last line: he aims 2048 beyond
// where it will stand 22 frames on, held onside by a margin that grows as
// his ability falls (phase 1), and once beyond it comes back behind the
// current line (phase 2).
//
// Job 29 keeps a back just ahead of his own back line while his side has the
// ball, at a post on the flank of his role (phases 2 and 3 the inner posts,
// 4 and 5 the wide ones, which step forward as the ball comes across to
// them); while the side's ball player is turned away and nobody covers the
// middle of the line he fills it (phase 6). take_attacking_job gives the
// job by job29_test.
#pragma once

#include <cstdint>

struct MatchPlayer;

void job_run_from_deep(MatchPlayer* player);
// The job-28 phase tests, k 2..5 (2 the marker, 3 the line, 4 and 5 the
// crowd on either side).
bool run_from_deep_test(const MatchPlayer* player, int k);
void job_last_line_run(MatchPlayer* player);
void job_cover_behind_ball(MatchPlayer* player);
// Job 29: whether he fills the middle of his back line (phase 6).
bool cover_centre_test(const MatchPlayer* player);

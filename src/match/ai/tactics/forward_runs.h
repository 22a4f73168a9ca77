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
#pragma once

#include <cstdint>

struct MatchPlayer;

void job_run_from_deep(MatchPlayer* player);
// The job-28 phase tests, k 2..5 (2 the marker, 3 the line, 4 and 5 the
// crowd on either side).
bool run_from_deep_test(const MatchPlayer* player, int k);
void job_last_line_run(MatchPlayer* player);

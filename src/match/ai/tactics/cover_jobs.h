// The cover jobs of the side without the ball and the analyses that name
// their holders.
//
// Each of these jobs is held by one player at a time. An analysis of the
// team-AI tick writes the holder's id into JobHolderSlots; take_defending_job
// (or take_attacking_job for 45) gives him the job on his next re-think, and
// the job ends through end_positioning_job on the first frame its own test
// says so, which frees the entry.
//   45 job_drop_off       the pair's second drops off in front of the back
//                         line while a pass or a keeper's kick travels;
//                         named while the ball is on its way
//   48 job_goal_guard     guards the space in front of goal, or follows the
//                         last free dangerous attacker in the middle while
//                         the way to goal is not open
//   50 job_shadow_chaser  stays 2048 goal-side of an opponent who runs after
//                         the ball he has just kicked; the holder is named
//                         from the side on the ball and takes the job once
//                         his side has lost it
//   51 job_line_cover     stands between the line depth and the back line
//                         while the way to goal is open or the alert runs
//                         with the ball central; named from the support
//                         candidates nearest the ball
//   52 job_cover_goal     covers the centre of the goal line while his keeper
//                         is out beyond halfway, until the keeper is back
//   53 job_deep_cover     drops in front of the back line, on the ball's half
//                         of the width, while dangerous attackers are left
//                         unmarked (the marking's cover flag); a midfielder
//                         named by the lowest score of width, distance from
//                         the line and from the ball
//
// The analyses run on the tick's two schedules (slots of ScaledFrameTable
// entries): the in-play cycle of T[20] frames (in play, keeper without the
// ball) runs the job-50 holder at T[2], the job-48 holder at T[12] and the
// job-52 holder at T[18]; the always cycle of T[10] frames names the
// job-53 holder at T[1], the job-51 holder at T[6] and the job-45 holder at
// T[9]. Each asks the common gate (analysis_ready) first
// and clears its entry when it fails.
#pragma once

#include <cstdint>

struct MatchPlayer;

inline constexpr std::uint8_t kJobDropOff = 45;
inline constexpr std::uint8_t kJobGoalGuard = 48;
inline constexpr std::uint8_t kJobShadowChaser = 50;
inline constexpr std::uint8_t kJobLineCover = 51;
inline constexpr std::uint8_t kJobCoverGoal = 52;
inline constexpr std::uint8_t kJobDeepCover = 53;

// The job handlers.
void job_drop_off(MatchPlayer* player);
void job_goal_guard(MatchPlayer* player);
void job_shadow_chaser(MatchPlayer* player);
void job_cover_goal(MatchPlayer* player);
void job_line_cover(MatchPlayer* player);
void job_deep_cover(MatchPlayer* player);

// The first of the other side's outfield players, in slot order, who is on
// the pitch, unmarked and at the end of a kick run (he runs after his own
// kick); 0 when there is none.
std::uint8_t loose_ball_chaser(const MatchPlayer* player);

// Whether the player's job should end: 0 keep it, 1 end it, 2 switch
// between the zonal and the stepped-up back line (43 and 44 only). Answers
// for the runs of the side with the ball (17, 21, 22, 23, 28, 30), the back
// lines (43, 44: by back_line_step_test), the line holder (47: once his
// count has passed T[16], when the alert is over or play is at his goal),
// the shadow (50: nobody chases any more), the line cover (51) and the
// goal-line cover (52: the keeper is back); 0 for every other job.
std::uint8_t team_ai_support_target(const MatchPlayer* player, std::uint8_t job);

// The holder analyses, and the tick's call of them on their slots.
void run_cover_analyses();
void choose_job50_holder();
void choose_job48_holder();
void choose_job52_holder();
void choose_job51_holder();
void choose_job53_holder();
// The side defending the goal the ball is near (the keeper's side beyond
// 7193 either way, else the defending side) chooses its pressing pair among
// the men between the ball's point T[2] frames ahead and its own goal; its
// keeper-pressing flag is set when that leaves nobody or its keeper first.
// Both flags are cleared first.
void press_toward_own_goal();
// A defender free to take the line cover: a back (role below 8), not the
// active player, moving to his target, on no run, within 8729 of the ball
// across the pitch, not the drop-off or goal guard, and not marking a man
// who is more than a minor threat.
bool support_candidate(const MatchPlayer* player);
// The always cycle's slot T[9]: the job-45 holder, the second of the
// defending pair while a pass or a keeper's kick travels. (The back line's
// follow counter and the job-19 hold it also feeds are not kept yet.)
void update_job45_and_follow();
// Whether the player is wanted as the goal guard; quick leaves out the
// test of his distance from the back line.
bool needs_cover_test(const MatchPlayer* player, bool quick);

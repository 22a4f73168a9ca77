// Meeting a travelling ball at a chosen frame.
//
// To play a ball that is still on its way, a player starts a motion whose
// contact frame falls on the frame at which the ball reaches the contact
// point. try_meet_ball_at_frame tests one candidate (motion, mirror, start
// frame, prediction frame, facing, speed cap) behind a row of gates (the
// holder knocks on, reaction time, opponents and the keeper at the point,
// the situation, the speed cap by motion and the height window by motion)
// and, when it fits, leaves the needed speed and direction in the frame
// values (meet_speed, meet_direction, and meet_bearing when the ball runs
// with him). The pickers here try one start frame or a short fixed series
// and start the first candidate that fits with the common start sequence:
// the motion at its start frame and mirror, a playback rate that brings the
// key frame onto the prediction frame, the turn spread over those frames,
// the wanted facing, a reblend, and the ball contact of the motion (or the
// run taken up again). The multi-frame pickers are in meet_over_frames.h.
//
// Heights are negative upward. "Below the scaled height h" means a height
// value greater than scale_by_ability(-h).
#pragma once

#include <cstdint>

struct MatchPlayer;

// Resumes the player's run at the speed and approach direction that the
// last meeting test found for the candidate just started (they become his
// stored run): the start of an accepted meeting runs on to the ball.
void resume_meeting_run(MatchPlayer* player);

// True when motion m started now at frame s with mirror u and facing d meets
// the ball at prediction frame k within the speed cap e (rate r); flag f
// relaxes the stop and approach gates.
bool try_meet_ball_at_frame(MatchPlayer* player, std::uint16_t motion, int mirror, int start_frame, int frame,
                            std::uint16_t facing, std::int32_t speed_cap, float rate, int flag);

// The common start sequence of a fitted candidate. play_ball false takes
// the run up again instead of making the ball contact.
void start_meeting_candidate(MatchPlayer* player, std::uint16_t motion, int mirror, int start_frame, int frame,
                             std::uint16_t facing, int blend, bool play_ball);

// True when 934 (or else 261) was started.
bool pick_meet_motion_turn(MatchPlayer* player, std::uint16_t facing, std::uint16_t direction, std::int32_t speed_cap);
// 1 when 235 was started; 255 when nothing fits and he is slower than 1025;
// else 0.
int pick_meet_motion_235(MatchPlayer* player, std::uint16_t direction, int mirror, std::int32_t speed_cap);
// 1 when started; 2 when the attempt failed on his stronger foot with the
// needed speed within reach; else 0.
int pick_meet_motion_by_ability(MatchPlayer* player, std::uint16_t direction, std::uint16_t facing,
                                std::int32_t speed_cap, std::uint32_t dist_sq);

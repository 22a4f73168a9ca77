// The small tests the action states ask about a player, his motion and the
// ball: is he busy or engaged, is he one of the pairs, does his motion let
// him break off, what are his abilities worth, and a few one-step actions
// (finish or chain a motion, enter the queued state, the walk and spot
// turns). Each is a pure function of the MatchPlayer, his MotionPlayer and
// the match records unless its comment says what it writes.
//
// Lists of action states and motion ids decide; they are written out in
// full in the definitions. "Gap" is angle_gap (0..128, 256 per turn).
#pragma once

#include <cstdint>

struct MatchPlayer;

int imax(int a, int b);
int imin(int a, int b);

// --- State and pair tests -------------------------------------------------
// True while he may not start a new action (motion lists, motion 239's
// window, then the action-state lists).
bool player_is_busy(const MatchPlayer* player);
// True when he may not be drawn into a contest or chase.
bool player_is_engaged(const MatchPlayer* player);
// False in action states 16, 17, 20, 24 and 69.
bool state_allows_chase(const MatchPlayer* player);
// True in action states 46, 50, 51, 70..74, 81 and 225.
bool player_in_scene_state(const MatchPlayer* player);
int count_side_players_in_state(int side, std::uint8_t state);
bool is_near_ball_player(const MatchPlayer* player);
bool is_active_or_near_ball_player(const MatchPlayer* player);
bool in_active_pair(const MatchPlayer* player);
bool second_covers_downed_first(const MatchPlayer* player);
// The opposing active player (or the second one when the first cannot act);
// nullptr when the play mode does not field him.
MatchPlayer* opposing_active_player(const MatchPlayer* player);
bool opposing_keeper_in_kick_state(const MatchPlayer* player);
bool own_keeper_in_kick_state(const MatchPlayer* player);
bool player_in_own_half(const MatchPlayer* player);
bool last_touch_not_own_side(const MatchPlayer* player);
bool touch_by_other_side(const MatchPlayer* player, int position);
bool player_has_ball_control(const MatchPlayer* player);
// Enters the queued return state; false when none is queued (255).
bool resume_return_state(MatchPlayer* player);
std::uint32_t command_bits_unless_blocked(const MatchPlayer* player, std::uint32_t mask);
// True when another player is the ball owner, a holder is set, or the ball
// is not in play.
bool ball_not_free_for(const MatchPlayer* player);
// True when he should stop going for the ball.
bool ball_chase_ends(const MatchPlayer* player);
// The hand-over test of the active pair: whether team-mate E should take
// the ball from the player. w: the opposing challenger O's frame at his
// meeting point; h: an x the caller compares the player's own with; O2: the
// player's (adjusted) squared distance to his meeting point; M and C: E's
// and O's to theirs; d and N: the player's and E's meeting frames.
bool active_switch_wanted(std::int32_t w, const MatchPlayer* player, const MatchPlayer* mate,
                          const MatchPlayer* opponent, float h, std::uint32_t o2, std::uint32_t m, std::uint32_t c,
                          std::int32_t d, std::int32_t n);

// Sets the calling state's gesture flag (1) when the held pad direction
// lies 0x2000 before its gesture angle (after it when mirrored); nothing in
// motions 85 and 86 or for a player of little skill.
void flag_turn_gesture(MatchPlayer* player);

// --- Motion tests ----------------------------------------------------------
bool player_at_top_speed(const MatchPlayer* player);
// False while he plays motion 54, 57, 88 or 566 more than 12 frames before
// its end.
bool motion_lock_over(const MatchPlayer* player);
// In open play with no keeper holding the ball: true in motions 0, 447, 897,
// 899 and 900, in motion 188 from frame 15, and in any other motion once its
// frame reaches twice its interrupt frame (never when it has none).
bool motion_interruptible(const MatchPlayer* player);
bool moving_sideways(const MatchPlayer* player);
bool running_forward(const MatchPlayer* player);
bool motion_in_turn_class(const MatchPlayer* player);
bool motion_in_run_set(const MatchPlayer* player);
bool motion_in_step_set(const MatchPlayer* player);
// The player's motion is one of the turns 38, 50, 51, 52, 64 and 68.
bool motion_id_in_turn_set(const MatchPlayer* player);
bool motion_is_not_106(const MatchPlayer* player);
// The direction he plays the ball in: a pose bone's for some motions, else
// his facing.
std::uint16_t player_play_facing(const MatchPlayer* player);

// --- Ball tests --------------------------------------------------------------
// |z| < the box's half width and |x| beyond its front line.
bool in_penalty_area_band(const MatchPlayer* player);
// False when the ball is below his scaled height 420 and its vertical speed
// is below 4512 in magnitude.
bool ball_high_or_fast_vertical(const MatchPlayer* player);
// Memoised for one player update in the frame memo (bit 0x10 computed,
// 0x20 the answer): a second call returns the first answer whatever its
// arguments.
bool ball_hard_to_meet(MatchPlayer* player, std::uint16_t angle, int frame);
// A random delay before he closes down the opposing active player.
std::int32_t approach_delay(const MatchPlayer* player);
// A pad in use holds command bit 8.
bool any_pad_holds_flag_8();

// --- Abilities and rolls -----------------------------------------------------
std::int32_t player_stamina_percent(const MatchPlayer* player);
bool squad_trait_b18(const MatchPlayer* player);
bool carrying_skill_check(const MatchPlayer* player);
bool fast_touch_fails(const MatchPlayer* player);

// --- Actions -----------------------------------------------------------------
// Ends or chains his motion; false while a motion plays on.
bool finish_motion_step(MatchPlayer* player);
// The nearest runner claims a ball ahead of him (action state 251).
bool claim_kick_as_nearest(MatchPlayer* player);
// Turns him on the spot toward the angle: 1 while turning (motions 897-899),
// 0 when no turn was needed.
int turn_on_spot(MatchPlayer* player, std::uint16_t angle, int stop_flag);
// The walking turn with motions 447 and 900.
void turn_in_place_walk(MatchPlayer* player, std::uint16_t angle);

// --- Ball points and meeting motions -------------------------------------------
// 2 when the keeper (the opposing one in his attacking half, else his own) is
// at the ball's point at frame i, 1 when an opponent of the pressing pair
// chosen for that point contests it within the squared radius, 0 when free.
int ball_point_contested(const MatchPlayer* player, int frame, std::uint32_t radius_sq);
// Whether motion m started at frame a with facing b and mirror c brings his
// contact point onto the ball's point at frame i in time (rate d).
bool motion_reaches_ball_point(MatchPlayer* player, std::uint16_t motion, int start_frame, std::uint16_t facing,
                               int mirror, int frame, float rate);
// Motion 773, 778 or 776: the one whose frame-0 contact height is nearest
// the ball's height at frame i (the first on a tie).
std::uint16_t height_pick_773(const MatchPlayer* player, int frame);
// True when h lies within 64 of the contact height computed last.
bool height_within_64(const MatchPlayer* player, int unused, float height);
// The id when it names a player of his side; else his pair partner's id
// (slot 1's id when he has none); 0 for 0.
std::uint8_t own_player_or_partner(const MatchPlayer* player, std::uint8_t id);

// --- Scene takeover ------------------------------------------------------------
// True when a scripted step of a match situation may take him over now; in
// some states it first sends him to easing off (action state 24).
bool player_free_for_scene(MatchPlayer* player);
// Free to support the play: always while his own side has the ball; else
// not when his side has no cover, the opponents have an open run, or he is
// one of the players around the ball (near-ball pair, active pair, the
// controlled player).
bool player_free_to_support(const MatchPlayer* player);
// The restart's focus player (the offender of a foul) is in the tackle
// frames of his motion that the foul scene may cut.
bool offender_tackle_in_window(const MatchPlayer* player);
// A keeper in action state 132 whose head is down (ball state 9 or 11).
bool keeper_down_in_state_132(MatchPlayer* player);

// --- Ball flight and run direction -----------------------------------------------
// True when the ball passes his upper body within the next 16 scaled frames.
bool ball_arrives_at_upper_body(const MatchPlayer* player);
// His side chases the game: behind late in a later period above the lowest
// levels, or any side past minute 30 at the top levels.
bool side_chasing_game(const MatchPlayer* player);
// A computer player near the goal he attacks has a first-time chance at
// goal with the loose ball coming to him; clears his claim byte when so.
bool ball_first_time_goal_chance(MatchPlayer* player);
// a, or a turned away from the ball's line when running along a would cut
// across the ball's path (his ball contact mode is then cleared).
std::uint16_t adjust_run_direction(MatchPlayer* player, std::uint16_t a);

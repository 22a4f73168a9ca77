// The set-piece kick: the taker at the ball (action state 48), his place
// at the start of the run-up, and the resumption of play once he has
// played the ball.
//
// The corner and goal-kick takers hand over to this state once they have
// chosen: sub-state 55 commits the choice (a person by the release of the
// class's button, the computer at once), 2 picks the run-up motion of the
// class, 16, 32 and 33 run it up to its contact frame, where the ball is
// struck (a ball into the box lofted onto the receiver, a short kick along
// the ground to him) and play resumes. The run-up is capped: a motion that
// has not reached its contact frame within kRunUpCapFrames (or a missing
// motion) strikes at once.
//
// At a free kick the taker waits in sub-state 1 for the choice: a person's
// presses, the computer's after 1.5 seconds (a shot, a ball into the box or
// a short pass); a shot runs up in sub-state 7, whose run hands over to the
// contact (sub-state 8), a run without a strike of its own through a
// striking motion found to meet the ball (started anyway at the run-up's
// cap): at the contact frame the ball is struck toward the
// target on the goal line with the prepared power when the foot meets it,
// and stays where it lies when it does not; play resumes either way and the
// taker plays his motion out. The driven style (2) runs its long approach
// (sub-state 6) when the pack carries it, and the strike motion takes over
// near its end (sub-states 8, 17, 32), run onto the ball. The second player of the two-man routine waits beside the ball in
// sub-state 54; at the commit he runs past the ball or over it (62, then
// 56 and 57 aside), the taker waiting for the run over it in 59.
//
// Taker fields (ActionParams words): 0 the kick style, 3 the kick class
// (1 short kick, 2 and 3 ball to a receiver, 4 shot), 4 the kick direction;
// the chosen receiver; kick_aim_angle the prepared aim.
#pragma once

#include <cstdint>

#include "match/setpieces/restarts.h"

struct MatchPlayer;

// Kick classes (ActionParams word 3).
constexpr std::int32_t kKickClassShort = 1;
constexpr std::int32_t kKickClassIntoBox = 3;
constexpr std::int32_t kKickClassShot = 4;

// Sub-states of the set-piece kick state.
constexpr std::uint16_t kSetPieceSubChoice = 1;
constexpr std::uint16_t kSetPieceSubShotRunUp = 7;
constexpr std::uint16_t kSetPieceSubSecondWaits = 54;
constexpr std::uint16_t kSetPieceSubRunUpStart = 2;
constexpr std::uint16_t kSetPieceSubPassRunUp = 16;
constexpr std::uint16_t kSetPieceSubShortRunUp = 32;
constexpr std::uint16_t kSetPieceSubShortKick = 33;
constexpr std::uint16_t kSetPieceSubCommit = 55;
constexpr std::uint16_t kSetPieceSubAside = 57;
// The two-man routine's run: the second player stopping after his run over
// the ball, the taker waiting for that run, the second player's run.
constexpr std::uint16_t kSetPieceSubSecondStands = 56;
constexpr std::uint16_t kSetPieceSubTakerWaits = 59;
constexpr std::uint16_t kSetPieceSubSecondRuns = 62;
// The tap to the second player: his tap and his wait after it, the taker
// running onto the tapped ball and his play after it.
constexpr std::uint16_t kSetPieceSubSecondTap = 61;
constexpr std::uint16_t kSetPieceSubSecondAfterTap = 60;
constexpr std::uint16_t kSetPieceSubOntoTap = 63;
constexpr std::uint16_t kSetPieceSubAfterTap = 58;
// The driven approach (style 2) and the contacts of its strike motions.
constexpr std::uint16_t kSetPieceSubDriven = 6;
constexpr std::uint16_t kSetPieceSubShotContact = 8;
constexpr std::uint16_t kSetPieceSubPassContact = 17;
// Kick kinds (the taker's kick kind byte) of the short kicks.
constexpr std::uint8_t kShortKickNoReceiver = 8, kShortKickDrillPass = 9;

void set_piece_kick_state(MatchPlayer* player);

// True when the newest touch is nobody's or the other side's; a team-mate's
// touch counts in play only (the second player of the routine excepted).
bool set_piece_kick_interrupted();

// The taker's choice: 0 short kick, 1 short kick of kind 1, 2 shot, 3 ball
// to a receiver, 5 tap to the second player, 255 none (new-press bits).
int read_set_piece_choice(const MatchPlayer* player);
// The computer taker's choice, written as new-press bits.
void cpu_set_piece_choice(MatchPlayer* player);
// The computer's shot target on the goal line (aim word, computer aim, the
// ball's direction) and the shot's power.
void cpu_shot_target(MatchPlayer* player);
void set_shot_power(MatchPlayer* player);
// A person's shot aim at a free kick: a press of 0x200000 (right) or 0x100000
// (left) turns it by 64 and keeps turning while held, never more than 6144
// from the kick direction.
void steer_kick_aim(MatchPlayer* player);
// A person's aim carried to the attacked goal line: the target point there
// and the computer aim toward it.
void aim_point_on_goal_line(MatchPlayer* player);
// The held power buttons at the strike: 0x400000 raises the shot's power by
// 5 % and curls it, 0x800000 lowers it; never above 304 (316 for style 2).
void adjust_shot_power(MatchPlayer* player);
// A person's taker in the attacking half who holds the modifier alone for a
// third of a second: true once, when the hold is complete.
bool routine_toggle_held(const MatchPlayer* player);
// A person taking a free kick in the attacking half gets the aim help.
bool aim_help_allowed(const MatchPlayer* player);
// The short kick's aim (short-kick aim angle): the aim; a person's stick,
// or his pad direction turned from his side's attacking direction by at
// most 12743, when he pushes within a quarter turn of it.
void set_short_kick_aim(MatchPlayer* player, int use_stick);
// The receiver of a short kick (his chosen receiver): the second focus
// player at a corner and a goal kick; elsewhere the computer keeps a ready
// chosen receiver or looks along the short-kick aim, a person's goes along
// his aim. With nobody the kick (kind 8) goes along the aim 4096 units,
// with somebody the aim turns to him.
void choose_short_kick_receiver(MatchPlayer* player);
// A person holding the modifier as he commits in the two-man routine gives
// the kick to the second player: his class, aim and gauge, the ball and the
// focus go over, and the taker steps aside (sub-state 57).
void hand_kick_to_second_player(MatchPlayer* second);
// The taker's run onto the ball, by the kind of his run-up motion: the
// runs that carry him only play on, the short and plain runs turn toward
// the ball (to the foot's side) as they go, any other motion runs at the
// ball's point eight frames ahead.
void approach_ball_for_kick(MatchPlayer* player);
// The driven approach of style 2: the long run of kind 21 from its first
// frame, the run and the kick along the facing, the mirror by the foot;
// sub-state 6.
void start_driven_approach(MatchPlayer* player);
// The players in and around the box run in as the kick comes (action state
// 21), and those whose marked man runs in follow him.
void release_players_at_kick(MatchPlayer* taker);

// place_taker_at_ball (declared in restarts.h) puts the taker behind the
// ball at the start of his run-up (by his kick style and the situation), his
// first motion chosen, the touch history his, his side in possession.

// The taker's start for his run-up: the run-up motion of his style played
// from the ball until its contact frame (at most 255 frames), the start put
// back so that the motion's contact point meets the ball; his facing is
// kept. Without the motion in the loaded pack he keeps his place.
void simulate_run_up(MatchPlayer* taker);

// Which zone of the taker's restart a point lies in, for that player: 3 in
// the corridor 768 either side of the line from the taker to the ball, 1
// near the ball (768 for a pad-driven team-mate of the taker, 2560 for
// everybody else), 2 within 768 of the taker, else 0.
int restart_zone_of_point(const MatchPlayer* player, float x, float z);

// The speed that makes a ball launched from (x, z) along the direction with
// the loft land `distance` units away (the ball's own flight simulated).
std::int32_t lofted_kick_speed(float x, float z, std::uint16_t direction, std::int32_t loft, float distance);

// The receiver of a ball into the box: the side's player the pressing
// choice sends to a point on the box's far line.
std::uint8_t choose_box_receiver(const MatchPlayer* taker);

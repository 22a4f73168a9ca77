// Match observer: plays a computer-against-computer match headless from a
// seed, from the match start to the final whistle, as fast as the machine
// runs, and counts what happened. The tool kvmatch prints its table; tests
// read the report directly.
//
// How it counts (per team: team 0 is ids 1..11, team 1 ids 12..22, whatever
// half of the pitch they play in):
// - goals, shots, fouls, offsides and cards come from the match's own
//   per-team statistics records;
// - a pass is tried when a player's touch is followed by another player's
//   touch after the ball has travelled at least kPassTravel units, and
//   completed when that player is a team-mate (a shot is not a pass);
// - a computer pass is a touch in a kicking state aimed at a team-mate
//   (the kicker's receiver set), whatever it travels; it is
//   first touched by a team-mate when the next toucher is one;
// - a save is a keeper's touch that follows an opponent's shot;
// - a clearance is a man's spell in the clearance states (10, 65, 37, 40)
//   in which he touches the ball afresh or strikes it again in open play,
//   once a spell, unless the ball left him deflected (ClearanceCount, which
//   the clearance watch keeps too); a touch's kind (an aimed pass, a
//   clearance, a deflection) is touch_kind's, for every count and watch;
// - a restart is counted on entry into its situation (kick-off, free kick,
//   throw-in, corner, goal kick, penalty, dropped ball, the free kick after
//   offside);
// - possession is the team of the latest toucher, counted each frame of
//   open play;
// - an air play is a figure's entry into an air state (36 to 40, 33, 34);
//   an aerial duel begins in a frame in which a player of each team is
//   going up for the ball (36, 37) after a frame in which they were not,
//   and is won by the team whose jumping player touches the ball first
//   while it lasts; it is headed when the first touch after it began is
//   made by one of the two men who went up (the first of each team in 36
//   or 37 that frame) while still in 36 or 37, even after the other man
//   has dropped out for a volley;
// - the side without the ball (its team read from the figures' records,
//   since the teams change their blocks of ids at half-time), in open play
//   frames with one side out of possession and no keeper holding the ball:
//   frames with exactly one chaser (an outfield player in job 37; the
//   keeper's step gives the keeper that job), and of those the frames with
//   a cover (job 41) nearer his own goal than the chaser; the frames with
//   none and with two or more, and the frames in which a chaser is neither
//   the side's active player nor of its near-ball pair (he leaves the job
//   at his next think turn); the sum over frames of its men on a marking
//   job (39);
// - the side with the ball, in the same frames: of the frames in which one
//   of its outfield players holds the ball, those with a team-mate within
//   15 m of him; a spell of possession (the same side on the ball without a
//   break) that spends more than 8 s with the ball in the opponents' half,
//   and of those the spells in which a team-mate ran beyond the carrier
//   (up-field of him and moving toward the goal he attacks); each forward
//   pass received by a team-mate, and of those the passes played to a man
//   offside: the last touch before the receiver's was a team-mate's kick,
//   and as it struck the ball he stood in the opponents' half up-field of
//   both the ball and the opponents' second-last player (OffsidePassJudge);
// - at each cross (the ball's entry into the pass-into-the-box state) every
//   attacker in the area he attacks, and of them those with a defender
//   within 2.5 m of him and nearer the defender's own goal;
// - at each free kick, as of its last frame before the kick, the defending
//   side's outfield men outside the wall (not of the wall list) standing
//   nearer the ball than the 2856 units its places keep them off, and the
//   nearest of them;
// - a restart job (1 to 6) still held in open play more than 1 s after the
//   restart was taken, by a figure on the pitch, counts its frames, and the
//   latest frame of open play at which one was still held;
// - a stall is a figure in the same action state and the same place for
//   more than 10 s of open play while the ball moves (every spell over 7 s
//   is listed with his sub-state, job and motion); a situation stall is
//   one step of a situation other than open play held for more than 30 s;
// - a loose-ball stand is a figure standing (slower than 1024) within 2 m
//   of a loose ball (nobody on it, no keeper holding it) in open play,
//   frame after frame, while the ball stays loose and he stays that near
//   and that slow; the same counted whatever his speed (running alongside
//   a rolling ball included) is a loose-ball stay.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "match/core/match_frame.h"
#include "match/core/rule_event.h"

struct MatchPlayer;

namespace kvtest {

// The main formation rows of the game's team data a side may play; the
// choice that plays the strategy team's own row.
inline constexpr int kFormationRowChoices = 3;
inline constexpr int kTeamsOwnFormationRow = -1;

struct ObserverOptions {
  std::uint32_t seed = 1;
  // 60 or 50 frames per second.
  int rate = 60;
  // Whole-match length in minutes of real play time: 5 is the shortest
  // match (two halves of 2.5 minutes), then steps of 5.
  int minutes = 10;
  // Squad abilities of the two teams (1..99).
  std::uint32_t team_ability[2] = {70, 70};
  // The teams (base ids of the generated data) whose strategy rows the two
  // sides play by: their play percentages and key players' kinds and
  // chances; -1 leaves a side without them (every setting 0).
  int strategy_team[2] = {70, 71};
  // The formation each side lays out: kTeamsOwnFormationRow the main
  // formation row the generated team data gives the side's strategy team, as
  // the game's side set-up lays it out for that team (the default row for a
  // side without one); 0 the observer's own four-four-two; 1..3 a main
  // formation row of the game's team data (the default row, team 220's,
  // team 219's: three of the six shapes our generated teams play).
  int formation_row[2] = {kTeamsOwnFormationRow, kTeamsOwnFormationRow};
  // The match's injuries option (0 off).
  int injuries = 0;
  // 1: the injury watch presses the skip button through every scene of a
  // stoppage (foul, injury, player down, return, substitution).
  int skip_scenes = 0;
  // A line-up rating (1..99) for every player the match rates 0 (the
  // observed squads carry no position data, so the line-up rates them all
  // 0 and no rating roll of the tactics succeeds); 0 leaves the ratings.
  int lineup_rating = 0;
  // 1: every squad player can play the position of his line-up place (the
  // keeper's, or the class of his formation role), and his line-up rating
  // follows from it as in the game's generated squads; 0 keeps the plain
  // squads, who carry no position data.
  int positions = 0;
  // 1: every squad player has the height and weight the generated league
  // gives a player (by side and squad slot), as the game's generated squads
  // carry them, and his body is built to them; 0 keeps the plain squads,
  // every man 178 cm tall and of no weight (the lightest build).
  int builds = 1;
  // 1: every squad player has the style word (trick chance, pair bits,
  // grade T, fitness) and the age the generated league gives a player of
  // his line-up place's role and his squad's ability, as the game's
  // generated squads carry them; 0 keeps the plain squads, all 0 there
  // (never a trick, the worst crosser off his strong side, aged 15).
  int styles = 0;
  // 1: the match clock counts the rate's own frames per second, as the
  // game's match preparation sets it, so a 50 Hz match lasts as long as a
  // 60 Hz one; 0 leaves the clock as the harness set-up finds it (60 frames
  // a second at both rates, so a 50 Hz match plays a fifth longer).
  int game_clock = 0;
  // A stored team set-up (a team record, as the memory slots keep it) a
  // side plays with, applied as the game applies a stored set-up with its
  // formation places; empty for the observer's own four-four-two.
  std::vector<std::uint8_t> setup_record[2];
  // 1: the report lists every recorded foul (FoulRow).
  int foul_list = 0;
  // The match's computer-skill setting (0..5), as the front end's skill row
  // gives it; 2 is the game's default.
  int computer_skill = 2;
  // 1: for every throw-in the ball player carried out himself, the report
  // keeps his last frames on the ball (carry_trace) beside the ball's; 2
  // also every frame of a ball player within 1,441 of a touch line.
  int carry_trace = 0;
  // 1: for every throw-in whose last touch was a controlling one (a first
  // touch, a meeting touch, a receiver's touch), the report keeps that touch
  // (control_trace): the man before and after it, the ball before and after,
  // its distance from the touch line, and the toucher's last frames.
  int control_trace = 0;
};

// The match kvmatch plays when no option says otherwise: the match clock
// counts the rate's own frames, as in the game, and the squads carry their
// line-up positions and their styles and ages, as the game's do. kvmatch starts from these and the
// tests' short match below too, so a seed a test finds is kvmatch's match.
inline ObserverOptions kvmatch_defaults() {
  ObserverOptions o;
  o.game_clock = 1;
  o.positions = 1;
  o.styles = 1;
  return o;
}

// A short match as kvmatch plays it.
inline ObserverOptions kvmatch_options(std::uint32_t seed, int rate, int minutes = 5) {
  ObserverOptions o = kvmatch_defaults();
  o.seed = seed;
  o.rate = rate;
  o.minutes = minutes;
  return o;
}

// The "| out (x,z)" field of a watch's line: where its ball crossed a line.
// False when the line has none.
inline bool read_out_point(const std::string& line, float& x, float& z) {
  const std::size_t at = line.find("| out (");
  return at != std::string::npos && std::sscanf(line.c_str() + at, "| out (%f,%f)", &x, &z) == 2;
}

// Where a side's figures stood when the first kick-off's taker was named:
// per line-up position, the formation set's depth and width, the place the
// formation gives (formation_place) and the figure's place.
struct KickOffPlace {
  int depth = 0, width = 0;
  float formation_x = 0.0f, formation_z = 0.0f;
  float x = 0.0f, z = 0.0f;
};

struct TeamCounts {
  int goals = 0;
  // Of the goals, those the other team put into its own net.
  int own_goals = 0;
  int shots = 0;
  int shots_on_target = 0;
  int saves = 0;
  int passes_tried = 0;
  int passes_completed = 0;
  int computer_passes = 0;
  int computer_passes_to_mate = 0;
  int fouls = 0;
  int yellow_cards = 0;
  int red_cards = 0;
  int offsides = 0;
  // Substitutions made (players sent on).
  int substitutions = 0;
  std::uint64_t possession_frames = 0;
};

// A kick under way at a team-mate chosen as his receiver.
bool is_aimed_pass(const MatchPlayer& player);

// What a touch did with the ball, by one rule for the observer and every
// watch, so that their counts agree:
//   kAimedPass   a kick at a team-mate chosen as his receiver (is_aimed_pass);
//   kClearance   a touch in a clearance state (is_clearance_state);
//   kDeflection  a touch in a clearance state after which the ball left him
//                deflected: it ran into him before his kick met it, and is
//                no clearance of his;
//   kOtherTouch  any other touch.
enum class TouchKind : std::uint8_t { kAimedPass, kClearance, kDeflection, kOtherTouch };
// The clearance states: the first-time kick or clearance (10) and its form
// for a man taking the ball over (65), the jumping clearance (37) and the
// volleyed clearance (40).
bool is_clearance_state(std::uint8_t state);
// The kind of a touch made in the given state; aimed_pass when it is a kick
// at a chosen team-mate, deflected when the ball left him deflected.
TouchKind touch_kind(std::uint8_t state, bool aimed_pass, bool deflected);
// A touch by a jumping player (36, 37) of a ball high in a goal mouth, with
// the ball at (x, y, z) after it:
//   kNone        another state, or the ball elsewhere;
//   kPlayed      his jump played the ball, which is the keeper's there;
//   kRanIntoHim  the ball left him deflected: it ran into him in the air and
//                no play of his jump sent it on.
enum class GoalMouthJumpTouch : std::uint8_t { kNone, kPlayed, kRanIntoHim };
GoalMouthJumpTouch goal_mouth_jump_touch(std::uint8_t state, bool deflected, float x, float y, float z);

// The action states of players 1 to 22 this frame (index 0 unused), as the
// per-frame counts below take them.
void read_action_states(std::uint8_t (&states)[23]);

// The clearances, one frame at a time: a man's spell in the clearance states
// (from his entry into one of them until he leaves them all, a jumping
// clearance that goes on into a volleyed one the same spell) makes at most
// one clearance, at the first frame of open play in it at which he is the
// newest toucher and touches the ball afresh or strikes it again (the ball's
// pace rising or its line turning under him, ball_struck_since); a touch
// after which the ball left him deflected is counted as a deflection
// instead. frame() takes the action states of players 1 to 22 and returns
// the kind of the touch it counted (kOtherTouch when none).
struct ClearanceCount {
  int clearances = 0;
  int deflections = 0;
  TouchKind frame(const std::uint8_t (&states)[23], std::uint8_t toucher, bool fresh_touch, bool struck,
                  bool deflected, bool open_play);

 private:
  bool in_spell_[23] = {};
  bool spell_counted_[23] = {};
};
// A kick by the player who touched the ball last makes no new entry in the
// touch history: his strike shows as the ball's pace rising by more than
// kStrikeRise, or its line turning by more than kStrikeTurn at a pace above
// kStrikeSpeed, from one frame to the next.
inline constexpr std::int32_t kStrikeRise = 1000;
inline constexpr std::uint32_t kStrikeTurn = 8;
inline constexpr std::int32_t kStrikeSpeed = 3000;
bool ball_struck_since(std::int32_t speed_before, std::uint16_t direction_before);
// A keeper in one of his own states (129, the ball held in his hands, to
// 159): he plays the ball through those states, not through a computer task.
bool keeper_with_ball_in_hands(const MatchPlayer& player);

// The kind of the last touch before the ball went out of play.
enum RestartTouch : int {
  kOutByPass,        // a kick at a team-mate (an aimed pass or cross)
  kOutByShot,        // a shot at goal
  kOutByClearance,   // a first-time kick or clearance, a volleyed or headed clearance
  kOutByKick,        // another kick (a kick run, a gauge kick, a first-time play)
  kOutByChallenge,   // a challenge or a close-down
  kOutByKeeper,      // the keeper in one of his own states
  kOutByControl,     // a first touch, a meeting touch, a carry or a dribble
  kOutByHeader,      // a jump, a volley or another play in the air
  kOutByOther,       // anything else: a deflection off a body, a restart kick
  kOutByCarry,       // carried over the line: the last toucher still owns the ball
  kRestartTouchKinds
};
const char* restart_touch_name(int kind);

// The fouls the referee recorded, by the weight each carried to the card
// decision (bands 1-9, 10-19, 20-29, 30-40 and above 40, the least weight a
// first yellow needs from a neutral referee), with the heaviest, the
// warnings and cards the decision gave and those recorded in the
// offender's own penalty area. The weight is read as the points the foul
// added to the offender's total, so a foul the decision holds below a card
// line counts for less than it weighed. A foul recorded and ended within
// one frame is not seen.
// With the foul list asked for, one row per recorded foul, seen at the end
// of the frame the referee recorded it in: the offender's action state and
// motion, how the contact judgement tests that challenge (ChallengeTest)
// and where the contact was (ContactMeasures), which raise the weight.
struct FoulRow {
  std::uint64_t frame = 0;
  int weight = 0;
  std::uint8_t card_level = 0;
  std::uint8_t offender = 0, offender_state = 0;
  std::uint16_t offender_sub_state = 0, offender_motion = 0;
  int offender_motion_frame = 0;
  std::uint8_t victim = 0, victim_state = 0;
  std::uint16_t victim_motion = 0;
  std::uint8_t test = 0;
  int sector = 0;
  bool last_man = false, forward = false, deep = false;
};

struct FoulWeights {
  std::vector<FoulRow> rows;
  int recorded = 0;
  int bands[5] = {};
  int heaviest = 0;
  int warnings = 0;
  int cards = 0;
  int in_own_box = 0;
};

struct MatchReport {
  TeamCounts teams[2];
  FoulWeights foul_weights;
  // Entries into each situation, indexed by its code.
  int restarts[kSituationCount] = {};
  // Restarts that play ran again from while nobody had stood in the
  // restart's own taker state, by situation.
  int restarts_outside_own_state[kSituationCount] = {};
  // Throw-ins (row 0), corners (1) and goal kicks (2) by the kind of the
  // last touch before the ball went out (RestartTouch), and by the action
  // state the last toucher was in at that touch (the latest frame the ball
  // was at his feet).
  int out_by_touch[3][kRestartTouchKinds] = {};
  int out_by_state[3][256] = {};
  // Throw-ins the ball player carried over the touch line himself, and of
  // them those while he was on the carry task's planned dribble run.
  int throw_ins_carried = 0;
  int throw_ins_carried_on_run = 0;
  // Of the carried-out throw-ins, those whose carrier last touched the ball
  // more than a second before it went out.
  int throw_ins_carried_untouched = 0;
  // Of the carried-out throw-ins, those carried out within 10 s of the
  // throw-in before them being taken.
  int throw_ins_carried_after_throw_in = 0;
  // Of the carried-out throw-ins, those whose carrier set off with the ball
  // from a stand (state 0 into the long push of the run) in the last 90
  // frames before it went out, the frames the carry trace lists.
  int throw_ins_carried_from_stand = 0;
  // With the carry trace on: per carried-out throw-in, the carrier's last
  // frames on the ball, one line a frame.
  std::string carry_trace;
  // With the control trace on: per throw-in off a controlling touch, one
  // block (see ObserverOptions::control_trace).
  std::string control_trace;
  std::uint64_t frames = 0;
  bool ended = false;
  // Figure stalls: the longest in frames, how many went over 10 s.
  std::uint32_t longest_stall_frames = 0;
  int stalls_over_10s = 0;
  std::uint8_t longest_stall_player = 0;
  std::uint8_t longest_stall_state = 0;
  // The frame of play on which the longest stall was last seen.
  std::uint64_t longest_stall_frame = 0;
  // Every stall spell that lasted more than 7 s, with what the figure was
  // doing in its latest frame (sub-state, positioning job, motion), the
  // frame of play it was last seen on and its length in frames.
  struct StallSpell {
    std::uint8_t player = 0;
    std::uint8_t state = 0;
    std::uint16_t sub_state = 0;
    std::uint8_t job = 0;
    std::uint16_t motion = 0;
    std::uint64_t last_frame = 0;
    std::uint32_t frames = 0;
  };
  std::vector<StallSpell> long_stalls;
  // Situation-step stalls: the longest in frames and the count over 30 s.
  std::uint32_t longest_step_frames = 0;
  int steps_over_30s = 0;
  // Loose-ball stands and stays: the longest in frames, how many went over
  // 3 s, and who was in which state at the longest.
  struct LooseBallWatch {
    std::uint32_t longest_frames = 0;
    int over_3s = 0;
    std::uint8_t player = 0;
    std::uint8_t state = 0;
  };
  LooseBallWatch loose_stand, loose_stay;
  int rate = 60;
  // Entries into the air states: going up for a high ball (36, 37), the
  // volleys (38 to 40) and the other strikes in the air (the diving header
  // 33, the air shot 34).
  int jumps_for_ball = 0;
  int volleys = 0;
  int other_air_plays = 0;
  // Entries into the states of a first touch on an arriving ball: the
  // first-time kick (10), the volleys and the header (30 to 33, 41, 66) and
  // the running play (68).
  int first_time_kicks = 0;
  int first_touch_strikes = 0;
  int running_plays = 0;
  // The clearances (ClearanceCount: one a spell in the clearance states,
  // a ball that ran into the man no clearance); those made in the player's
  // own box and the slowest ball they left with (0 when none).
  int clearances = 0;
  int clearances_in_box = 0;
  std::int32_t slowest_box_clearance = 0;
  // Aerial duels (a player of each team in 36 or 37 at once) and those in
  // which one of the jumping players played the ball.
  int aerial_duels = 0;
  int aerial_duels_played = 0;
  int aerial_duels_headed = 0;
  // Touches by a jumping player (36, 37) of a ball high in a goal mouth
  // (under the bar between the posts), which is the keeper's: those his
  // jump played, and those in which the ball ran into him
  // (goal_mouth_jump_touch).
  int jump_plays_in_goal_mouth = 0;
  int jump_deflections_in_goal_mouth = 0;
  // Each of those touches, both kinds: the frame (as the traces count), the player, his state and sub-state,
  // the state he entered the jump from, the ball's state and place.
  struct GoalMouthJumpPlay {
    std::uint32_t frame = 0;
    std::uint8_t id = 0;
    std::uint8_t state = 0;
    std::uint8_t sub_state = 0;
    std::uint8_t entered_from = 0;
    std::uint16_t ball_state = 0;
    float ball_x = 0.0f, ball_y = 0.0f, ball_z = 0.0f;
  };
  std::vector<GoalMouthJumpPlay> goal_mouth_jump_plays;
  // The side without the ball (see the essay at the top).
  std::uint64_t defending_frames = 0;
  std::uint64_t one_chaser_frames = 0;
  // The frames with no chaser, and with two or more.
  std::uint64_t no_chaser_frames = 0;
  std::uint64_t two_chaser_frames = 0;
  // Frames in which a chaser is neither his side's active player nor one of
  // its near-ball pair (the job ends at his next think turn), and the
  // longest such spell.
  std::uint64_t stale_chaser_frames = 0;
  std::uint32_t longest_stale_chaser_frames = 0;
  std::uint64_t chaser_with_cover_frames = 0;
  // Of the one-chaser frames, those with the side's second player (the
  // active pair's second) nearer his own goal than the chaser.
  std::uint64_t chaser_with_second_behind_frames = 0;
  std::uint64_t marker_frames = 0;
  // Spells of possession (a team's spell lasts until the other team holds
  // the ball, loose moments included), those in which the ball reached the
  // attacked third and the attacked box, and those with a shot.
  int possession_spells = 0;
  int spells_into_third = 0;
  int spells_into_box = 0;
  int spells_with_shot = 0;
  // Where the winning team took the ball at each change of possession in
  // play (its own third, the middle, the attacked third).
  int won_by_third[3] = {};
  // Runs to meet the ball that turned into the going-for-the-ball run: with
  // the ball held by an opponent, loose, held by a mate; and whose touch came
  // next within 3 s (his own, a mate's, an opponent's, none).
  int meet_runs_to_chase[3] = {};
  int meet_run_chase_next[4] = {};
  // Frames of men in the run to meet the ball by who holds it (an opponent,
  // nobody, a mate).
  std::uint64_t meet_run_frames[3] = {};
  int crosses = 0;
  // The crosses by the crossing team, then by flank (0: the ball at z < 0).
  int crosses_by_flank[2][2] = {};
  int box_attackers_at_crosses = 0;
  int box_attackers_marked = 0;
  std::uint64_t restart_job_frames = 0;
  // The most frames of open play after which a restart job was still held.
  std::uint32_t longest_restart_job_frames = 0;
  // Free kicks watched to their kick, those with a defender outside the wall
  // nearer the ball than its keep-off distance, how many such men in all,
  // and the nearest any of them stood (0 when none was watched).
  int free_kicks_watched = 0;
  int free_kicks_crowded = 0;
  int free_kick_crowders = 0;
  float nearest_free_kick_defender = 0.0f;
  // The side with the ball (see the essay at the top).
  std::uint64_t carrier_frames = 0;
  std::uint64_t carrier_mate_near_frames = 0;
  int long_spells = 0;
  int long_spells_with_runner = 0;
  int forward_passes = 0;
  int forward_passes_offside = 0;
  // Per job: the carrier's outfield team-mates holding it, summed over the
  // carrier frames; the nearest mate's job in the frames no mate is within
  // 15 m; the receiver's job as the pass left, at each forward pass to a
  // man offside. And the long spells with no runner whose carrier was, in
  // every frame with the ball in their half, his side's most advanced
  // outfield man.
  std::uint64_t mate_job_frames[64] = {};
  std::uint64_t alone_nearest_job_frames[64] = {};
  int offside_pass_jobs[64] = {};
  int runnerless_spells_carrier_in_front = 0;
  // Each long spell that ended without a runner: its first and last frame
  // (with the seconds it spent with the ball in their half and, of them,
  // the seconds the carrier had onside room for a mate beyond him)
  // and, as of the frame it became long, the carrier and every outfield
  // mate (id, job, phase, metres beyond the carrier, x speed toward the goal,
  // his target's metres beyond the carrier), x counted toward the goal
  // attacked.
  std::string runnerless_spell_notes;
  // In the frames no mate is within 15 m, the nearest mate: his pressure
  // mode, and summed his speed, his run-speed cap, his distance to his
  // target and his target's distance to the carrier (in units), with the
  // frames his target lay within 15 m of the carrier.
  std::uint64_t alone_mode_frames[8] = {};
  double alone_speed_sum = 0.0, alone_cap_sum = 0.0, alone_to_target_sum = 0.0, alone_target_gap_sum = 0.0;
  std::uint64_t alone_target_near_frames = 0;
  // And how he went in those frames: in the move to his target by gait
  // (0 walk or shuffle, 1 trot, 2 run, 3 sprint, 4 stopping or standing,
  // 5 any other sub-state), or 6 in another action state; the trot frames
  // over 2048 from his target, by his trot level (pressure_level as the
  // trot asks it, 0..4) with the frames his move angle lay within 16 of
  // the ball he watches.
  // And where his target came from while he held the support job (8): his
  // formation base point (his cells slid by the side's anchor), his
  // formation target (the base shifted by the attack level, shaped by his
  // role and zone, the tactics and the onside margin) and the target the
  // job gives him (kept onside of the line ahead and spaced from his
  // nearest mate): each one's distance to the carrier summed, and the
  // frames it lay within 15 m of him.
  // The carrier's frames and those with no mate within 15 m, by where he
  // is: his own third, the middle, the third he attacks (x toward the goal
  // attacked), each in the middle or on a wing (|z| over 5160).
  std::uint64_t carrier_place_frames[3][2] = {};
  std::uint64_t alone_place_frames[3][2] = {};
  // And, in those frames, the nearest mate's kind of role by the
  // carrier's place: 0 a back (roles up to 7), 1 a full-back (8, 9), 2 a
  // holding midfielder (10-14), 3 a wide midfielder (15, 16, 22, 23), 4 a
  // centre midfielder (17-21), 5 an attacking midfielder (24-28), 6 a
  // forward (29 and up).
  std::uint64_t alone_place_role_frames[3][2][7] = {};
  // The carrier's frames in the middle third on a wing, all and alone, by
  // the zone code of play as the side without the ball sees it (0..5), and
  // those with a mate in the ball-shadow job (19) near the ball.
  std::uint64_t midwing_zone_frames[2][6] = {};
  // The carrier's frames, all and alone, by his side's attack level (0..4).
  std::uint64_t carrier_level_frames[2][5] = {};
  // The carrier's frames, all and alone, by his own kind of role (the
  // kinds above), by the time his side has held the ball in this spell
  // (under 2 s, 2-5 s, 5-10 s, longer) and by how the spell began (0 play
  // went on: a ball won or picked up; 1 from a restart; 2 from the keeper's
  // hands).
  std::uint64_t carrier_role_frames[2][7] = {};
  // In the frames with no mate within 15 m, by the carrier's place: the
  // nearest mate's job, and the sums of his distance and his target's from
  // the carrier.
  std::uint64_t alone_place_job_frames[3][2][64] = {};
  double alone_place_gap_sum[3][2][2] = {};
  std::uint64_t carrier_spell_age_frames[2][4] = {};
  std::uint64_t carrier_spell_start_frames[2][3] = {};
  std::uint64_t midwing_shadow_frames[2] = {};
  std::uint64_t alone_support_frames = 0;
  double alone_support_gap_sum[3] = {};
  std::uint64_t alone_support_near_frames[3] = {};
  std::uint64_t alone_gait_frames[7] = {};
  std::uint64_t alone_far_trot_level_frames[5] = {};
  std::uint64_t alone_far_trot_facing_ball_frames = 0;
  // Passes at which the offside watch marked a team-mate beyond the line
  // (whether or not he then played the ball).
  int offside_marks = 0;
  // Player ids above 22 the match code asked for (a logic fault).
  int faulty_ids = 0;
  std::uint64_t end_hash = 0;
  bool kick_off_seen = false;
  // The kick-off's taker and the team-mate beside him (player ids).
  std::uint8_t kick_off_taker = 255, kick_off_second = 255;
  KickOffPlace kick_off[2][11];
};

inline constexpr float kPassTravel = 1000.0f;

// Entries into the restart situations. The action replay (situation 11)
// runs in the middle of a restart (an offside's pause) and hands back to it:
// that return is the same restart, not a new one.
// A restart is entered once: one interrupted by a replay or a stoppage
// scene (a substitution, an injury) comes back to the same situation before
// open play runs again, and that is still the one restart.
struct RestartEntries {
  std::uint8_t last = 255;          // the situation as of the last frame (255 none)
  std::uint8_t last_restart = 255;  // the restart last counted
  bool open_play_since = true;      // open play has run since it
  // Takes this frame's situation (255 outside play); true when it enters a
  // restart.
  bool enter(std::uint8_t situation);
};

// Sets the match world up for a computer-against-computer match with the
// options' seed, rate, length and squads, in its start phase, with the
// game's own outputs installed (the same match in kvmatch and in a test).
void setup_observed_match(const ObserverOptions& options);
// The same for a match of the observer's own squads with only its seed,
// rate and length given; returns the options it was set up with.
ObserverOptions setup_observed_match(std::uint32_t seed, int rate, int minutes = ObserverOptions{}.minutes);

// The forward passes, one frame at a time: a pass is the ball leaving an
// outfield holder of the side with the ball in open play and reaching a
// team-mate further forward, who then owns it, with play never stopped in
// between. A stoppage ends the hold, so the first man to own the ball after
// a restart (the taker, or whoever the restart reaches) was passed nothing.
struct ForwardPassCount {
  struct Frame {
    bool open_play = true;
    // The newest toucher when he now owns the ball, else 0.
    std::uint8_t receiver = 0;
    int receiver_team = 0;
    float receiver_x = 0.0f;
    bool receiver_on_pitch = true;
    // The outfield holder of the side with the ball in open play, else 0;
    // his attack direction (+1 toward +x, -1 toward -x).
    std::uint8_t holder = 0;
    int holder_team = 0;
    float holder_sign = 1.0f;
    float holder_x = 0.0f;
  };
  int passes = 0;
  // True when this frame's reception completes a forward pass.
  bool frame(const Frame& f);
  std::uint8_t last_holder() const { return last_holder_; }

 private:
  std::uint8_t last_holder_ = 0;
  int team_ = 0;
  float sign_ = 1.0f;
  float x_ = 0.0f;
};

// Where the 22 men (by id) and the ball stand along the pitch's length,
// for the offside judgement.
struct LengthPlaces {
  float x[23] = {};
  int team[23] = {};
  bool on_pitch[23] = {};
  float ball_x = 0.0f;
};
// The match's men and ball as they stand now.
LengthPlaces length_places_now();
// How far man id stands beyond the offside line team `team` attacks
// against toward sign (+1: toward +x), in units toward that goal line
// (negative: onside). The line is the opponents' second-last man on the
// pitch, their keeper counted, with the rule's tolerance beyond him, and
// never short of the halfway line.
float offside_margin(const LengthPlaces& at, int team, float sign, std::uint8_t id);
// Man id stands in an offside place: beyond that line and nearer the goal
// line than the ball.
bool in_offside_place(const LengthPlaces& at, int team, float sign, std::uint8_t id);
// The men of team `team` in an offside place, a bit (1 << id) each.
std::uint32_t offside_places(const LengthPlaces& at, int team, float sign);

// The kicks that count as played to a man: a pass, a first-time kick (a
// volley among them) or a shot; not a header, a control touch, a carry, a
// challenge or a keeper's handling.
bool is_kick_state(std::uint8_t state);

// The forward passes to a man offside, one touch at a time. A man who comes
// to the ball was played it offside only when the last touch before his own
// was a team-mate's kick and he stood in an offside place as that kick
// struck the ball. Any touch in between ends the kick's hold: an
// opponent's, which clears offside, or a team-mate's that was no kick (the
// carrier's loose dribble push a mate then collects). The man's own further
// touches keep his judgement until another man touches the ball.
class OffsidePassJudge {
 public:
  // A touch in open play by man id of team `team`: a man new on the ball,
  // or the newest toucher's own strike of a kick from the ball at his feet.
  // `kick` when it is a kick; then `offside_mates` holds the men of his
  // team in an offside place as it struck the ball (offside_places).
  void touch(std::uint8_t id, int team, bool kick, std::uint32_t offside_mates);
  // Play stopped: nothing is held over the restart.
  void stop();
  // The pass the observer saw completed to `receiver` came to him offside.
  bool offside_reception(std::uint8_t receiver) const { return receiver != 0 && receiver == offside_receiver_; }
  // The man of the kick under way (0 none).
  std::uint8_t kicker() const { return kicker_; }
  // The kicks held so far, one for each touch that was a kick (a kicker's
  // strike renews the offside places it holds).
  std::uint32_t kicks() const { return kicks_; }

 private:
  std::uint8_t last_toucher_ = 0;
  std::uint8_t kicker_ = 0;
  int team_ = 0;
  std::uint32_t offside_mates_ = 0;
  std::uint8_t offside_receiver_ = 0;
  std::uint32_t kicks_ = 0;
};

// Counts one displayed frame at a time; setup_observed_match then
// step() until it returns false (the match has ended or its frame bound is
// reached).
// The aerial duels, one frame at a time (see the essay at the top): the
// action states of players 1 to 22 (ids 1 to 11 one team's block, 12 to 22
// the other's), the newest toucher and whether the ball was touched this
// frame.
struct AerialDuelCount {
  int duels = 0;
  int played = 0;
  int headed = 0;
  void frame(const std::uint8_t (&states)[23], std::uint8_t toucher, bool fresh_touch);

 private:
  bool in_duel_ = false;
  bool played_ = false;
  // The duel whose first touch is still awaited, and its two men.
  bool awaits_touch_ = false;
  std::uint8_t men_[2] = {};
};

class MatchObserver {
 public:
  explicit MatchObserver(const ObserverOptions& options);
  // Runs one displayed frame and counts it; false once the match is over.
  bool step();
  const MatchReport& report() const { return report_; }
  // The nearest outfield mate of the carrier in the last frame counted when
  // none was within 15 m of him; 0 in any other frame.
  std::uint8_t alone_nearest() const { return alone_nearest_; }
  // The man whose kick the offside judgement holds (0 none): set as his
  // kick strikes the ball, until the next touch.
  std::uint8_t kicker() const { return offside_passes_.kicker(); }
  std::uint32_t kicks() const { return offside_passes_.kicks(); }

 private:
  void count_touches();
  void count_stalls();
  void count_loose_ball_stands();
  void count_air_play(std::uint8_t state);
  void count_clearance(const MatchPlayer& player);
  void count_situation();
  void count_out_of_play_touch(std::uint8_t situation);
  void note_kick_off_places();
  void count_aerial_duels();
  void count_defending();
  void count_alone_gait(const MatchPlayer& mate);
  void count_alone_support(const MatchPlayer& mate, const MatchPlayer& carrier);
  void count_free_kick_distance();
  void count_attacking();
  void count_offside_marks();
  void count_foul_weights();

  MatchReport report_;
  // The referee's foul watch timer at the end of the last frame.
  std::int32_t last_foul_timer_ = 0x7fff;
  std::uint64_t frame_bound_ = 0;
  int lineup_rating_ = 0;
  int foul_list_ = 0;
  int carry_trace_ = 0;
  int control_trace_ = 0;
  bool tracing() const { return carry_trace_ != 0 || control_trace_ != 0; }
  // The carry trace: the ball player's frames in open play, newest last
  // (the ball owner, else the newest toucher).
 public:
  struct CarryFrame {
    std::uint32_t frame;
    std::uint8_t id, owner, state, contact, controller, retouch, on_screen;
    std::int16_t sub;
    // The computer's task and sub-task, his side's dribble-run byte (kind in
    // the high nibble, frames in the low), and the side's last stored run
    // direction with its dash.
    std::int32_t task;
    std::uint32_t subtask;
    std::uint8_t run;
    std::uint16_t side_wanted;
    std::uint8_t side_press;
    std::uint16_t motion, facing, move, wanted, ball_dir;
    float motion_frame;
    std::uint32_t command;
    std::int32_t x, z, speed, bx, by, bz, bspeed, d2;
  };

 private:
  static constexpr float kNearTouchLineZ = 7400.0f;
  std::vector<CarryFrame> carry_ring_;
  std::uint32_t carry_n_ = 0;
  // The frame of the newest toucher's latest touch, and who he was.
  std::uint32_t last_meet_frame_ = 0;
  std::uint8_t last_meet_id_ = 0;
  // When the latest throw-in was taken (play went on from it), in observed
  // frames, and its thrower (0 before the first).
  std::uint64_t last_throw_in_at_ = 0;
  // The man on the ball last frame and his state then; the latest man on the
  // ball who set off from a stand with the long push, and when.
  std::uint8_t owner_before_ = 0;
  std::uint8_t owner_state_before_ = 0;
  std::uint8_t stand_push_id_ = 0;
  std::uint64_t stand_push_at_ = 0;
  std::uint8_t last_thrower_ = 0;
  std::uint8_t last_retouch_lock_ = 0;
  std::int32_t last_ball_speed_ = 0;
  std::uint16_t last_ball_direction_ = 0;
  static constexpr std::int32_t kTouchSpeedRise = 256;
  // The latest kick or touch that sent the ball off (a new kicker's place in
  // the rule event): the toucher's state, sub-state and motion at the start
  // of that frame and at its end, his run and the ball after the frame.
  struct LaunchRecord {
    std::uint32_t frame = 0;
    std::uint8_t id = 0;
    std::uint8_t state_before = 0, state = 0;
    std::uint16_t sub_before = 0, sub = 0, motion_before = 0, motion = 0;
    float motion_frame_before = 0.0f;
    std::int32_t x = 0, z = 0, speed = 0, target_speed = 0;
    std::uint16_t facing = 0, move = 0, wanted = 0, ball_dir = 0;
    std::uint32_t pad_bits = 0;
    std::int32_t bx = 0, by = 0, bz = 0, bspeed = 0;
    // The ball at the start of that frame.
    std::int32_t bx0 = 0, bz0 = 0, bspeed0 = 0;
    std::uint16_t ball_dir0 = 0;
    std::int32_t task = 0;
    std::uint32_t subtask = 0;
  };
  struct FigureBefore {
    std::uint8_t state;
    std::uint16_t sub, motion;
    float motion_frame;
  };
  FigureBefore figures_before_[23] = {};
  std::int32_t ball_x_before_ = 0, ball_z_before_ = 0, ball_speed_before_ = 0;
  std::uint16_t ball_dir_before_ = 0;
  RuleEventEntry event_before_, history_before_;
  LaunchRecord last_launch_;
  void note_frame_start();
  void note_launch();
  void record_carry_frame();
  void append_carry_trace(std::uint32_t now);
  void append_control_trace(std::uint32_t now);
  static constexpr std::uint32_t kCarryRing = 256;
  static constexpr std::uint32_t kCarryTraceFrames = 90;
  static constexpr std::uint32_t kControlTraceFrames = 16;
  std::uint8_t last_situation_ = 255;
  RestartEntries restart_entries_;
  // The restart under way (255 none) and whether its taker state has run.
  std::uint8_t running_restart_ = 255;
  bool own_state_seen_ = false;
  std::uint8_t last_toucher_ = 255;
  // The ball player of the latest frame of open play, and whether he was on
  // the carry task's planned dribble run then (the task ends with the play).
  std::uint8_t open_play_owner_ = 0;
  bool open_play_owner_on_run_ = false;
  // The action state of the newest toucher at his latest touch.
  std::uint8_t last_touch_state_ = 0;
  // The ball left the newest toucher deflected: it ran into him.
  bool last_touch_deflected_ = false;
  std::int32_t last_touch_frames_ = 0;
  float touch_x_ = 0.0f, touch_z_ = 0.0f;
  int shots_at_touch_[2] = {};
  // The latest touch was a computer pass aimed at a team-mate.
  bool aimed_pass_ = false;
  std::uint8_t last_stack_[3] = {};
  std::uint32_t step_frames_ = 0;
  AerialDuelCount duels_;
  // Each player's action state in the last frame, and the state he was in
  // before his latest jump (36, 37).
  std::uint8_t last_states_[23] = {};
  std::uint8_t before_jump_[23] = {};
  ClearanceCount clearance_count_;
  std::uint16_t last_ball_state_ = 0;
  std::uint32_t open_play_frames_ = 0;
  // The side with the ball: the team of the current spell (-1 none), the
  // spell's frames with the ball in the opponents' half and whether a
  // team-mate ran beyond the carrier in them.
  int spell_team_ = -1;
  std::uint32_t spell_half_frames_ = 0;
  // Of those, the frames in which the carrier stood at least 2 m short of
  // the opponents' second-last man, with room for a mate beyond him onside.
  std::uint32_t spell_room_frames_ = 0;
  bool spell_runner_ = false;
  bool spell_counted_ = false;
  bool spell_carrier_in_front_ = true;
  std::uint32_t spell_first_frame_ = 0;
  // How the current spell began (as carrier_spell_start_frames) and what
  // the last frame without a side on the ball was.
  int spell_start_kind_ = 0;
  int last_unheld_kind_ = 0;
  std::string spell_snapshot_;
  std::uint8_t alone_nearest_ = 0;
  ForwardPassCount forward_passes_;
  OffsidePassJudge offside_passes_;
  // The possession spells and the runs turned into chases (see MatchReport).
  int poss_team_ = -1;
  bool poss_third_ = false, poss_box_ = false, poss_stopped_ = false;
  int poss_shots_at_start_ = 0;
  std::uint8_t poss_states_[23] = {};
  std::uint64_t chase_since_[23] = {};
  std::uint8_t chase_touch_frames_ = 0, chase_toucher_ = 0;
  void count_possession_spells();
  // Each man's job as the latest kick struck the ball; where the ball lay
  // and who owned it at the end of the last frame.
  std::uint8_t job_at_pass_[23] = {};
  float last_ball_x_ = 0.0f, last_ball_z_ = 0.0f;
  std::uint8_t last_owner_ = 0;
  // The offside watch as of the last frame: its mask and frames since the
  // pass it marked.
  std::uint16_t seen_offside_mask_ = 0;
  std::int32_t seen_offside_frames_ = 0;
  // The free kick under way: watched this frame, its crowders and nearest
  // man outside the wall as of the latest frame.
  std::uint32_t stale_chaser_spell_ = 0;
  bool free_kick_seen_ = false;
  int free_kick_crowders_ = 0;
  float free_kick_nearest_ = 0.0f;
  struct FigureWatch {
    std::uint8_t state = 0;
    float x = 0.0f, z = 0.0f;
    std::uint32_t frames = 0;
    // The spell's entry in long_stalls once it passed 7 s, else -1.
    int long_spell = -1;
  } figures_[23];
  std::uint32_t loose_stand_frames_[23] = {};
  std::uint32_t loose_stay_frames_[23] = {};
};

// The record of a side's memory slot in the bytes of a memory-slot file
// ("setups.dat"): slot -1 takes the side's first slot that holds a team.
// False (out untouched) for bytes that are not such a file or an empty slot.
bool stored_setup_from_slot_file(const std::vector<std::uint8_t>& file, int side, int slot,
                                 std::vector<std::uint8_t>& out);

// The kick-off places of both sides as a table.
std::string format_kick_off_places(const MatchReport& report);

// Plays the whole match and returns its report.
MatchReport observe_match(const ObserverOptions& options);

// The report as one table (teams in columns), the end hash last.
std::string format_report(const MatchReport& report);
// The foul list's rows, one line each (empty without the list).
std::string format_foul_list(const MatchReport& report);

}  // namespace kvtest

// kvmatch: plays a computer-against-computer match headless from a seed,
// faster than real time, and prints the match observer's table.
//
//   kvmatch [--seed N] [--rate 60|50] [--minutes M] [--teams A,B] [--decisions 1] [--injuries 1] [--skip 1]
//           [--keepers 1] [--passes 1] [--setup SIDE,FILE[,SLOT]] [--rating R] [--positions 0|1]
//           [--builds 0|1] [--styles 0|1] [--clock 0|1]
//           [--strategy A,B] [--aerial 1] [--follow FRAME,ID] [--shots 1|2]
//           [--fouls 1] [--skill L] [--support 1] [--carry 1|2] [--formation A,B] [--clear 1|2|3]
//           [--control 1] [--rundir 1] [--offside 1]
//
// --minutes is the real length of the whole match (5, 10, ... 50): the
// match clock's 90 minutes run in that time of play, stoppages and added time
// on top, with the clock counting the rate's own frames as in the game;
// --teams gives the two squads' ability (1..99 each, 70 by default).
// --formation gives the formation each side lays out, as the game's side
// set-up lays a team's row out: -1 (the default) the main formation row the
// generated team data gives the side's strategy team, as the game plays
// that team; 0 the observer's own four-four-two; 1..3 a main formation row
// of the game's team data: 1 the default row, 2 team 220's, 3 team 219's
// (three of the six shapes our generated teams play; teams 70 and 71
// play the four-four-two and the four-three-three).
// --strategy names the teams (base ids 0..201 of the generated data, 70 and
// 71 by default; -1 for none) whose strategy rows the sides play by: their
// play percentages, direction preferences and key players.
// --decisions 1 also counts how the computer players on the ball decide.
// --passes 1 follows every aimed computer pass and sorts the lost ones by
// cause (unstruck, off line, a near miss past the receiver, elsewhere), and
// lists each one that ran out for a throw-in before another touch: the
// passer's state, kick kind and latest task, the receiver's place and run,
// the point the kick was paced for and the target it held, the ball's pace
// and loft, where it crossed the line, the receiver's nearest approach (his
// state and motion then) and the player nearest its way, sorted by how it
// went out; and each pass whose receiver was in a running turn while the
// ball went by within 300 of him ("turn:");
// --passes 2 also lists each lost pass with the passer's and the receiver's
// state changes.
// --aerial 1 follows every high ball in open play from the touch that sent
// it up to where it drops to head height and lists the two men of each team
// nearest it (where they stood at the kick and at the drop, their states),
// and lists every man who stopped from faster than the full run within 12
// frames out of the jump or volley states (counting those who did it in one),
// and counts every jump by its motion: how often one of the opposing active
// pair stood near enough to spoil it, an opponent was up with him and he
// played the ball, and how far his head was off the ball across at the key
// frame, alone and with an opponent up beside him by how the two face;
// --follow FRAME,ID with it also prints player ID (1..22) frame by frame for
// 200 frames from FRAME; with --keepers 1 instead, a keeper ID (1 or 12)
// with his motion, his distance from his own goal line and the ball's height;
// with --passes 1, player ID as a pass receiver: his sub-state, locomotion
// mode, timers, contact mode, meeting point, motion and the ball beside him.
// --support 1 lists the spells in which the carrier's nearest mate, with no
// mate within 15 m of him, trots while well short of his target; --follow
// with it prints that player's move to his target frame by frame instead.
// Every table also lists the long spells in the opponents' half that ended
// without a runner beyond the carrier: each mate's job, place and target,
// and the spell's seconds in their half with, of them, the seconds the
// carrier stood 2 m or more short of their second-last man (onside room
// for a mate beyond him).
// --shots 1 follows every shot from the foot to its end (in the goal, over
// the bar, wide, or touched) and counts the ends by the kicker's state;
// --shots 2 also lists each shot: the kick's state, sub-state, motion,
// gauge and strength, the ball as it left and where it crossed the line,
// and the defender nearest its line: his state, job and place, the ball's
// nearest pass by him and why his block choice said no (the rule's step
// times ten plus its test; 10 the ball out of his reach), the ball's height
// 1,500 from the foot, its highest point by then and in all, and for a shot
// the keeper or an opponent touched his state and the situation the ball
// went out for within three seconds of his touch (0 play went on). Both
// print how high the gauge shots were by 1,500 and where the touched ones
// went.
// --fouls 1 lists every foul the referee recorded: its weight and card, the
// offender's and the fouled player's states and motions at the end of that
// frame, how the contact judgement tests such a challenge and where it was
// (the sector, last man, forward, deep).
// --carry 1 follows every throw-in the ball player carried over the touch
// line himself: his last 90 frames on the ball (state, sub-state, motion,
// contact kind, who controls the ball, the re-touch lock, whether the view
// shows him, place, speed, command bits, facing, move and wanted angles),
// the computer's task and sub-task, his side's dribble-run byte and last
// stored run direction ("+" with the dash), with the ball's place, speed and
// direction and its distance from him; under each throw-in's header a
// "touch" line names the latest ball sent off before it went out: who, his
// state, sub-state and motion at the start of that frame and at its end,
// his place, speed, target speed and angles, and the ball after the frame;
// --carry 2 also lists every frame of the ball player within 1,441 of a
// touch line;
// --control 1 lists every throw-in whose last touch was a controlling one
// (a first touch, a meeting or a receiver's touch): the toucher's state,
// sub-state and motion before and after the frame that sent the ball off,
// his place, speed and angles, the ball's place, speed and direction before
// and after that frame with its distance inside the touch line, and his
// frames beside the ball from 16 before that frame to 4 after it;
// --rundir 1 prints a "rundir" line at every write of the run direction
// stored for a side's ball player within 3,000 of a touch line: the frame,
// the man (state, task, place, facing, wanted angle, bearing to the ball),
// the angle asked for and the one stored, and the code that wrote it.
// --clear 1 follows every clearance (a kick struck in the clearance states;
// a ball that bounced off the man there is counted apart as a deflection)
// to its next touch or the end of open play, split into those the
// computer's ball player chose and first-time ones, and lists each that went
// out for a throw-in: how the kicker came to it, his place, facing and run,
// the aim he held, the ball's direction, pace and lift as it left, where it
// crossed the line and the nearest opponent at the strike; --clear 2 also
// lists every clearance with where it ended; --clear 3 lists each one with
// its run in, frame by frame from the entry to the strike, and sums the
// kicker's turn toward the near touch line in the run and in the kick.
// --offside 1 lists every forward pass to a man offside: the kick (the
// passer's state and task, the receiver's job and phase, how far he and his
// target stood beyond the opponents' line the team AI reads, and the ball
// behind him), the latest choice of that receiver by that passer before it
// (the pass task's sub-task and the task it came from, the same places then,
// the first frame he stood beyond that line) and his frames in between;
// it also lists every pass the referee's own watch marked a man at, to the
// watch's end: how it ended (the whistle armed, the mask cleared, a new mark),
// each new toucher meanwhile with his state and the ball's, and for each
// marked man the nearest he came to the ball point and his frames going for
// the ball; the sum of marks and of armed whistles closes the listing.
// --skill L plays at the match's computer-skill setting L (0..5, 2 by
// default as in the game): the computer players' interception runs at the
// man on the ball, among much else, come only from 3 on.
// --injuries 1 plays with injuries on and reports them and the team sheets;
// --skip 1 with it presses the skip button through every stoppage scene.
// --rating R gives every player the line-up rating R (1..99) where the
// line-up rates him 0, as it does every player of the plain squads, which
// carry no position data (the tactics' rating rolls then never succeed).
// Every squad player has the position of his line-up place, as the game's
// generated squads carry them, and so his line-up rating; --positions 0
// plays the plain squads, which carry none.
// --builds 1 (the default) gives every squad player the height and weight
// the generated league gives its players (168 to 189 cm), and his body that
// build, as the game's squads carry them; --builds 0 plays the plain
// squads, all 178 cm tall and of no weight.
// --styles 1 (the default) gives every squad player the style word (trick
// chance, pair bits, grade T, fitness) and the age the generated league
// gives a player of his place's role and his squad's ability, as the game's
// squads carry them; --styles 0 plays the plain squads, all 0 there.
// --clock 1 (the default) runs the match clock on the rate's own frames, as
// the game's match preparation sets it; --clock 0 leaves it at 60 frames a
// second, as the observer's plain options do (a 50 Hz match then plays a
// fifth longer), so that a match a test plays with them can be watched here.
// --setup plays a side (0 or 1) with a stored team set-up from a memory-slot
// file the game writes ("setups.dat"): that side's slot SLOT (0..9), or its
// first slot that holds a team; the table then lists where both sides'
// players stood at the first kick-off. It may be given for both sides.
// The exit status is 0 when the match reached full time, 1 when it hit the
// frame bound first, 2 on a bad argument.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "match/harness/aerial_watch.h"
#include "match/harness/clearance_watch.h"
#include "match/harness/decision_watch.h"
#include "match/harness/injury_watch.h"
#include "match/harness/keeper_watch.h"
#include "match/harness/match_observer.h"
#include "match/harness/pass_watch.h"
#include "match/harness/shot_watch.h"
#include "match/harness/offside_watch.h"
#include "match/harness/support_watch.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/motion/computer_input.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: kvmatch [--seed N] [--rate 60|50] [--minutes 5..50] [--teams A,B] [--decisions 1] [--injuries 1] "
               "[--skip 1] [--keepers 1] [--passes 1] [--setup SIDE,FILE[,SLOT]] [--rating R] [--positions 0|1] [--builds 0|1] [--styles 0|1] [--clock 0|1] "
               "[--strategy A,B] [--aerial 1] [--follow FRAME,ID] [--shots 1|2] [--fouls 1] [--skill L] [--support 1] [--carry 1|2] [--control 1] "
               "[--formation A,B] [--clear 1|2|3] [--rundir 1] [--offside 1]\n");
}

bool parse_uint(const char* text, unsigned long lo, unsigned long hi, unsigned long& out) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

// "A,B": one value per side, each in lo..hi, or -1 (none) where allowed.
bool read_side_pair(const std::string& text, unsigned long lo, unsigned long hi, bool none_allowed, long out[2]) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  const std::string parts[2] = {text.substr(0, comma), text.substr(comma + 1)};
  for (int side = 0; side < 2; ++side) {
    unsigned long v = 0;
    if (none_allowed && parts[side] == "-1") out[side] = -1;
    else if (parse_uint(parts[side].c_str(), lo, hi, v)) out[side] = static_cast<long>(v);
    else return false;
  }
  return true;
}

// "SIDE,FILE[,SLOT]": the side's stored set-up out of a memory-slot file.
bool read_setup_option(const std::string& text, kvtest::ObserverOptions& o) {
  const std::size_t first = text.find(',');
  if (first == std::string::npos) return false;
  unsigned long side = 0, slot = 0;
  if (!parse_uint(text.substr(0, first).c_str(), 0, 1, side)) return false;
  std::string path = text.substr(first + 1);
  long wanted = -1;
  const std::size_t last = path.rfind(',');
  if (last != std::string::npos) {
    if (!parse_uint(path.substr(last + 1).c_str(), 0, 9, slot)) return false;
    wanted = static_cast<long>(slot);
    path.resize(last);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "kvmatch: cannot read %s\n", path.c_str());
    return false;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!kvtest::stored_setup_from_slot_file(bytes, static_cast<int>(side), static_cast<int>(wanted),
                                           o.setup_record[side])) {
    std::fprintf(stderr, "kvmatch: %s holds no stored set-up for side %lu\n", path.c_str(), side);
    return false;
  }
  return true;
}

// The watch on the stored run direction (--rundir 1).
constexpr float kRunDirectionWatchZ = kTouchLineZ - 3000.0f;

void print_run_direction_write(const MatchPlayer* p, std::uint16_t asked, std::uint16_t stored,
                               const std::source_location& writer) {
  if (std::fabs(p->z) < kRunDirectionWatchZ) return;
  const char* file = std::strrchr(writer.file_name(), '/');
  std::string fn = writer.function_name();
  const std::size_t open = fn.find('(');
  if (open != std::string::npos) fn.resize(open);
  const std::size_t space = fn.rfind(' ');
  if (space != std::string::npos) fn.erase(0, space + 1);
  std::printf("rundir f %u id %u side %u st %u/%d task %d/%u x %d z %d fa %04x w %04x bb %04x | asked %04x stored %04x | "
              "owner %u ctl %u bsp %d | %s %s:%u\n",
              g_match_frame.frame_counter, p->id, p->side & 1u, p->action_state, static_cast<int>(p->sub_state),
              p->ai_task, p->ai_subtask, static_cast<int>(p->x), static_cast<int>(p->z), p->facing, p->wanted_angle,
              p->ball_angle, asked, stored, g_ball_play.ball_owner, g_ball_play.ball_controller,
              static_cast<int>(g_ball.m.speed), fn.c_str(), file ? file + 1 : writer.file_name(),
              static_cast<unsigned>(writer.line()));
}

}  // namespace

int main(int argc, char** argv) {
  // The match clock runs as in the game at both rates and the squads carry
  // positions, as the game's do.
  kvtest::ObserverOptions o = kvtest::kvmatch_defaults();
  bool decisions = false;
  bool keepers = false;
  bool passes = false;
  bool pass_trace = false;
  bool with_setup = false;
  bool aerial = false;
  int shot_list = 0;
  bool support = false;
  bool offside = false;
  int clear = 0;
  long follow[2] = {0, 0};
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    unsigned long v = 0;
    long pair[2] = {0, 0};
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      usage();
      return 0;
    }
    if (!value) {
      usage();
      return 2;
    }
    ++i;
    if (std::strcmp(arg, "--seed") == 0 && parse_uint(value, 0, 0xffffffffUL, v)) {
      o.seed = static_cast<std::uint32_t>(v);
    } else if (std::strcmp(arg, "--rate") == 0 && parse_uint(value, 50, 60, v) && (v == 50 || v == 60)) {
      o.rate = static_cast<int>(v);
    } else if (std::strcmp(arg, "--minutes") == 0 && parse_uint(value, 5, 50, v) && v % 5 == 0) {
      o.minutes = static_cast<int>(v);
    } else if (std::strcmp(arg, "--decisions") == 0 && parse_uint(value, 0, 1, v)) {
      decisions = v == 1;
    } else if (std::strcmp(arg, "--aerial") == 0 && parse_uint(value, 0, 1, v)) {
      aerial = v == 1;
    } else if (std::strcmp(arg, "--support") == 0 && parse_uint(value, 0, 1, v)) {
      support = v == 1;
    } else if (std::strcmp(arg, "--offside") == 0 && parse_uint(value, 0, 1, v)) {
      offside = v == 1;
    } else if (std::strcmp(arg, "--follow") == 0 && read_side_pair(value, 0, 1000000, false, pair) && pair[1] >= 1 &&
               pair[1] <= 22) {
      follow[0] = pair[0];
      follow[1] = pair[1];
    } else if (std::strcmp(arg, "--shots") == 0 && parse_uint(value, 0, 2, v)) {
      shot_list = static_cast<int>(v);
    } else if (std::strcmp(arg, "--builds") == 0 && parse_uint(value, 0, 1, v)) {
      o.builds = static_cast<int>(v);
    } else if (std::strcmp(arg, "--styles") == 0 && parse_uint(value, 0, 1, v)) {
      o.styles = static_cast<int>(v);
    } else if (std::strcmp(arg, "--clock") == 0 && parse_uint(value, 0, 1, v)) {
      o.game_clock = static_cast<int>(v);
    } else if (std::strcmp(arg, "--skill") == 0 && parse_uint(value, 0, 5, v)) {
      o.computer_skill = static_cast<int>(v);
    } else if (std::strcmp(arg, "--fouls") == 0 && parse_uint(value, 0, 1, v)) {
      o.foul_list = static_cast<int>(v);
    } else if (std::strcmp(arg, "--carry") == 0 && parse_uint(value, 0, 2, v)) {
      o.carry_trace = static_cast<int>(v);
    } else if (std::strcmp(arg, "--control") == 0 && parse_uint(value, 0, 1, v)) {
      o.control_trace = static_cast<int>(v);
    } else if (std::strcmp(arg, "--rundir") == 0 && parse_uint(value, 0, 1, v)) {
      g_run_direction_watch = v == 1 ? print_run_direction_write : nullptr;
    } else if (std::strcmp(arg, "--clear") == 0 && parse_uint(value, 0, 3, v)) {
      clear = static_cast<int>(v);
    } else if (std::strcmp(arg, "--keepers") == 0 && parse_uint(value, 0, 1, v)) {
      keepers = v == 1;
    } else if (std::strcmp(arg, "--passes") == 0 && parse_uint(value, 0, 2, v)) {
      passes = v >= 1;
      pass_trace = v == 2;
    } else if (std::strcmp(arg, "--positions") == 0 && parse_uint(value, 0, 1, v)) {
      o.positions = static_cast<int>(v);
    } else if (std::strcmp(arg, "--rating") == 0 && parse_uint(value, 0, 99, v)) {
      o.lineup_rating = static_cast<int>(v);
    } else if (std::strcmp(arg, "--skip") == 0 && parse_uint(value, 0, 1, v)) {
      o.skip_scenes = static_cast<int>(v);
    } else if (std::strcmp(arg, "--injuries") == 0 && parse_uint(value, 0, 1, v)) {
      o.injuries = static_cast<int>(v);
    } else if (std::strcmp(arg, "--setup") == 0 && read_setup_option(value, o)) {
      with_setup = true;
    } else if (std::strcmp(arg, "--strategy") == 0 && read_side_pair(value, 0, 201, true, pair)) {
      o.strategy_team[0] = static_cast<int>(pair[0]);
      o.strategy_team[1] = static_cast<int>(pair[1]);
    } else if (std::strcmp(arg, "--formation") == 0 &&
               read_side_pair(value, 0, kvtest::kFormationRowChoices, true, pair)) {
      static_assert(kvtest::kTeamsOwnFormationRow == -1, "-1 names the team's own row");
      o.formation_row[0] = static_cast<int>(pair[0]);
      o.formation_row[1] = static_cast<int>(pair[1]);
    } else if (std::strcmp(arg, "--teams") == 0 && read_side_pair(value, 1, 99, false, pair)) {
      o.team_ability[0] = static_cast<std::uint32_t>(pair[0]);
      o.team_ability[1] = static_cast<std::uint32_t>(pair[1]);
    } else {
      usage();
      return 2;
    }
  }
  if (follow[1] != 0 && !keepers && !passes) aerial = true;
  const auto start = std::chrono::steady_clock::now();
  kvtest::DecisionReport d;
  kvtest::InjuryReport inj;
  kvtest::KeeperReport kr;
  kvtest::PassReport pr;
  kvtest::MatchReport aerial_report;
  kvtest::ShotReport sr;
  kvtest::ClearanceReport cr;
  // The shot watch runs when no other watch is asked for.
  const bool shot_watch =
      shot_list != 0 && !aerial && !support && !offside && !decisions && !o.injuries && !keepers && !passes && clear == 0;
  if (shot_watch) sr = kvtest::watch_shots(o);
  if (offside) {
    aerial = true;
    aerial_report = kvtest::trace_offside_passes(o);
  } else if (support) {
    aerial = true;
    aerial_report =
        kvtest::trace_support(o, static_cast<std::uint32_t>(follow[0]), static_cast<std::uint8_t>(follow[1]));
  } else if (aerial)
    aerial_report =
        kvtest::trace_high_balls(o, static_cast<std::uint32_t>(follow[0]), static_cast<std::uint8_t>(follow[1]));
  else if (decisions) d = kvtest::watch_decisions(o);
  else if (o.injuries) inj = kvtest::watch_injuries(o);
  else if (keepers)
    kr = kvtest::watch_keepers(o, static_cast<std::uint32_t>(follow[0]), static_cast<std::uint8_t>(follow[1]));
  else if (passes)
    pr = kvtest::watch_passes(o, pass_trace, static_cast<std::uint32_t>(follow[0]), static_cast<std::uint8_t>(follow[1]));
  else if (clear) cr = kvtest::watch_clearances(o, clear >= 2, clear == 3);
  const kvtest::MatchReport r =
      shot_watch  ? sr.match
      : aerial    ? aerial_report
      : decisions ? d.match
                : (o.injuries ? inj.match
                              : (keepers ? kr.match : (passes ? pr.match : (clear != 0 ? cr.match : kvtest::observe_match(o)))));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("seed %u, %d Hz, %d minutes, teams %u,%u, skill %d\n", o.seed, o.rate, o.minutes, o.team_ability[0],
              o.team_ability[1], o.computer_skill);
  std::fputs(kvtest::format_report(r).c_str(), stdout);
  if (with_setup) std::fputs(kvtest::format_kick_off_places(r).c_str(), stdout);
  std::fputs(kvtest::format_foul_list(r).c_str(), stdout);
  std::fputs(r.carry_trace.c_str(), stdout);
  std::fputs(r.control_trace.c_str(), stdout);
  if (decisions) std::fputs(kvtest::format_decision_report(d).c_str(), stdout);
  if (o.injuries && !decisions) std::fputs(kvtest::format_injury_report(inj).c_str(), stdout);
  if (keepers && !decisions && !o.injuries) std::fputs(kvtest::format_keeper_report(kr).c_str(), stdout);
  if (passes && !keepers && !decisions && !o.injuries) std::fputs(kvtest::format_pass_report(pr).c_str(), stdout);
  if (shot_watch) std::fputs(kvtest::format_shot_report(sr, shot_list == 2).c_str(), stdout);
  if (clear != 0 && !passes && !keepers && !decisions && !o.injuries && !aerial)
    std::fputs(kvtest::format_clearance_report(cr).c_str(), stdout);
  const double played = static_cast<double>(r.frames) / static_cast<double>(r.rate);
  // The rates a real match is measured by, over the frames played (the
  // stoppages included, as a real match's 90 minutes include them).
  if (played > 0) {
    const double per90 = 90.0 * 60.0 / played;
    const int shots = r.teams[0].shots + r.teams[1].shots;
    const int fouls = r.teams[0].fouls + r.teams[1].fouls;
    std::printf("%-22s shots %.1f, fouls %.1f, corners %.1f, throw-ins %.1f\n", "per 90 min of play", shots * per90,
                fouls * per90, r.restarts[kSituationCorner] * per90, r.restarts[kSituationThrowIn] * per90);
  }
  std::printf("%-22s %10.1f s for %.0f s of frames (x%.0f)\n", "wall time", seconds, played,
              seconds > 0 ? played / seconds : 0.0);
  return r.ended ? 0 : 1;
}

/*
 * Runs an observed match frame by frame, follows each clearance from its strike to whoever touches
 * the ball next or to the stoppage that ends it, and turns the tallies into a text table. Before a
 * step the watch notes what the players are doing. After it, it compares them with their new
 * states to find clearance choices and entries into a clearance state. That per-player record
 * later tells whether a strike was chosen or first-time, and supplies the facing sums. While the
 * match runs, a hook stores how the direction of a clearance was worked out, to be joined to the
 * strike it belongs to.
 */
#include "match/harness/clearance_watch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "match/actions/kick/clearance_kick.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"

namespace kvtest {

namespace {

// Measured in z between the touch line and the kicker at the strike. A throw-in from closer than
// this counts as from near the line.
constexpr float kNearLine = 1500.0f;
// The report's row label spells out 1024 as text, so a change here needs the same change in
// format_clearance_report.
constexpr float kUnpressed = 1024.0f;

// Packs two numbers into one word so that a state and its sub-state compare in a single test:
// state 10, sub-state 1 gives 0x000A0001. Readers split it again with >> 16 and & 0xffff.
std::uint32_t key(std::uint32_t hi, std::uint32_t lo) { return hi << 16 | (lo & 0xffffu); }

// What each player last did that a clearance may come from.
struct Track {
  std::uint32_t state = 0;       // state << 16 | sub before this frame
  std::uint32_t task = 0;        // latest task other than the choice, and its step
  std::uint32_t choice_frame = 0;  // the frame of his latest clearance choice (0 none)
  std::uint32_t choice_task = 0;
  float choice_x = 0, choice_z = 0;
  std::uint32_t entry_frame = 0;  // the frame he entered the clearance state
  std::uint32_t entry_from = 0;   // the state he came from
  std::uint32_t entry_task = 0;
  // Whether he held the ball at the entry. Without it a strike counts as first-time, even if a
  // choice came just before.
  bool entry_owner = false;
  // At the entry: the ball's direction and speed and his facing.
  std::uint16_t entry_ball_dir = 0, entry_facing = 0;
  std::int32_t entry_ball_speed = 0;
  // The run in since the entry: one line a frame (kept only when listed),
  // the facing at the last frame of sub-state 1 and the frames in and after it.
  std::vector<std::string> run;
  // Set by the first run-in frame and cleared at the next entry. The run averages take in a strike
  // only when this is set.
  bool ran = false;
  std::uint16_t run_end_facing = 0;
  int run_frames = 0, motion_frames = 0;
  // His facing on the frame before, and how far it turned toward the near
  // touch line frame by frame in the run in and in the kick motion after it
  // (summed turns, so a man facing his own goal does not flip from one
  // side to the other).
  std::uint16_t last_facing = 0;
  int turn_run = 0, turn_motion = 0;
};

// His facing against his guide direction, turned toward the near touch line
// positive.
int toward_line(const MatchPlayer& p, std::uint16_t facing) {
  // Angles are 16-bit with 65536 to the full circle, so the casts to int16 give the shorter way
  // round. With z >= 0 and an attack angle of 0, the line lies at 0xC000, or -16384, so the sign
  // is flipped: a facing of 0xE000 is -8192 off the guide direction and comes back as +8192, 45
  // degrees toward the line.
  const std::uint16_t line = p.z >= 0.0f ? 0xC000 : 0x4000;
  const int off = static_cast<std::int16_t>(static_cast<std::uint16_t>(facing - p.attack_angle));
  const int to_line = static_cast<std::int16_t>(static_cast<std::uint16_t>(line - p.attack_angle));
  return to_line >= 0 ? off : -off;
}

// The turn from one facing to the next, toward the near touch line positive.
int turn_toward_line(const MatchPlayer& p, std::uint16_t from, std::uint16_t to) {
  const std::uint16_t line = p.z >= 0.0f ? 0xC000 : 0x4000;
  // The signed cast keeps a turn through zero small: from 0xFFF0 to 0x0010 is +32, not -65504. It
  // holds as long as he turns less than half a circle between the two facings.
  const int turn = static_cast<std::int16_t>(static_cast<std::uint16_t>(to - from));
  const int to_line = static_cast<std::int16_t>(static_cast<std::uint16_t>(line - p.attack_angle));
  return to_line >= 0 ? turn : -turn;
}

// The clearance now in flight. One slot is enough, as an earlier one is closed before the next is
// stored.
struct Pending {
  bool active = false;
  // Also the column index into the two-element counts of the report, so these values must stay 0
  // and 1.
  int how = 0;  // 0 chosen, 1 first-time
  std::uint8_t kicker = 0;
  std::uint32_t frame = 0;
  std::string kick;
  float near_opponent = 0.0f, kicker_z = 0.0f;
  bool crossed = false;
  // Ball position at the first frame seen beyond a touch line or goal line.
  float cross_x = 0, cross_z = 0, cross_y = 0;
  std::int32_t cross_speed = 0;
  std::uint32_t cross_frame = 0;
};

}  // namespace

const char* const kEndNames[] = {"mate", "opponent", "throw-in", "corner", "goal-kick", "other"};

namespace {
// The latest clearance start of each player: how its direction was worked out.
ClearanceDirectionSteps g_steps_of[23];
// True from the moment the hook notes a direction until a strike has printed it, so that one set
// of steps is not shown for two strikes. Slot 0 stays unused because ids start at 1.
bool g_steps_seen[23];
void note_direction(const MatchPlayer* p, const ClearanceDirectionSteps& steps) {
  if (p->id < 1 || p->id > 22) return;
  g_steps_of[p->id] = steps;
  g_steps_seen[p->id] = true;
}
}  // namespace

// Throw-ins are listed in out_list whatever the flags say; list_all adds a line for each closed
// clearance, and list_runs a row for each frame spent in a clearance state. A clearance still in
// flight when the match stops stays counted as struck but gets no end, so the ends can add up to
// one less than the strikes.
ClearanceReport watch_clearances(const ObserverOptions& options, bool list_all, bool list_runs) {
  ClearanceReport r;
  setup_observed_match(options);
  MatchObserver observer(options);
  for (bool& b : g_steps_seen) b = false;
  g_clearance_direction_watch = note_direction;
  Track t[23];
  Pending w;
  ClearanceCount clearances;
  std::uint8_t last_toucher = 255;
  std::int32_t last_frames = 0;
  std::int32_t last_speed = 0;
  std::uint16_t last_direction = 0;
  std::uint32_t frame = 0;
  const auto close = [&](int end) {
    w.active = false;
    // The order must match kEndNames, since end indexes both: 2 picks throw_ins here and
    // "throw-in" there. The arrays decay to pointers into r, so the increment lands in the report
    // itself.
    int* counts[] = {r.to_mate, r.to_opponent, r.throw_ins, r.corners, r.goal_kicks, r.other_end};
    counts[end][w.how] += 1;
    if (list_all) r.all_list.push_back(std::string(kEndNames[end]) + " " + w.kick);
  };
  bool more = true;
  while (more) {
    // Taken before the step, so that the loop after it can see what changed. The choosing task is
    // left out, which keeps the task that led up to it available once the choice is made.
    for (std::uint8_t id = 1; id <= 22; ++id) {
      const MatchPlayer& p = player_by_id(id);
      t[id].state = key(p.action_state, p.sub_state);
      if (p.ai_task != kTaskChoose) t[id].task = key(static_cast<std::uint32_t>(p.ai_task), p.ai_subtask);
    }
    const bool was_open = get_game_state(1) == kSituationOpenPlay;
    more = observer.step();
    frame += 1;
    const bool open = get_game_state(1) == kSituationOpenPlay;
    const std::uint8_t situation = static_cast<std::uint8_t>(get_game_state(1));
    // The choice: his task ended this frame with the shot press given (the
    // hard clearance) or the loft press with no receiver.
    for (std::uint8_t id = 1; id <= 22; ++id) {
      const MatchPlayer& p = player_by_id(id);
      Track& k = t[id];
      const auto press = static_cast<std::uint32_t>(p.new_press_bits);
      const bool ended = p.ai_task == kTaskChoose && k.task != 0 && (k.task >> 16) != kTaskShot &&
                         side_ai(&p).frames_since_kick_task == 0;
      // A choice also blocks the two frames after it, so a press that lasts is not taken for a new
      // one: after frame 100, frames 101 and 102 are passed over and 103 counts again.
      if (open && ended && press == kCmdShoot && k.choice_frame + 2 < frame) {
        k.choice_frame = frame;
        k.choice_task = k.task;
        k.choice_x = p.x;
        k.choice_z = p.z;
      } else if (open && ended && press == kCmdLoft && p.receiver == 0) {
        r.lofted_choices += 1;
      }
      if (was_open && open && k.state == key(kActRunToBall, 2) && key(p.action_state, p.sub_state) != k.state) {
        // x is mirrored for the odd side, so a negative value means the own half for both teams.
        const bool own_half = ((p.side & 1) == 0 ? p.x : -p.x) < 0.0f;
        r.run_exits[own_half ? 0 : 1][key(p.action_state, p.sub_state)] += 1;
      }
      // Going from one clearance state to another is no new entry, so the entry values and the run
      // survive such a change. They are read after the step and describe the end of the entry
      // frame.
      if (is_clearance_state(p.action_state) && !is_clearance_state(static_cast<std::uint8_t>(k.state >> 16))) {
        k.entry_frame = frame;
        k.entry_from = k.state;
        k.entry_task = k.task;
        k.entry_owner = g_ball_play.ball_owner == id;
        k.entry_ball_dir = g_ball.m.direction;
        k.entry_ball_speed = g_ball.m.speed;
        k.entry_facing = p.facing;
        k.run.clear();
        k.ran = false;
        k.run_frames = 0;
        k.motion_frames = 0;
        k.turn_run = 0;
        k.turn_motion = 0;
        // Makes the turn worked out below come to zero on the entry frame, instead of measuring
        // against a facing left from an earlier clearance.
        k.last_facing = p.facing;
      }
      if (is_clearance_state(p.action_state)) {
        // The run in: the entry sub-states and sub-state 1 of 10 and 65.
        const bool running = (p.action_state == kActFirstTimeKick || p.action_state == kActFirstTimeTakeOver) &&
                             (p.sub_state <= 1 || p.sub_state == 16 || p.sub_state == 19);
        // Must be worked out before last_facing is overwritten on the next line.
        const int turned = turn_toward_line(p, k.last_facing, p.facing);
        k.last_facing = p.facing;
        if (running) {
          k.ran = true;
          k.run_end_facing = p.facing;
          k.run_frames += 1;
          // The entry sub-states count as run-in frames, but their turning is left out of the sum.
          if (p.sub_state == 1) k.turn_run += turned;
        } else {
          // Counted with or without a run in, though the report adds it up only for strikes that
          // had one. The turn is kept only after a run.
          k.motion_frames += 1;
          if (k.ran) k.turn_motion += turned;
        }
        if (list_runs) {
          const MotionPlayer* mp = motion_player_of(p);
          // Distance over the ground; the ball's height is left out.
          const float bd = std::sqrt((g_ball.m.x - p.x) * (g_ball.m.x - p.x) + (g_ball.m.z - p.z) * (g_ball.m.z - p.z));
          char row[256];
          std::snprintf(row, sizeof row,
                        "    +%u %u/%u m %u f%.1f fa %04x mv %04x wa %04x ac %04x mode %u sp %d ts %04x ba %04x bd %.0f "
                        "tgt (%.0f,%.0f) ball dir %04x sp %d",
                        frame - k.entry_frame, p.action_state, p.sub_state, mp ? mp->motion_id : 0,
                        mp ? static_cast<double>(mp->frame) : 0.0, p.facing, p.move_angle, p.wanted_angle, p.chase_angle,
                        p.chase_word_a, static_cast<int>(p.speed), p.turn_step, p.ball_angle, static_cast<double>(bd),
                        static_cast<double>(p.target_x), static_cast<double>(p.target_z), g_ball.m.direction,
                        static_cast<int>(g_ball.m.speed));
          k.run.push_back(row);
        }
      }
    }
    const std::uint8_t toucher = g_ball_play.touch_ids[0];
    // The same man touching twice leaves the id unchanged, so a frame count that has dropped also
    // marks a touch: 40 last frame and 0 now means he played it again.
    const bool new_touch = toucher != last_toucher || g_ball_play.touch_frames[0] < last_frames;
    // Compares with last frame's ball, so it has to come before last_speed and last_direction are
    // updated below.
    const bool struck = ball_struck_since(last_speed, last_direction);
    last_toucher = toucher;
    last_frames = g_ball_play.touch_frames[0];
    last_speed = g_ball.m.speed;
    last_direction = g_ball.m.direction;
    const bool a_player = is_player_id(toucher) && toucher <= 22;
    // A clearance struck this frame, or a ball that ran into a man shaping
    // to clear it, as the observer counts them.
    std::uint8_t states[23];
    read_action_states(states);
    const bool in_play = g_match_frame.stack.level[0] == kPhasePlay && open;
    const TouchKind kind = clearances.frame(states, toucher, new_touch, struck, g_ball.state == kBallDeflected, in_play);
    if (w.active) {
      if (a_player && new_touch && !(toucher == w.kicker && frame == w.frame)) {
        // Sides are compared, not men, so the kicker reaching his own clearance again counts as a
        // team-mate.
        close(side_of_id(toucher) == side_of_id(w.kicker) ? 0 : 1);
      } else {
        // Kept from the first frame beyond a line, since the situation may change later, when the
        // ball has moved on. It stands before the stoppage test so that a crossing in the same
        // frame is still caught.
        if (!w.crossed && (std::fabs(g_ball.m.z) > kTouchLineZ || std::fabs(g_ball.m.x) > kGoalLineX)) {
          w.crossed = true;
          w.cross_x = g_ball.m.x;
          w.cross_z = g_ball.m.z;
          w.cross_y = g_ball.m.y;
          w.cross_speed = g_ball.m.speed;
          w.cross_frame = frame - w.frame;
        }
        // Only the frame on which open play stops is looked at. A situation other than throw-in,
        // corner or goal kick falls to 5, "other".
        if (was_open && !open) {
          const int end = situation == kSituationThrowIn ? 2 : situation == kSituationCorner ? 3
                          : situation == kSituationGoalKick ? 4 : 5;
          if (end == 2) {
            if (std::fabs(kTouchLineZ - std::fabs(w.kicker_z)) < kNearLine) r.throw_ins_near_line[w.how] += 1;
            // Uses the distance at the strike, not the one when the ball goes out.
            if (w.near_opponent > kUnpressed) r.throw_ins_unpressed[w.how] += 1;
            char buf[256];
            std::snprintf(buf, sizeof buf, " | out (%.0f,%.0f) y %.0f sp %d at +%u", static_cast<double>(w.cross_x),
                          static_cast<double>(w.cross_z), static_cast<double>(w.cross_y), static_cast<int>(w.cross_speed),
                          w.cross_frame);
            r.out_list.push_back(w.kick + buf);
          }
          close(end);
        }
      }
    }
    // Most frames end here; more was already set by the step, so the loop test still works.
    if (kind != TouchKind::kClearance && kind != TouchKind::kDeflection) continue;
    const MatchPlayer& p = player_by_id(toucher);
    Track& k = t[toucher];
    const std::uint32_t rate = static_cast<std::uint32_t>(g_sim_rate.sim_fps);
    // Chosen means the choice came no later than the entry and at most one second of frames before
    // it, and he owned the ball then. At 60 frames a second, a choice at frame 100 covers an entry
    // at 130 but not at 170. Testing the order first keeps the unsigned subtraction from wrapping
    // round to a huge number.
    const int how = k.choice_frame != 0 && k.choice_frame <= k.entry_frame && k.entry_frame - k.choice_frame <= rate &&
                            k.entry_owner
                        ? 0
                        : 1;
    if (kind == TouchKind::kDeflection) {
      // The ball ran into him before his kick met it: no clearance.
      r.deflected[how] += 1;
      continue;
    }
    // Reached when the new strike did not register as a new touch, so the block above left the
    // earlier clearance open.
    if (w.active) close(5);
    w = Pending{};
    w.active = true;
    w.kicker = toucher;
    w.frame = frame;
    w.kicker_z = p.z;
    w.how = how;
    r.struck[w.how] += 1;
    // The query gives a squared distance; the root makes it comparable with kUnpressed.
    w.near_opponent = std::sqrt(static_cast<float>(nearest_opponent_dist_sq(&p)));
    // Turns x so that positive is toward the opponents' half for both sides; printed as mx beside
    // the plain position.
    const float s = (p.side & 1) == 0 ? 1.0f : -1.0f;
    const MotionPlayer* mp = motion_player_of(p);
    char origin[96];
    if (w.how == 0)
      std::snprintf(origin, sizeof origin, "chosen task %u/%u -%u at (%.0f,%.0f)", k.choice_task >> 16,
                    k.choice_task & 0xffffu, frame - k.choice_frame, static_cast<double>(k.choice_x),
                    static_cast<double>(k.choice_z));
    else
      std::snprintf(origin, sizeof origin, "first-time from %u/%u task %u/%u%s", k.entry_from >> 16,
                    k.entry_from & 0xffffu, k.entry_task >> 16, k.entry_task & 0xffffu, k.entry_owner ? " own" : "");
    char buf[640];
    std::snprintf(buf, sizeof buf,
                  "f%u fc%u %u %s | st %u/%u m %u at (%.0f,%.0f) mx %.0f gd %04x fa %04x mv %04x sp %d aim %04x low %d | ball dir %04x "
                  "sp %d vy %.0f | land (%d,%d) | opp %.0f | entry -%u ball dir %04x sp %d fa %04x",
                  frame, g_match_frame.frame_counter, toucher, origin, p.action_state, p.sub_state, mp ? mp->motion_id : 0, static_cast<double>(p.x),
                  static_cast<double>(p.z), static_cast<double>(s * p.x), p.attack_angle, p.facing, p.move_angle, static_cast<int>(p.speed),
                  static_cast<unsigned>(p.action_param_b) & 0xffffu, p.action_flags, g_ball.m.direction,
                  static_cast<int>(g_ball.m.speed), static_cast<double>(g_ball.m.vertical_speed),
                  g_ball_play.landing_point_x, g_ball_play.landing_point_z, static_cast<double>(w.near_opponent),
                  frame - k.entry_frame, k.entry_ball_dir, static_cast<int>(k.entry_ball_speed), k.entry_facing);
    w.kick = buf;
    // Appended only if a direction was noted since his last printed one. buf can be reused because
    // w.kick already holds its own copy of the text.
    if (g_steps_seen[toucher] && k.entry_frame != 0) {
      const ClearanceDirectionSteps& d = g_steps_of[toucher];
      std::snprintf(buf, sizeof buf,
                    " | dir class %d base %04x by class %04x held %04x nudged %04x off goal %04x result %04x%s%s kept %04x "
                    "chase %04x",
                    d.kind, d.base, d.by_class, d.held, d.nudged, d.off_goal, d.result, d.to_touch_line ? " to touch" : "",
                    d.turned_to_facing ? " turned" : "", d.kept, d.chase);
      w.kick += buf;
      g_steps_seen[toucher] = false;
    }
    // Sums of raw angle units, turned into mean degrees only when the report is formatted.
    r.toward_line_entry[w.how] += toward_line(p, k.entry_facing);
    r.toward_line_strike[w.how] += toward_line(p, p.facing);
    // The player loop has already handled this frame, so the frame counts and turns run up to and
    // include the strike.
    if (k.ran) {
      r.with_run[w.how] += 1;
      r.toward_line_run_end[w.how] += toward_line(p, k.run_end_facing);
      r.run_frames[w.how] += k.run_frames;
      r.motion_frames[w.how] += k.motion_frames;
      r.turn_in_run[w.how] += k.turn_run;
      r.turn_in_motion[w.how] += k.turn_motion;
    }
    for (const std::string& row : k.run) w.kick += "\n" + row;
  }
  // Taken out once the match is over, so later matches no longer write into these arrays.
  g_clearance_direction_watch = nullptr;
  r.match = observer.report();
  return r;
}

std::string format_clearance_report(const ClearanceReport& r) {
  char buf[256];
  std::string out;
  // Prints the chosen count first and the first-time count second, under the heading added below.
  const auto line = [&](const char* name, const int v[2]) {
    std::snprintf(buf, sizeof buf, "%-26s %8d %8d\n", name, v[0], v[1]);
    out += buf;
  };
  out += "clearances                   chosen first-time\n";
  line("  struck", r.struck);
  line("  to a team-mate", r.to_mate);
  line("  to an opponent", r.to_opponent);
  line("  out for a throw-in", r.throw_ins);
  line("    from near the line", r.throw_ins_near_line);
  line("    no opponent within 1024", r.throw_ins_unpressed);
  line("  out for a corner", r.corners);
  line("  out for a goal kick", r.goal_kicks);
  line("  other end", r.other_end);
  std::snprintf(buf, sizeof buf, "%-26s %8d\n", "lofted clearance choices", r.lofted_choices);
  out += buf;
  std::snprintf(buf, sizeof buf, "%-26s %8d %8d\n", "deflected off the kicker", r.deflected[0], r.deflected[1]);
  out += buf;
  // Degrees of facing toward the near touch line, against his guide direction.
  const auto degrees = [&](const char* name, const double v[2], const int n[2]) {
    // Mean in degrees, with 65536 units to 360: a sum of 16384 over two clearances gives 45.0. An
    // empty column prints 0.0 instead of dividing by zero.
    std::snprintf(buf, sizeof buf, "%-26s %8.1f %8.1f\n", name, n[0] ? v[0] * 360.0 / 65536.0 / n[0] : 0.0,
                  n[1] ? v[1] * 360.0 / 65536.0 / n[1] : 0.0);
    out += buf;
  };
  out += "facing toward the line (deg)\n";
  degrees("  at the entry", r.toward_line_entry, r.struck);
  degrees("  at the strike", r.toward_line_strike, r.struck);
  line("  with a run in", r.with_run);
  degrees("  at the run's end", r.toward_line_run_end, r.with_run);
  degrees("  turned in the run in", r.turn_in_run, r.with_run);
  degrees("  turned in the kick", r.turn_in_motion, r.with_run);
  line("  run-in frames", r.run_frames);
  line("  kick-motion frames", r.motion_frames);
  for (int half = 0; half < 2; ++half) {
    // The count goes first in the pair so that sorting orders by it. Sorting through reverse
    // iterators puts the largest first, and equal counts fall back to the higher state key. The
    // line stops after 16 exits.
    std::vector<std::pair<int, std::uint32_t>> exits;
    for (const auto& [to, n] : r.run_exits[half]) exits.push_back({n, to});
    std::sort(exits.rbegin(), exits.rend());
    out += half == 0 ? "run to ball 27/2 left, own half:" : "run to ball 27/2 left, other half:";
    for (std::size_t i = 0; i < exits.size() && i < 16; ++i) {
      std::snprintf(buf, sizeof buf, " %u/%u %d", exits[i].second >> 16, exits[i].second & 0xffffu, exits[i].first);
      out += buf;
    }
    out += "\n";
  }
  for (const std::string& s : r.out_list) out += "clear-out: " + s + "\n";
  for (const std::string& s : r.all_list) out += "clear: " + s + "\n";
  return out;
}

}  // namespace kvtest

/*
 * Plays an observed match to its end and prints two things as it goes: a trace of the passes the
 * observer counts as received offside, and a log of the referee's own offside watch. After each
 * step the game's global state is copied into a ring of recent frames. The watch is then compared
 * with the frame before, a new kick takes a copy of the current frame, and a rise in the offside
 * count prints the story from choice to kick. The order within a frame matters, because the kick
 * copy and the choice it carries must already hold this frame's values.
 */
#include "match/harness/offside_watch.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/offside.h"

namespace kvtest {

namespace {

// Each man as the frame ended.
struct ManFrame {
  float x = 0.0f, z = 0.0f, target_x = 0.0f;
  // How far he stands beyond the line the observer judges by.
  float judged = 0.0f;
  std::uint8_t job = 0, phase = 0, state = 0, receiver = 0;
  std::int32_t sub = 0, speed = 0;
  std::uint16_t move = 0;
  float target_z = 0.0f;
  std::int32_t task = 0, target = 0;
  std::uint32_t subtask = 0;
};
struct Frame {
  std::uint32_t n = 0;
  // Indexed by player id, 1 to 22; slot 0 is never filled and stays zero.
  ManFrame man[23];
  float line[2] = {};
  float ball_x = 0.0f;
  std::uint16_t watch_mask = 0;
};
// About ten seconds at either rate.
constexpr std::size_t kRing = 640;

// The latest pass choice of each passer: the frame, the man chosen, the pass
// task's sub-task and the task and sub-task it came from; and apart from it
// his latest ball played to a man (the receiver he kicks for, set as the
// pass task plays the ball or a long ball is played at once).
struct Choice {
  std::uint32_t frame = 0;
  std::uint8_t receiver = 0;
  std::uint32_t subtask = 0;
  std::int32_t from_task = 0;
  std::uint32_t from_subtask = 0;
};

// His attack direction (+1 toward +x) and the index of the opponents' lines.
float sign_of(const MatchPlayer& m) { return (m.side & 1) == 0 ? 1.0f : -1.0f; }
int other_side(const MatchPlayer& m) { return (m.side & 1) ^ 1; }

// The referee's own watch from a pass that marked a man to its end: the
// marked men, and for each the nearest he came to the ball point and the
// frames he spent going for the ball.
struct MarkTrace {
  // True from the frame a watch is opened until close_mark lists it; the other fields count only
  // while it is set.
  bool open = false;
  std::uint32_t frame = 0;
  std::uint8_t passer = 0, side = 0, toucher = 0;
  // Bit i stands for player first + i, where first is 1 for an even side and 12 for an odd one. On
  // side 1, bit 3 is p15. It is a copy from the opening frame, so the marked men can still be
  // listed after the referee's mask has been cleared.
  std::uint16_t mask = 0;
  float near[11] = {};
  int going[11] = {};
};

// State 27 counts only while its sub-state is neither 64 nor 160; the other three states count
// whatever their sub-state.
bool chasing_ball(const MatchPlayer& p) {
  const std::uint8_t s = p.action_state;
  return s == 11 || s == 2 || s == 3 || (s == 27 && p.sub_state != 64 && p.sub_state != 160);
}

// Lists a watch that ended this frame: how it ended and what each marked man
// did meanwhile.
void close_mark(MarkTrace& t, int index, std::uint32_t frame, const char* how) {
  // The toucher, situation, ball state and whistle timer are read live as the watch ends, while
  // the mask, side and passer come from the trace as it was opened.
  const OffsideWatch& w = g_offside_watch;
  const std::uint8_t toucher = g_ball_play.touch_ids[0];
  const int first = (t.side & 1) == 0 ? 1 : 12;
  // The range test comes first, so that the shift is only made with an amount from 0 to 10.
  const bool marked = toucher >= first && toucher < first + 11 && ((t.mask >> (toucher - first)) & 1u) != 0;
  std::printf("watch %d: pass F%u by p%u, mask %x; ended F%u (%u frames): %s; newest toucher p%u (%s), "
              "his state %d.%d, situation %u, ball state %u, whistle %d\n",
              index, t.frame, t.passer, t.mask, frame, frame - t.frame, how, toucher,
              toucher > 22 ? "none" : ((toucher >= first && toucher < first + 11) ? (marked ? "marked" : "mate") : "opponent"),
              toucher <= 22 ? player_by_id(toucher).action_state : -1, toucher <= 22 ? player_by_id(toucher).sub_state : -1,
              g_match_frame.stack.level[1], g_ball.state, w.whistle_timer);
  for (int i = 0; i < 11; ++i)
    if ((t.mask >> i) & 1u)
      std::printf("    marked p%d: nearest the ball point %.0f, frames going for the ball %d\n", first + i, t.near[i],
                  t.going[i]);
  t.open = false;
}

}  // namespace

MatchReport trace_offside_passes(const ObserverOptions& options) {
  setup_observed_match(options);
  MatchObserver observer(options);
  std::vector<Frame> ring(kRing);
  Choice choice[23], play[23];
  Choice kick_play;
  std::uint32_t frame = 0;
  std::uint8_t kicker = 0;
  std::uint32_t kicks = 0;
  // Kicks that renewed the same kicker's kick (a second strike before
  // another man touched the ball).
  int restrikes = 0;
  std::uint32_t first_strike = 0;
  Frame kick;
  std::uint8_t kick_by = 0;
  Choice kick_choice;
  int listed = 0;
  MarkTrace mark;
  int marks = 0, calls = 0;
  std::uint16_t seen_mask = 0;
  std::int32_t seen_frames = 0;
  bool more = true;
  while (more) {
    // The result is tested only at the top of the loop, so the frame of the last step is still
    // recorded and examined.
    more = observer.step();
    ++frame;
    Frame& f = ring[frame % kRing];
    // Adding kRing before subtracting keeps the unsigned index from wrapping below zero. On frame
    // 1 this is slot 0, still all zero, so a task or receiver already set then counts as a change.
    const Frame& prev = ring[(frame + kRing - 1) % kRing];
    f.n = frame;
    const LengthPlaces at = length_places_now();
    for (std::uint8_t id = 1; id <= 22; ++id) {
      const MatchPlayer& m = player_by_id(id);
      ManFrame& w = f.man[id];
      w.x = m.x, w.z = m.z, w.target_x = m.target_x, w.target_z = m.target_z;
      w.judged = offside_margin(at, m.team & 1, sign_of(m), id);
      w.job = m.job, w.phase = m.job_phase, w.state = m.action_state, w.receiver = m.receiver;
      w.sub = m.sub_state, w.speed = m.speed, w.move = m.move_angle;
      w.task = m.ai_task, w.target = m.ai_target, w.subtask = m.ai_subtask;
      const ManFrame& b = prev.man[id];
      // A choice is the frame a man takes up the pass task or changes its target while on it. If
      // his target goes from 7 to 9 mid-task, a new choice is stored and its from_task is the pass
      // task itself.
      if (m.ai_task == kTaskPass && (b.task != kTaskPass || b.target != m.ai_target) && m.ai_target >= 1 &&
          m.ai_target <= 22)
        choice[id] = {frame, static_cast<std::uint8_t>(m.ai_target), m.ai_subtask, b.task, b.subtask};
      // Only a change of receiver is stored, so a value that stays the same keeps the frame at
      // which it first appeared.
      if (m.ai_task != kTaskPass && m.receiver != b.receiver && m.receiver >= 1 && m.receiver <= 22)
        play[id] = {frame, m.receiver, 0, 0, 0};
    }
    const TeamLinesRecord& lines = g_team_positions.lines;
    f.line[0] = lines.offside_x[0];
    f.line[1] = lines.offside_x[1];
    f.ball_x = g_ball.m.x;
    f.watch_mask = g_offside_watch.mask;
    {
      const OffsideWatch& w = g_offside_watch;
      // The mask can stay set across passes, so a new pass is also recognised by the frame counter
      // falling, say from 40 to 1, or by a different set of marked men.
      const bool fresh = w.mask != 0 && w.watched_side != kNoWatchedSide &&
                         (seen_mask == 0 || w.frames_since_pass < seen_frames || w.mask != seen_mask);
      if (mark.open) {
        // The first matching reason is the one printed, so an armed whistle wins over a new pass
        // seen in the same frame.
        if (w.whistle_timer != kNoWhistle) {
          ++calls;
          close_mark(mark, marks, frame, "whistle timer armed");
        } else if (fresh) {
          close_mark(mark, marks, frame, "a new pass marked again");
        } else if (w.mask == 0) {
          close_mark(mark, marks, frame, "mask cleared");
        } else if (w.watched_side == kNoWatchedSide) {
          close_mark(mark, marks, frame, "watched side ended, mask kept");
        }
      }
      // A watch closed above by a new pass is opened again here in the same frame. While the
      // whistle timer is armed none is opened.
      if (fresh && w.whistle_timer == kNoWhistle) {
        mark = MarkTrace{};
        mark.open = true;
        mark.frame = frame;
        mark.passer = w.passer;
        mark.side = w.watched_side;
        mark.mask = w.mask;
        // Starts far above any distance on the pitch, so the first frame measured replaces it.
        for (float& n : mark.near) n = 1e9f;
        // The toucher at the opening is the baseline; only a later change is printed as a new one.
        mark.toucher = g_ball_play.touch_ids[0];
        ++marks;
      }
      if (mark.open && g_ball_play.touch_ids[0] != mark.toucher) {
        // A new toucher while the watch runs: who, and in what state.
        mark.toucher = g_ball_play.touch_ids[0];
        if (mark.toucher <= 22) {
          const MatchPlayer& t = player_by_id(mark.toucher);
          std::printf("    F%u new toucher p%u, state %u.%d, ball state %u, mask %x, watched side %u\n", frame,
                      mark.toucher, t.action_state, t.sub_state, g_ball.state, w.mask, w.watched_side);
        }
      }
      if (mark.open) {
        const int first = (mark.side & 1) == 0 ? 1 : 12;
        for (int i = 0; i < 11; ++i) {
          if (!((mark.mask >> i) & 1u)) continue;
          const MatchPlayer& m = player_by_id(static_cast<std::uint8_t>(first + i));
          // Distance uses x and z only, measured to the first entry of the ball's prediction.
          const float dx = m.x - g_ball.prediction.x[0], dz = m.z - g_ball.prediction.z[0];
          const float d = std::sqrt(dx * dx + dz * dz);
          if (d < mark.near[i]) mark.near[i] = d;
          if (chasing_ball(m)) ++mark.going[i];
        }
      }
      // Stored after the comparison and on every frame, with or without an open trace, since the
      // next frame's test for a new pass depends on both values.
      seen_mask = w.mask;
      seen_frames = w.frames_since_pass;
    }
    const std::uint8_t k = observer.kicker();
    if (k != 0 && observer.kicks() != kicks) {
      if (k == kicker) ++restrikes;
      else first_strike = frame;
      // Copied by value, because the ring slot is reused and the passer may choose again before
      // the ball is received. A second strike replaces the copy, while first_strike keeps the
      // frame of the first.
      kick = f;
      kick_choice = choice[k];
      kick_play = play[k];
      kick_by = k;
    }
    // Updated every frame, including to 0, so a strike counts as a renewal only if the same man
    // was also the kicker on the frame before.
    kicker = k;
    kicks = observer.kicks();
    if (observer.report().forward_passes_offside > listed) {
      listed = observer.report().forward_passes_offside;
      const std::uint8_t p = kick_by;
      // The newest toucher at the moment the count rises is taken as the receiver.
      const std::uint8_t r = g_ball_play.touch_ids[0];
      // Multiplying by the attack direction makes beyond the line positive for both sides. For a
      // man attacking toward -x at -3000 with the line at -2800, -1 * (-3000 + 2800) gives 200
      // beyond.
      const float s = sign_of(player_by_id(p));
      const int o = other_side(player_by_id(p));
      const ManFrame& pk = kick.man[p];
      const ManFrame& rk = kick.man[r];
      std::printf("offside pass %d: kick F%u (first strike F%u) p%u st %u task %d/%x -> p%u (received F%u) | at "
                  "the kick: job %u/%u, beyond the line by %.0f (line %.0f; the judged line by %.0f), target beyond by %.0f, ball %.0f behind "
                  "him, watch mask %x\n",
                  listed, kick.n, first_strike, p, pk.state, pk.task, pk.subtask, r, frame, rk.job, rk.phase,
                  s * (rk.x - kick.line[o]), kick.line[o], rk.judged, s * (rk.target_x - kick.line[o]),
                  s * (rk.x - kick.ball_x), kick.watch_mask);
      if (kick_choice.receiver == r && kick.n - kick_choice.frame < kRing && kick_choice.frame <= kick.n) {
        const Frame& c = ring[kick_choice.frame % kRing];
        const ManFrame& rc = c.man[r];
        // Frames are numbered from 1, so a printed F0 means he was not beyond the line on any
        // frame from choice to kick.
        std::uint32_t crossed = 0;
        for (std::uint32_t n = kick_choice.frame; n <= kick.n; ++n) {
          const Frame& g = ring[n % kRing];
          if (s * (g.man[r].x - g.line[o]) > 0.0f) {
            crossed = n;
            break;
          }
        }
        std::printf("    chosen F%u (%u frames before) sub-task %x from task %d/%x | then: job %u/%u, beyond by %.0f "
                    "(line %.0f), target beyond by %.0f; first beyond F%u\n",
                    kick_choice.frame, kick.n - kick_choice.frame, kick_choice.subtask, kick_choice.from_task,
                    kick_choice.from_subtask, rc.job, rc.phase, s * (rc.x - c.line[o]), c.line[o],
                    s * (rc.target_x - c.line[o]), crossed);
        // The second walk over the same span prints each frame, after the summary line that needed
        // the crossing frame first.
        for (std::uint32_t n = kick_choice.frame; n <= kick.n; ++n) {
          const Frame& g = ring[n % kRing];
          const ManFrame& m = g.man[r];
          std::printf("      F%u st %u.%d speed %d move %04x to target (%.0f, %.0f) job %u/%u x %.0f beyond %.0f "
                      "(judged %.0f) target beyond %.0f | passer st %u task %d/%x\n",
                      n, m.state, m.sub, m.speed, m.move, m.target_x - m.x, m.target_z - m.z, m.job, m.phase, m.x,
                      s * (m.x - g.line[o]), m.judged, s * (m.target_x - g.line[o]), g.man[p].state, g.man[p].task,
                      g.man[p].subtask);
        }
      } else {
        std::printf("    no pass task of p%u for p%u on record (latest: p%u at F%u)\n", p, r, kick_choice.receiver,
                    kick_choice.frame);
      }
      // Printed after either branch, as a ball can be played to him without a pass task on record.
      if (kick_play.receiver == r) std::printf("    ball played to him F%u\n", kick_play.frame);
    }
  }
  // A watch still running when the match ends would otherwise be counted below but never listed.
  if (mark.open) close_mark(mark, marks, frame, "end of the match");
  std::printf("referee's watch: %d passes marked a man, %d armed the whistle\n", marks, calls);
  std::printf("kicks renewed by the same kicker's strike %d\n", restrikes);
  return observer.report();
}

}  // namespace kvtest

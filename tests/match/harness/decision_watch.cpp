/*
 * Plays an observed match frame by frame and tallies how the computer players who own the ball
 * decide, run back under pressure and pass. watch_decisions steps the observer and the task watch,
 * then feeds the owner's state into one running Spell and one PassTally, both begun afresh when a
 * new spell opens. Some totals are counted on the frame they happen; those that depend on a whole
 * spell are added by close_spell, which therefore also runs once after the loop.
 * format_decision_report turns the finished report into text and changes nothing in it.
 */
#include "match/harness/decision_watch.h"

#include <cmath>
#include <cstdio>

#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/core/proximity.h"

namespace kvtest {
namespace {

// The running state of one spell on the ball. Owner 0 means no spell is open, and close_spell puts
// everything back to these defaults, so nothing carries over to the next owner.
struct Spell {
  std::uint8_t owner = 0;
  std::uint32_t frames = 0;
  bool tasked = false;
  bool late = false;
  bool pressed = false;
  // Both are forward_x values: pressed_x stays where he was first pressed in the spell, while
  // least_x sinks to the farthest back he has been since.
  float pressed_x = 0.0f, least_x = 0.0f;
  // The think interval's hold timer at the end of the last frame.
  std::int32_t hold_timer = 0;
  // Frames spent in a turning touch before he had a task.
  std::uint32_t turning_frames = 0;
  // The stretch of frames with an opponent within kPressedReach: where it
  // began and the farthest he has run back within one.
  bool in_stretch = false;
  float stretch_x = 0.0f, stretch_back = 0.0f;
  // Distance run back while pressed, by cause and by plan.
  float last_x = 0.0f;
  // His last task and step before the present frame's (a kick command ends
  // the task in the frame it is given).
  std::int32_t last_task = 0;
  std::uint32_t last_subtask = 0;
  // These sum each backward move on its own, without taking off ground regained, so they can add
  // up to more than pressed_x - least_x. They serve only to pick the main cause and plan.
  std::map<std::uint32_t, float> back_by_cause;
  std::map<std::uint8_t, float> back_by_plan;
};

// The key with the greatest distance. On a tie the smaller key wins, since the map runs in key
// order and only a strictly greater value replaces the best; an empty map gives the zero key.
template <typename K>
K largest(const std::map<K, float>& m) {
  K best{};
  float most = -1.0f;
  for (const auto& [k, v] : m)
    if (v > most) {
      most = v;
      best = k;
    }
  return best;
}

// What moves him this frame: the side's dribble run, else his task step.
std::uint32_t retreat_cause(const MatchPlayer& p) {
  const std::uint8_t run = side_ai(&p).counter;
  // Only the high four bits of the run value go into the key: 0x25 gives 0x10002, printed as
  // "run2".
  if (run != 0) return kRetreatRunKey + (run >> 4);
  // Task in the upper part, step in the low byte: task 14, step 3 gives 0xE03, printed as "t14.3".
  // Tasks below 256 stay under kRetreatRunKey, so the two kinds of key do not meet.
  return (static_cast<std::uint32_t>(ball_player_task(p)) << 8) | (p.ai_subtask & 0xffu);
}

bool kick_state(std::uint16_t state) {
  switch (state) {
    case kActGaugeKick:
    case kActKickRun:
    case kActKickRunOther:
    case kActFirstTimePass:
    case kActFirstTimeStrike:
    case kActFirstTimeKick:
    case kActFirstTimeTakeOver: return true;
    default: return false;
  }
}

// In a kick of his own, or with one queued behind the state he is in.
bool kicking(const MatchPlayer& p) { return kick_state(p.action_state) || kick_state(p.return_state); }

// Mirrors x for odd sides, so that for either side a falling value means running back toward his
// own goal.
float forward_x(const MatchPlayer& p) { return (p.side & 1) == 0 ? p.x : -p.x; }

float attack_sign(const MatchPlayer& p) { return (p.side & 1) == 0 ? 1.0f : -1.0f; }

// The receiver stands in an offside place (the observer's one judgement).
bool in_offside_place(const MatchPlayer& passer, const MatchPlayer& r) {
  return in_offside_place(length_places_now(), passer.team & 1, attack_sign(passer), r.id);
}

// The pass tasks that name a receiver in the job-target field: the pass
// task and the long-ball task.
constexpr std::int32_t kPassTask = 10, kLongBallTask = 14;

// Books what is known only once a spell is over, then clears it. Calling it with no spell open
// does no harm. Each spell ends up in just one of tasked_in_time, late and released_untasked; one
// cut short by a stoppage before he decided counts as released.
void close_spell(Spell& s, DecisionReport& r) {
  if (s.owner != 0) {
    if (s.tasked) {
      // counted when the task came
    } else if (!s.late) {
      ++r.released_untasked;
    }
    if (s.pressed) {
      // Net ground lost since he was first pressed: pressed at 3000 and at worst back at 200 gives
      // 2800, over the 2560 limit. Being over it implies some backward frames, so the cause and
      // plan maps are not empty here.
      const float back = s.pressed_x - s.least_x;
      if (back > r.longest_retreat) r.longest_retreat = back;
      if (back > kRetreatLimit) {
        ++r.retreats_over_limit;
        ++r.retreat_causes[largest(s.back_by_cause)];
        ++r.retreat_plans[largest(s.back_by_plan)];
      }
      // Measured from the start of a stretch rather than from pressed_x, so it is tested on its
      // own and not inside the check above.
      if (s.stretch_back > kRetreatLimit) ++r.retreats_while_pressed;
    }
  }
  s = Spell{};
}

}  // namespace

float beyond_offside_line(const MatchPlayer& passer, const MatchPlayer& r) {
  return offside_margin(length_places_now(), passer.team & 1, attack_sign(passer), r.id);
}

void PassTally::start_spell() { *this = PassTally{}; }

void PassTally::observe(const MatchPlayer& p, DecisionReport& r) {
  const std::int32_t task = ball_player_task(p);
  // In other tasks the target field is not taken as a receiver, so it reads as 0 and names nobody.
  const std::int32_t target = task == kPassTask || task == kLongBallTask ? p.ai_target : 0;
  const bool mate = is_player_id(static_cast<std::uint8_t>(target)) && target <= 22 && target != p.id &&
                    side_of_id(static_cast<std::uint8_t>(target)) == side_of_id(p.id);
  // A new mode or target of the pass task is the frame its receiver test
  // passed him.
  if (mate && (task != task_ || p.ai_subtask != subtask_ || target != target_)) {
    named_[target] = true;
    // Overwritten each time he is named again, so a pass is judged by the latest choice of that
    // receiver.
    named_beyond_[target] = beyond_offside_line(p, player_by_id(static_cast<std::uint8_t>(target)));
  }
  // Stored even when the task is 0, so taking up the same task and target again after a gap counts
  // as a new naming.
  task_ = task;
  subtask_ = p.ai_subtask;
  target_ = target;
  if (task != 0) last_task_ = task, last_subtask_ = p.ai_subtask;
  const std::uint8_t aimed = is_aimed_pass(p) ? p.receiver : 0;
  // The aim can stand for several frames; the flag counts it on the first one. A second pass to
  // the same man within one spell is not counted again.
  if (aimed == 0 || counted_[aimed]) return;
  counted_[aimed] = true;
  ++r.aimed_passes;
  if (!in_offside_place(p, player_by_id(aimed))) return;
  ++r.offside_receivers;
  const char* chosen = "not named";
  // Sorted by the margin when he was named, not now: 40 beyond then counts as chosen beyond, while
  // exactly 0 or less counts as chosen onside.
  if (!named_[aimed]) ++r.offside_not_named;
  else if (named_beyond_[aimed] > 0.0f) ++r.offside_chosen_beyond, chosen = "chosen";
  else ++r.offside_chosen_onside, chosen = "chosen";
  char note[160];
  std::snprintf(note, sizeof note, " [frame %u passer %u after task %d.%u to %u, %.0f beyond; %s", g_match_frame.frame_counter, p.id,
                last_task_, last_subtask_, aimed,
                static_cast<double>(beyond_offside_line(p, player_by_id(aimed))), chosen);
  r.offside_notes += note;
  // The note's bracket is still open here, so the margin at the naming can be added before it is
  // closed.
  if (named_[aimed]) {
    std::snprintf(note, sizeof note, " at %.0f", static_cast<double>(named_beyond_[aimed]));
    r.offside_notes += note;
  }
  r.offside_notes += "]";
}

std::int32_t ball_player_task(const MatchPlayer& p) { return p.job == kBallPlayerJob ? p.ai_task : 0; }

bool has_decided(const MatchPlayer& p) {
  // The kick counter belongs to the side, so it speaks for this man only while he holds the
  // ball-player job.
  return ball_player_task(p) != 0 || kick_state(p.return_state) ||
         (p.job == kBallPlayerJob && side_ai(&p).frames_since_kick_task == 0);
}

DecisionReport watch_decisions(const ObserverOptions& options) {
  DecisionReport r;
  setup_observed_match(options);
  MatchObserver observer(options);
  // Whole frames, rounded down: at a rate of 50 this is 25, and a spell turns late on its 26th
  // frame.
  const std::uint32_t half_second = static_cast<std::uint32_t>(options.rate / 2);
  Spell spell;
  TaskWatch tasks;
  PassTally passes;
  bool more = true;
  while (more) {
    // The frame is examined even when step returns false, so the last one is not lost.
    more = observer.step();
    // Stepped before the early continue below, so the task watch also sees frames that belong to
    // no spell.
    tasks.step();
    const std::uint8_t owner = g_ball_play.ball_owner;
    const bool open = get_game_state(1) == kSituationOpenPlay;
    // A ball beyond the lines is nobody's to win, whoever touched it last.
    const bool on_pitch = std::fabs(g_ball.m.x) <= kGoalLineX && std::fabs(g_ball.m.z) <= kTouchLineZ;
    // The order matters: the id is checked before player_by_id is called with it.
    const bool computer =
        on_pitch && is_player_id(owner) && owner <= 22 && !is_pad_controlled(&player_by_id(owner)) &&
        !keeper_with_ball_in_hands(player_by_id(owner));
    // Runs before the continue, so a stoppage or a change of owner ends the spell at once, and the
    // same player winning the ball again after a break starts a new one.
    if (!open || !computer || owner != spell.owner) close_spell(spell, r);
    if (!open || !computer) continue;
    MatchPlayer& p = player_by_id(owner);
    if (spell.owner == 0) {
      spell.owner = owner;
      ++r.spells;
      passes.start_spell();
    }
    ++spell.frames;
    passes.observe(p, r);
    const std::int32_t task = ball_player_task(p);
    if (task != 0) {
      spell.last_task = task;
      spell.last_subtask = p.ai_subtask;
    }
    if (p.job == kBallPlayerJob)
      ++r.task_frames[task];
    else
      ++r.other_job_frames[p.job];
    ++r.plan_frames[side_ai(&p).attack_plan];
    // Tested before the lateness check, so a decision first seen on the very frame that would make
    // him late still counts as in time. A decision after that sets tasked but leaves the spell
    // counted as late.
    if (!spell.tasked && has_decided(p)) {
      spell.tasked = true;
      if (!spell.late) ++r.tasked_in_time;
    }
    if (!spell.tasked && p.action_state == kActTouch && turning_in_state_2(&p)) ++spell.turning_frames;
    if (!spell.tasked && !spell.late && spell.frames > half_second) {
      spell.late = true;
      ++r.late;
      // These causes are not exclusive: one late spell can raise several of them, so they need not
      // add up to the late count.
      if (p.ball_dist > kFollowReach) ++r.late_following;
      if (kicking(p)) ++r.late_kicking;
      if (p.action_state == kActTouch && turning_in_state_2(&p)) ++r.late_turning_touch;
      if (spell.hold_timer != 0) ++r.late_think_held;
      if (spell.turning_frames != 0) ++r.late_after_turning_touch;
      char note[160];
      std::snprintf(note, sizeof note, " [frame %u player %u job %u state %u sub %u ball %u hold %d turning %u]",
                    g_match_frame.frame_counter, p.id, p.job, p.action_state, p.sub_state, p.ball_dist, spell.hold_timer,
                    spell.turning_frames);
      r.late_notes += note;
    }
    // Saved after the lateness check, which thus sees the timer as it stood at the end of the
    // frame before.
    spell.hold_timer = decision_fields::ai_hold_timer(&p);
    if (!spell.tasked && spell.frames > r.longest_untasked_frames) {
      r.longest_untasked_frames = spell.frames;
      r.untasked_player = p.id;
      r.untasked_job = p.job;
      r.untasked_state = p.action_state;
    }
    const float x = forward_x(p);
    const bool pressed_now = nearest_opponent_within(&p, kPressedReach);
    if (!spell.pressed && pressed_now) {
      spell.pressed = true;
      ++r.pressed_spells;
      // All three start at the present place, so ground lost before the pressure came is not
      // counted.
      spell.pressed_x = spell.least_x = spell.last_x = x;
    }
    // Once pressed, he is followed to the end of the spell even if the opponent drops off. This
    // must come before last_x is updated, or the difference would be zero.
    if (spell.pressed && x < spell.last_x) {
      spell.back_by_cause[retreat_cause(p)] += spell.last_x - x;
      spell.back_by_plan[side_ai(&p).attack_plan] += spell.last_x - x;
    }
    spell.last_x = x;
    if (spell.pressed && x < spell.least_x) spell.least_x = x;
    // A new stretch starts when an opponent comes near again. The longest run back is kept across
    // stretches: from 1000 to -1600 gives 2600.
    if (pressed_now && !spell.in_stretch) spell.stretch_x = x;
    spell.in_stretch = pressed_now;
    if (pressed_now && spell.stretch_x - x > spell.stretch_back) spell.stretch_back = spell.stretch_x - x;
  }
  // The match can end with a spell still open; without this its retreat or untasked release would
  // go uncounted.
  close_spell(spell, r);
  r.tasks = tasks.figures();
  r.match = observer.report();
  return r;
}

std::string format_decision_report(const DecisionReport& r) {
  char line[1024];
  std::snprintf(line, sizeof line,
                "computer spells on the ball %d: task within 0.5 s %d, ball gone untasked %d, late %d "
                "(of them following the ball ahead of him %d, in a kick of his own %d, in a turning touch %d, held by the think interval %d, "
                "after frames of a turning touch %d; "
                "longest untasked %u frames: player %u, job %u, state %u)\n"
                "pressed carriers %d: ran back over 10 m %d (longest %.0f units; 10 m in one stretch with an opponent within %.0f: %d)\n"
                "aimed computer passes %d: to a man in an offside place %d (chosen beyond the line %d, chosen onside %d, "
                "not named by his task %d)\n"
                "longest task step %.1f s (player %u, task %d, step %u); shot presses %d %d; shots struck %d %d; "
                "struck as first-time kicks (a pass event) %d %d; presses never struck %d %d (ball 400 or more off at the press %d %d)\n"
                "lofted presses from out wide %d %d %d %d (team 0 z<0 z>=0, team 1 z<0 z>=0)\n",
                r.spells, r.tasked_in_time, r.released_untasked, r.late, r.late_following, r.late_kicking, r.late_turning_touch, r.late_think_held, r.late_after_turning_touch, r.longest_untasked_frames, r.untasked_player,
                r.untasked_job, r.untasked_state,
                r.pressed_spells, r.retreats_over_limit, static_cast<double>(r.longest_retreat),
                static_cast<double>(kPressedReach), r.retreats_while_pressed, r.aimed_passes,
                r.offside_receivers, r.offside_chosen_beyond, r.offside_chosen_onside, r.offside_not_named,
                static_cast<double>(r.tasks.longest_step_frames) / r.match.rate,
                r.tasks.longest_player, r.tasks.longest_task, r.tasks.longest_subtask, r.tasks.shot_presses[0],
                r.tasks.shot_presses[1], r.tasks.shot_kicks[0], r.tasks.shot_kicks[1], r.tasks.first_time_presses[0], r.tasks.first_time_presses[1], r.tasks.unstruck_presses[0],
                r.tasks.unstruck_presses[1], r.tasks.unstruck_far[0], r.tasks.unstruck_far[1], r.tasks.crosses[0][0],
                r.tasks.crosses[0][1], r.tasks.crosses[1][0], r.tasks.crosses[1][1]);
  std::string out = line;
  // The notes grow with the match, so they are joined to the string directly instead of passing
  // through the fixed line buffer.
  if (!r.late_notes.empty()) out += "late spells:" + r.late_notes + "\n";
  if (!r.offside_notes.empty()) out += "offside passes:" + r.offside_notes + "\n";
  if (!r.tasks.unstruck_notes.empty()) out += "shot presses never struck (frame:player:ball distance>end state/job):" + r.tasks.unstruck_notes + "\n";
  out += "runs back over 10 m by cause:";
  for (const auto& [k, n] : r.retreat_causes) {
    // Undoes the packing of retreat_cause. As the map is sorted, the task causes print first and
    // the dribble runs after them.
    if (k >= kRetreatRunKey)
      std::snprintf(line, sizeof line, " run%u %d", k - kRetreatRunKey, n);
    else
      std::snprintf(line, sizeof line, " t%u.%u %d", k >> 8, k & 0xffu, n);
    out += line;
  }
  // Each count of a map as " <prefix><key> <count>".
  const auto append_counts = [&out](const auto& counts, const char* prefix) {
    char item[48];
    for (const auto& [k, n] : counts) {
      // The maps have keys of different integer types; the cast lets one format serve them all and
      // prints byte keys as numbers.
      std::snprintf(item, sizeof item, " %s%d %d", prefix, static_cast<int>(k), n);
      out += item;
    }
  };
  out += "; by plan:";
  append_counts(r.retreat_plans, "p");
  out += "\nball player frames by task:";
  append_counts(r.task_frames, "t");
  out += "; outside the ball-player job, by job:";
  append_counts(r.other_job_frames, "j");
  out += "; by plan:";
  append_counts(r.plan_frames, "p");
  out += "\n";
  return out;
}

}  // namespace kvtest

// Camera kind 22 and the scene-script interpreter (see director_camera.h).
//
// A script is a table of nodes; node 0 ends a run and a run starts at
// node 1. Inside a node the commands run in order; a command either goes on
// (tests clear the condition flag when they fail) or is done and names the
// next node. Priorities decide between the current shot and a proposal:
// before the shot's minimum time only a priority of 1000 cuts in, between
// minimum and maximum the needed priority falls off with the square of the
// time gone, and after the maximum any proposal is taken.
#include "presentation/director_camera.h"

#include <cmath>
#include <cstdint>

#include "graphics/data/view_params.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/stat_queries.h"
#include "match/motion/motion_player.h"
#include "match/scenes/period_end.h"
#include "presentation/camera_kinds.h"
#include "presentation/camera_local.h"
#include "presentation/match_camera.h"
#include "presentation/scenes/scene_camera_bank.h"
#include "core/memory_area.h"

// Holds the running shot, the proposal being built, the scores and the script timers.
// director_camera_step clears it at the start of a scene.
DirectorState g_director;
// Kept apart from g_director so that the loaded scripts outlast the reset at the start of each
// scene.
SceneScriptSetState g_scene_scripts;

void reset_director_camera() { g_director = DirectorState{}; }
void reset_scene_scripts() { g_scene_scripts = SceneScriptSetState{}; }

namespace {

using Cmd = SceneScriptCommand;

// Ranking criteria (criterion, weight) ending with criterion 0.
struct Criterion {
  int criterion, weight;
};
// A side 0 figure whose role bits are 2 and whose stat count is not zero scores 30 + 5 + 20 = 55.
constexpr Criterion kCriteria[] = {{1, 30}, {2, 30}, {3, 2}, {4, 5}, {5, 10}, {6, 20}, {0, 0}};

constexpr float kScriptInterval = 0.1f;
constexpr std::uint32_t kCutInPriority = 1000;
// Just below kCutInPriority, so a forced shot still waits for the running shot's minimum time.
constexpr std::uint32_t kForcedPriority = 990;
constexpr float kForcedMinTime = 3.0f;
constexpr float kLookAhead = 2.5f;
// Nodes one script run may visit.
constexpr int kScriptNodeVisits = 64;

DirectorState& dir() { return g_director; }
// The fallback also keeps the scene length from being divided by zero.
int fps() { return g_sim_rate.sim_fps ? g_sim_rate.sim_fps : 60; }
int random(int n) { return match_random_below(n); }
// An id out of range yields slot 0 rather than an error, so callers that must tell the two apart
// have to check the range themselves.
const MatchPlayer& fig(int id) { return g_match_players.slots[id >= 0 && id < kMatchPlayerSlots ? id : 0]; }

// a + r x (b - a) / 1000 for a draw r of 0..999 (b - a taken in float,
// as the operands come from the script file and may be far apart).
float lerp_draw(std::int32_t a, std::int32_t b, float scale) {
  return static_cast<float>(a) + static_cast<float>(random(1000)) * (static_cast<float>(b) - static_cast<float>(a)) * scale;
}
// Script operands are in thousandths: 500 and 1500 with a draw of 250 give 750, returned as 0.75.
float spread(std::int32_t a, std::int32_t b) { return lerp_draw(a, b, 0.001f) * 0.001f; }
// Truncated toward zero; values past the 32-bit range stop at its ends.
std::int32_t truncate_i32(float v) {
  // Written as a negated comparison so that NaN lands here too and becomes 0. The limits are
  // needed because converting an out-of-range float to an integer is undefined.
  if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483648.0f) return INT32_MAX;
  return static_cast<std::int32_t>(v);
}
// Subjects the match camera knows: the figures, the ball, the fixed point
// and the current target.
bool camera_subject(int s) { return s >= 0 && s <= kSubjectTarget; }

bool meets(int id, int criterion) {
  // Ids 1 to 11 are side 0 and 12 to 22 side 1; (id - 1) % 11 below then gives the place within
  // the side, so id 12 becomes 0.
  const int side = id <= 11 ? 0 : 1;
  switch (criterion) {
    case 1: return side == 0;
    case 2: return side == 1;
    // Criteria 3, 4 and 5 match role bits 1, 2 and 3. Role bits of 0 match none of them.
    case 3: case 4: case 5: return (fig(id).role & 3) == criterion - 2;
    case 6: return player_stat_count(1, side, (id - 1) % 11, 10, 0) != 0;
    default: return false;
  }
}

// Skipping criterion 0 skips nothing, since 0 only ends the table. Entries outside 1..22 are left
// as they were.
void compute_base_scores(int skip_criterion) {
  DirectorState& d = dir();
  for (int id = 1; id <= 22; ++id) {
    int sum = 0;
    for (const Criterion* c = kCriteria; c->criterion != 0; ++c)
      if (c->criterion != skip_criterion && meets(id, c->criterion)) sum += c->weight;
    d.base_score[id] = sum;
  }
}

// Pick among the top n of the ranking (ties at the cut included) whose bit
// is not in the mask; -1 when none.
int pick_top(int n, std::uint32_t mask) {
  const DirectorState& d = dir();
  int candidates[kDirectorEntries];
  int count = 0;
  // Needs an up-to-date ranking. With ranked scores 60, 50, 50, 30 and n = 2 the cut is 50, so
  // three entries are considered. Masked entries still use up places in the top n.
  const int cut = n > 0 && n <= kDirectorEntries ? d.score[d.ranking[n - 1]] : 0;
  for (int i = 0; i < kDirectorEntries; ++i) {
    const int entry = d.ranking[i];
    if (!(i < n || d.score[entry] == cut)) break;
    if (!(mask & (1u << entry))) candidates[count++] = entry;
  }
  if (count == 0) return -1;
  return candidates[random(count)];
}

int random_spot(std::uint32_t set) {
  int count = 0;
  for (int i = 0; i < 29; ++i) count += (set >> i) & 1;
  if (count == 0) return -1;
  // Picks the k-th set bit, counting from 0; k goes down only on set bits. For the set 0x3E0 and k
  // = 2 the result is 7.
  int k = random(count);
  for (int i = 0; i < 29; ++i)
    if (((set >> i) & 1) && k-- == 0) return i;
  return -1;
}

bool path_bank_loaded() {
  sync_scene_camera_bank();
  return camera_anim_bank_entry(1, 0) != nullptr;
}

void push_history(int subject) {
  DirectorState& d = dir();
  // Showing the same subject again adds no entry, so neighbours in the history differ when they
  // are pushed. The newest is at index 0 and the oldest of the four drops out.
  if (d.shown_history[0] == subject) return;
  for (int i = 3; i > 0; --i) d.shown_history[i] = d.shown_history[i - 1];
  d.shown_history[0] = static_cast<std::int8_t>(subject);
}

// A negative value in the request means not asked for and leaves that camera setting alone. The
// view distance is the exception: it is written each time, as 0 when not asked for.
void apply_request() {
  DirectorState& d = dir();
  const ShotRequest& r = d.request;
  if (camera_subject(r.subject)) {
    set_camera_mode(r.subject);
    // Flag 0x10 shows the subject without recording it, so command 16 may still pick it later.
    if (!(r.flags & 0x10)) {
      d.shown_mask |= 1u << r.subject;
      push_history(r.subject);
    }
  }
  if (camera_subject(r.second_subject)) set_camera_subject(r.second_subject, 1);
  if (r.extra_radius >= 0.0f) set_extra_subjects(r.extra_radius, r.extra_bits);
  if (r.extra_weight >= 0.0f) set_extra_subject_weight(r.extra_weight);
  if (r.zoom >= 0.0f) set_camera_response(r.zoom);
  set_camera_view_distance(r.view_distance >= 0.0f ? r.view_distance : 0.0f);
  if (r.projection_target >= 0.0f) set_camera_projection_target(r.projection_target);
}

// Makes the request the running shot and restarts its clock. A fixed spot wins over a path when
// both are set.
void start_shot() {
  DirectorState& d = dir();
  const ShotRequest& r = d.request;
  d.shot_min = r.min_time;
  d.shot_max = r.max_time;
  d.shot_priority = r.priority;
  d.shot_time = 0.0f;
  if (r.spot >= 0) {
    start_fixed_camera(r.spot);
  } else {
    // Flags 1 and 2 pass straight through and 4 becomes 8, so request flags of 7 give options of
    // 11.
    const std::uint8_t options = static_cast<std::uint8_t>(((r.flags & 4) ? 8 : 0) | (r.flags & 1) | (r.flags & 2));
    start_bank_shot(options, r.path);
    // Caps the shot 0.1 seconds before its path ends, so that the path does not outlast the time
    // in which any proposal may replace it. A path duration of 300 gives 4.9 seconds. The maximum
    // is lowered before the minimum to keep the two in order.
    const float cut = path_duration() / 60.0f - 0.1f;
    if (d.shot_max > cut) d.shot_max = cut;
    if (d.shot_min > d.shot_max) d.shot_min = d.shot_max;
  }
  add_camera_flags(3);
  d.shot_count += 1;
}

void apply_rest() {
  const ShotRequest& r = dir().request;
  if (r.camera_anim >= 0) {
    start_camera_anim(r.camera_anim);
    set_camera_anim_projection(1);
  }
  if (r.path_mirror >= 0) set_path_mirror(r.path_mirror);
  if (r.flags & 8) set_clip_planes(25.0f, 16000.0f);
}

// Subjects outside the figures, and figures without a motion player, count as not mirrored.
bool subject_mirrored(int subject) {
  if (subject < 0 || subject > 22) return false;
  const MotionPlayer* mp = motion_player_of(fig(subject));
  return mp && mp->mirror;
}

// One command; true when it ends the node (next holds the next node).
bool evaluate(const Cmd& c, int* next) {
  DirectorState& d = dir();
  ShotRequest& r = d.request;
  auto fail = [&d]() { d.condition = 0; };
  auto score_of = [&d](int s) { return s >= 0 && s < kDirectorEntries ? d.score[s] : 0; };
  auto base_of = [&d](int s) { return s >= 0 && s < kDirectorEntries ? d.base_score[s] : 0; };
  switch (c.opcode) {
    case 0: *next = 0; return true;
    case 1: *next = c.a; return true;
    case 2:
      // A jump taken leaves the node. One not taken sets the condition back to 1, so the tests
      // that follow form a new group; command 3 does the same for the opposite case.
      if (d.condition == 1) {
        *next = c.a;
        return true;
      }
      d.condition = 1;
      return false;
    case 3:
      if (d.condition == 0) {
        *next = c.a;
        return true;
      }
      d.condition = 1;
      return false;
    case 4: *next = d.condition == 1 ? c.a : c.b; return true;
    case 5:
      // A refused shot only clears the condition and the node goes on, so the commands after it
      // can test for that and try another proposal.
      if (!shot_allowed()) {
        fail();
        return false;
      }
      // The reset comes first so that the request's settings land on a fresh camera.
      reset_match_camera();
      apply_request();
      start_shot();
      apply_rest();
      *next = 0;
      return true;
    case 6:
      if (!shot_allowed()) {
        fail();
        return false;
      }
      // Keeps the running shot and extends it: the new times are added to the old limits, while
      // the shot clock and the shot count carry on and the camera is not reset.
      apply_request();
      d.shot_min += r.min_time;
      d.shot_max += r.max_time;
      d.shot_priority = r.priority;
      apply_rest();
      *next = 0;
      return true;
    // A negative draw lowers the priority through unsigned wrap-around: 500 plus -200 gives 300.
    // The script must keep the sum at or above zero.
    case 7: r.priority += static_cast<std::uint32_t>(truncate_i32(lerp_draw(c.a, c.b, 0.001f))); return false;
    case 8:
      // Scales with the subject's score, 0 giving a and 100 giving b: for a = 100, b = 300 and a
      // score of 50 it adds 200.
      if (r.subject >= 0 && r.subject < 23)
        r.priority += static_cast<std::uint32_t>(truncate_i32(
            static_cast<float>(c.a) +
            static_cast<float>(score_of(r.subject)) * (static_cast<float>(c.b) - static_cast<float>(c.a)) * 0.01f));
      return false;
    case 9: r.zoom = spread(c.a, c.b); return false;
    case 10: r.view_distance = spread(c.a, c.b); return false;
    case 11: r.projection_target = spread(c.a, c.b); return false;
    case 12:
      r.min_time = static_cast<float>(c.a) * 0.001f;
      r.max_time = static_cast<float>(c.b) * 0.001f;
      return false;
    case 13: r.subject = static_cast<std::int8_t>(c.a); return false;
    case 14: r.subject = static_cast<std::int8_t>(d.caller_player[0]); return false;
    case 15: r.subject = static_cast<std::int8_t>(d.caller_player[1]); return false;
    case 16:
    case 17: {
      // Command 16 also leaves out subjects already shown, 17 only the excluded ones. With no
      // candidate left the request keeps its earlier subject and the condition is cleared.
      const int s = pick_top(c.a, d.excluded_mask | (c.opcode == 16 ? d.shown_mask : 0));
      if (s < 0) fail();
      else r.subject = static_cast<std::int8_t>(s);
      return false;
    }
    case 18:
      r.extra_radius = static_cast<float>(c.a) * 0.001f;
      r.extra_bits = static_cast<std::uint8_t>(c.b);
      return false;
    case 19: r.extra_weight = static_cast<float>(c.a) * 0.001f; return false;
    case 20: r.second_subject = static_cast<std::int8_t>(c.a); return false;
    case 21: r.second_subject = static_cast<std::int8_t>(d.caller_player[0]); return false;
    case 22: r.second_subject = static_cast<std::int8_t>(d.caller_player[1]); return false;
    case 23: r.flags |= 0x10; return false;
    case 24: r.flags |= 7; return false;
    case 25: r.flags |= 3; return false;
    case 26: r.flags |= 1; return false;
    case 27: r.flags |= 6; return false;
    case 28: r.flags |= 2; return false;
    case 29: r.spot = static_cast<std::int8_t>(c.a); return false;
    // c.a is the percentage chance of choosing among spots 0 to 4; otherwise the choice is among 5
    // to 9.
    case 30: r.spot = static_cast<std::int8_t>(random_spot(random(100) < c.a ? 0x1Fu : 0x3E0u)); return false;
    // The sum is made in 64 bits, as a large operand from the script could overflow 32.
    case 34: r.path = static_cast<std::int8_t>(std::int64_t{c.a} + random(c.b)); return false;
    case 35: r.path = static_cast<std::int8_t>(std::int64_t{d.caller_value[0]} + random(c.a)); return false;
    case 36: r.path = static_cast<std::int8_t>(std::int64_t{d.caller_value[1]} + random(c.a)); return false;
    case 37: r.camera_anim = static_cast<std::int8_t>(c.a); return false;
    case 38:
      if (random(4) >= 2) r.path_mirror = 2;
      return false;
    case 39:
      if (r.subject >= 0 && r.subject <= 22 && subject_mirrored(r.subject)) r.path_mirror = 2;
      return false;
    case 40: r.flags |= 8; return false;
    case 41:
      if (!(static_cast<float>(c.a) * 0.001f <= d.scene_time && d.scene_time <= static_cast<float>(c.b) * 0.001f)) fail();
      return false;
    case 42:
      if (!(static_cast<std::int64_t>(c.a) <= d.shot_count && d.shot_count <= static_cast<std::int64_t>(c.b))) fail();
      return false;
    case 43:
      if (d.scene_phase != c.a) fail();
      return false;
    case 44:
      if (!(random(100) < c.a)) fail();
      return false;
    case 45: case 46:
      if (d.caller_player[0] >= 26) fail();
      return false;
    case 47:
      // A subject outside the table scores 0, so it fails any positive threshold.
      if (score_of(r.subject) < c.a) fail();
      return false;
    case 48:
      if (base_of(r.subject) < c.a) fail();
      return false;
    case 49:
      if (score_of(r.subject) - base_of(r.subject) < c.a) fail();
      return false;
    case 53:
      if (!path_bank_loaded()) fail();
      return false;
    // An unknown opcode has no effect and the node goes on with its next command.
    default: return false;
  }
}

void update_scores() {
  DirectorState& d = dir();
  // Rebuilt each frame before the scripts run, because commands 16 and 17 read it.
  d.excluded_mask = 0;
  for (int id = 0; id <= 22; ++id) {
    // The scene's activity interest is not kept by the scenes yet: idle.
    constexpr int kActivity = 0;
    d.score[id] = static_cast<std::int32_t>(static_cast<float>(d.base_score[id]) + 0.4f * kActivity);
    const MatchPlayer& p = fig(id);
    // Velocities are per frame, so 2.5 seconds at 60 frames per second means 150 steps. A figure
    // that would be beyond the goal line or touch line by then is excluded, as is entry 0.
    const float ahead = static_cast<float>(fps()) * kLookAhead;
    const float x = p.x + p.vx * ahead, z = p.z + p.vz * ahead;
    if (id == 0 || std::fabs(x) > kGoalLineX || std::fabs(z) > kTouchLineZ) d.excluded_mask |= 1u << id;
  }
  rank_director_scores();
}

}  // namespace

// Sorts the entries by falling score with an insertion sort; pick_top depends on this order, so
// call it after changing scores. Scores 10, 30, 30 for entries 0 to 2 rank as 1, 2, 0.
void rank_director_scores() {
  DirectorState& d = dir();
  int count = 0;
  for (int entry = 0; entry < kDirectorEntries; ++entry) {
    // Halving while the range is longer than 4, then linearly: the first
    // position whose score is below the new one (equal scores keep order).
    int lo = 0, hi = count;
    while (hi - lo > 4) {
      const int mid = (lo + hi) / 2;
      if (d.score[d.ranking[mid]] < d.score[entry]) hi = mid;
      else lo = mid + 1;
    }
    int pos = lo;
    while (pos < hi && d.score[d.ranking[pos]] >= d.score[entry]) ++pos;
    // Shifts from the end backwards so that no entry is overwritten before it has moved.
    for (int i = count; i > pos; --i) d.ranking[i] = d.ranking[i - 1];
    d.ranking[pos] = static_cast<std::uint8_t>(entry);
    ++count;
  }
}


bool shot_allowed() {
  const DirectorState& d = dir();
  const ShotRequest& r = d.request;
  bool ok;
  if (d.shot_time < d.shot_min) {
    ok = r.priority >= kCutInPriority;
  } else if (d.shot_time <= d.shot_max) {
    const float span = d.shot_max - d.shot_min;
    // With limits of 2 and 6 seconds and a running priority of 400, a proposal at 4 seconds has u
    // = 0.5 and needs 300. Equal limits give u = 1, which avoids a division by zero and lets any
    // priority through.
    const float u = span > 0.0f ? (d.shot_time - d.shot_min) / span : 1.0f;
    ok = static_cast<float>(r.priority) >= static_cast<float>(d.shot_priority) * (1.0f - u * u);
  } else {
    ok = true;
  }
  // Applies even to a priority of 1000: the scene must have at least 80 percent of the shot's
  // minimum time left. A minimum of 5 seconds is refused when only 3 remain, since 4 are needed.
  if (!(d.scene_length - d.scene_time >= 0.8f * r.min_time)) return false;
  if (r.path >= 0 && !path_bank_loaded()) return false;
  return ok;
}

void run_scene_script(const SceneScript* script) {
  // Two nodes are the least that can run, because node 0 only marks the end. A null script, as
  // returned before the set is loaded, is simply skipped.
  if (!script || script->nodes.size() < 2) return;
  DirectorState& d = dir();
  // Each run starts from an empty request, so nothing set by an earlier script or run carries
  // over.
  d.request = ShotRequest{};
  std::size_t node = 1;
  // The stored set names only nodes of its own script and ends every node;
  // the bound keeps a script whose nodes go round in a ring from running on.
  for (int guard = 0; node != 0 && node < script->nodes.size() && guard < kScriptNodeVisits; ++guard) {
    const SceneScriptNode& n = script->nodes[node];
    d.condition = 1;
    // Stays 0 if no command ends the node, which then ends the whole run. A negative or too large
    // target also ends it.
    int next = 0;
    for (std::uint32_t i = 0; i < n.count && n.first + i < script->commands.size(); ++i)
      if (evaluate(script->commands[n.first + i], &next)) break;
    node = next >= 0 ? static_cast<std::size_t>(next) : 0;
  }
}

// Fills in the request and reports whether such a shot would be accepted, without starting it. The
// other request fields keep what the last script run left there.
int force_director_shot() {
  ShotRequest& r = dir().request;
  r.priority = kForcedPriority;
  r.min_time = kForcedMinTime;
  r.path = 0;
  return shot_allowed() ? 1 : 0;
}

void run_situation_script(const std::uint8_t* player1, const std::uint8_t* player2, int value) {
  DirectorState& d = dir();
  // A null pointer keeps the player stored by an earlier call.
  if (player1) d.caller_player[0] = *player1;
  if (player2) d.caller_player[1] = *player2;
  // The first call may only start the load. Until the set is ready scene_script returns null and
  // the situation passes without a shot.
  request_scene_scripts();
  if (value == -1) {
    run_scene_script(scene_script(kSituationFirstScriptId));
  } else {
    // Command 35 uses this as the base of its path number.
    d.caller_value[0] = value;
    run_scene_script(scene_script(kSituationSecondScriptId));
  }
}

void director_camera_step() {
  SceneCameraState& s = g_scene_camera;
  // In other view types the director stands aside: no script runs and its clocks do not move.
  if (camera_view_type() != 0) {
    match_camera_frame();
    return;
  }
  DirectorState& d = dir();
  if (s.step == 0) {
    // Must come before the scores and scene values are filled in, as it clears them all.
    d = DirectorState{};
    const PeriodEndState& e = g_period_end;
    // Time left in the scene, not below zero: a duration of 600 with 120 frames gone at 60 frames
    // per second leaves 8 seconds.
    const int left = static_cast<int>(e.end_duration) - static_cast<int>(e.end_frames);
    d.scene_length = static_cast<float>(left > 0 ? left : 0) / static_cast<float>(fps());
    d.scene_phase = e.end_type;
    // The side the scene is about keeps its own criterion only.
    compute_base_scores(e.end_side == 0 ? 2 : (e.end_side == 1 ? 1 : 0));
    for (int i = 0; i < kDirectorEntries; ++i) d.score[i] = d.base_score[i];
    rank_director_scores();
    s.aux = 0;
    // The script set is asked for when a director first needs it; until it
    // is in, no script runs and the camera keeps its shot.
    request_scene_scripts();
    s.step = 2;
  }
  update_scores();
  const float dt = camera_detail::base_rate() / 60.0f;
  d.scene_time += dt;
  d.shot_time += dt;
  // Looked up again each frame until the set has loaded; after that the pointer is kept for the
  // scene.
  if (!d.script[0]) d.script[0] = scene_script(kDirectorScriptId);
  for (int i = 0; i < 2; ++i) {
    // Each script has its own timer, so the two run independently. An empty slot costs nothing,
    // since a null script returns at once.
    if (d.script_timer[i] <= 0.0f) {
      run_scene_script(d.script[i]);
      d.script_timer[i] = kScriptInterval;
    } else {
      d.script_timer[i] -= dt;
    }
  }
  // Runs after the scripts so that a shot started in this frame already counts for this frame's
  // camera.
  match_camera_frame();
}

namespace {

void scene_scripts_loaded(LoadCompletionRecord* record) {
  SceneScriptSetState& t = g_scene_scripts;
  const ArenaAddr data = record->words[kCompletionDataWord];
  const std::uint32_t size = record->words[kCompletionSizeWord];
  // A load that delivered no data gives a null block, which ends in kScriptsMissing just as a
  // failed parse does.
  void* block = data && size ? arena_ptr(data, size) : nullptr;
  const char* error = nullptr;
  SceneScriptSet set;
  const bool ok = block && parse_scene_script_file(static_cast<const std::uint8_t*>(block), size, &set, &error);
  // Released on success and failure alike, but only after the parser has finished reading it.
  if (block) heap_free_if_managed(block);
  if (ok) t.set = std::move(set);
  t.state = ok ? kScriptsReady : kScriptsMissing;
}

}  // namespace

void request_scene_scripts() {
  SceneScriptSetState& t = g_scene_scripts;
  // Only the first request does any work, so callers may ask as often as they like. A failed load
  // is not tried again while the state stays kScriptsMissing.
  if (t.state != kScriptsNone) return;
  // Set before the request goes out, so that a completion arriving during the call is not
  // overwritten with the loading state.
  t.state = kScriptsLoading;
  if (data_file_size(kSceneScriptFile) == 0 ||
      !request_file_load_simple(kSceneScriptFile, scene_scripts_loaded, nullptr, 0))
    t.state = kScriptsMissing;
}

// Supplies a set without loading the file; later requests see the ready state and return at once.
void install_scene_scripts(const SceneScriptSet& set) {
  g_scene_scripts.set = set;
  g_scene_scripts.state = kScriptsReady;
}

const SceneScript* scene_script(int id) {
  const SceneScriptSetState& t = g_scene_scripts;
  if (t.state != kScriptsReady || id < 0 || id >= kSceneScripts) return nullptr;
  // Points into g_scene_scripts itself, so a caller that keeps it depends on the stored set
  // staying in place.
  return &t.set.scripts[id];
}

/*
 * Decides which motion a figure plays, at which frame, and how one motion blends into the next.
 * The setters write id, frame, rate and record at once; the blend starters also copy the shown
 * pose as the blend's source and give it a length. advance_motion then moves blend and frame on by
 * one step per call and marks the end of a motion. The queries read that state, so their answers
 * hold for the step last made.
 */
#include "match/motion/motion_player.h"

#include <cmath>

#include "graphics/characters/character_model.h"

void reset_motion_players() { g_motion_players = MotionPlayerTable{}; }

namespace {

// Positions within a motion are ten-thousandths, so 5000 is halfway.
constexpr int kPositionScale = 10000;

// Gaits whose half-cycle shift stays inside their loop window.
bool is_windowed_gait(MotionId id) {
  switch (id) {
    case 182: case 191: case 696: case 704: case 908: case 915: return true;
    default: return false;
  }
}

// Motion frames covered by one advance at normal speed; blend lengths are divided by it as well.
float base_rate() { return g_motion_table.base_rate; }

const MotionRecord* current_record(const MotionPlayer* mp) {
  return mp->record ? arena_ptr_as<const MotionRecord>(mp->record) : nullptr;
}

// Keeps the pose shown last frame in the other buffer as the blend source;
// the pose update clears pose_flipped, so this flips at most once a frame.
// The owner model is the character model of the player's slot.
void flip_pose_buffer_once(MotionPlayer* mp) {
  if (mp->pose_flipped) return;
  mp->pose_flipped = 1;
  const MotionPlayer* first = g_motion_players.players;
  // A player outside the global table has no slot to find a model by, so nothing is flipped for
  // it.
  if (mp < first || mp >= first + kMotionPlayerCount) return;
  if (CharacterModel* model = charmodel_of(static_cast<int>(mp - first))) model->pose_buffer ^= 1;
}

}  // namespace

// Motions that can hand their phase to one another: change_motion_blended carries the place in the
// window over only when both the old and the new id are listed.
bool is_locomotion_motion(MotionId id) {
  switch (id) {
    case 17: case 20: case 21: case 22: case 23: case 33: case 34: case 35: case 38: case 39: case 42: case 43:
    case 45: case 51: case 52: case 182: case 190: case 191: case 194: case 195: case 196: case 197: case 198:
    case 199: case 554: case 555: case 562: case 692: case 696: case 701: case 702: case 703: case 704: case 908:
    case 912: case 915: case 1032: case 1033: case 1034: case 1035: case 1036: case 1158: case 1159:
      return true;
    default:
      return false;
  }
}

void init_motion_player(MotionPlayer* mp, CharacterModel* model) {
  mp->blend_frames = 0;
  mp->blend_progress = 1.0f;
  mp->motion_changed = 0;
  mp->rate = base_rate();
  mp->motion_id = kStandingMotion;
  mp->frame = 0.0f;
  mp->played = 0;
  mp->record = kStandingMotion < kMotionIdCount ? g_motion_table.records[kStandingMotion] : 0;
  if (model) charmodel_mark_in_view(model);
}

// Cuts to a motion without touching the blend fields, so a blend set up before or after it still
// applies. The rate returns to normal each time.
void set_motion(MotionPlayer* mp, MotionId id, std::uint8_t start_frame) {
  if (mp->motion_id != id) mp->motion_changed = 1;
  mp->rate = base_rate();
  mp->frame = start_frame;
  mp->motion_id = id;
  mp->played = 0;
  mp->record = id < kMotionIdCount ? g_motion_table.records[id] : 0;
  // A composite id whose set is not loaded keeps its start frame.
  if (id >= kFirstCompositeMotion && !mp->record) return;
  // A start frame past the end falls back to 0; one equal to the length is kept.
  if (static_cast<float>(motion_length(id)) < mp->frame || mp->frame < 0.0f) {
    mp->played = 0;
    mp->frame = 0.0f;
  }
}

void set_motion_at_frame(MotionPlayer* mp, MotionId id, float frame) {
  set_motion(mp, id, 0);
  // Written after set_motion, so fractions and frames above 255 survive, but its length check does
  // not apply.
  mp->frame = frame;
}

// The percentage is a change from normal: 20 plays at 1.2 times the base rate, and -100 gives rate
// 0, at which advance_motion holds both frame and blend. Call it after the setters and
// reblend_motion, since they reset the rate.
void set_motion_speed(MotionPlayer* mp, int percent) {
  mp->rate = static_cast<float>(percent + 100) * base_rate() * 0.01f;
}

void set_motion_at_ratio(MotionPlayer* mp, MotionId id, int position) {
  set_motion(mp, id, 0);
  // Positions above the scale wrap, 12500 to 2500, while 10000 itself stays and means the window's
  // end.
  if (position > kPositionScale) position %= kPositionScale;
  mp->frame = static_cast<float>(frame_at_ratio(id, position, false));
}

void set_motion_at_ratio_prev(MotionPlayer* mp, MotionId id, int position) {
  // Read before set_motion replaces the record, because the flag belongs to the motion being left.
  const bool whole = (record_flags(current_record(mp)) & kFollowOverWholeLength) != 0;
  set_motion(mp, id, 0);
  if (position > kPositionScale) position %= kPositionScale;
  mp->frame = static_cast<float>(frame_at_ratio(id, position, whole));
}

void set_motion_at_ratio_whole(MotionPlayer* mp, MotionId id, int position) {
  set_motion(mp, id, 0);
  if (position > kPositionScale) position = kPositionScale;
  mp->frame = static_cast<float>(frame_at_ratio(id, position, true));
}

void play_next_motion(MotionPlayer* mp) {
  const MotionRecord* r = current_record(mp);
  set_motion_at_ratio_prev(mp, record_follow_motion(r), record_follow_position(r));
}

void play_next_motion_blended(MotionPlayer* mp) {
  // Has to follow the change, since reblend_motion restarts whatever motion is current; the source
  // is still the shown pose.
  play_next_motion(mp);
  reblend_motion(mp, 4);
}

int change_motion_at_frame_blended(MotionPlayer* mp, MotionId id, float frame) {
  if (id == mp->motion_id) return 0;
  set_motion(mp, id, static_cast<std::uint8_t>(static_cast<int>(frame)));
  reblend_motion(mp, 4);
  return 1;
}

int change_motion_blended(MotionPlayer* mp, MotionId id, float f) {
  if (id == mp->motion_id) return 0;
  // This also cuts mp->frame to a whole frame, so the share taken below has no fraction, while f
  // keeps its own.
  reblend_motion(mp, 3);
  const std::int32_t os = motion_window_start(mp->motion_id);
  const std::int32_t oe = motion_window_end(mp->motion_id);
  const std::int32_t ns = motion_window_start(id);
  const std::int32_t ne = motion_window_end(id);
  const std::int32_t length = motion_length(id) & 0xff;
  if (!is_locomotion_motion(mp->motion_id) || !is_locomotion_motion(id)) {
    set_motion(mp, id, static_cast<std::uint8_t>(ns));
    return 1;
  }
  // Outside the old window there is no share to carry, so the nearer edge of the new window is
  // used.
  if (f < static_cast<float>(os)) {
    set_motion(mp, id, static_cast<std::uint8_t>(ns));
  } else if (f > static_cast<float>(oe)) {
    set_motion(mp, id, static_cast<std::uint8_t>(ne));
  } else {
    // The same share of the new window as of the old one.
    double t = ns + (static_cast<double>(mp->frame) - os) * 100.0 / safe_divisor(oe - os) * (ne - ns) * 0.01 + 0.5;
    // Old window 10 to 30 at frame 15 and new window 20 to 60 give 20 + 10 + 0.5 = 30.5. At frame
    // 30 the sum is 60.5, which with a length of 60 wraps to 20.5.
    if (t >= length) t = t - length + ns;
    set_motion(mp, id, 0);
    mp->frame = static_cast<float>(t);
  }
  return 1;
}

void change_motion_keep_phase(MotionPlayer* mp, MotionId id, std::uint8_t mirror) {
  if (mirror == mp->mirror) {
    // A blend is only ever lengthened by a restart, so the 6 replaces the 3 just set.
    if (change_motion_blended(mp, id, mp->frame) && id == 199) reblend_motion(mp, 6);
    return;
  }
  mp->mirror = mirror;
  // With an unchanged id this does nothing, and only the half-cycle shift below takes effect.
  change_motion_blended(mp, id, mp->frame);
  // The other foot leads: half a cycle on.
  const MotionId m = mp->motion_id;
  if (is_windowed_gait(m)) {
    const MotionRecord* r = current_record(mp);
    const int lo = 2 * record_window_start_half(r);
    const int hi = 2 * record_window_end_half(r);
    if (static_cast<float>(lo) <= mp->frame && mp->frame <= static_cast<float>(hi)) {
      // In a window of 10 to 50, frame 20 moves to 40, and frame 40 moves to 60 and wraps to 20.
      mp->frame += static_cast<float>((hi - lo) / 2);
      if (mp->frame > static_cast<float>(hi)) mp->frame -= static_cast<float>(hi - lo);
    }
    return;
  }
  const std::int32_t length = motion_length(m) & 0xff;
  mp->frame += static_cast<float>(length / 2);
  if (mp->frame > static_cast<float>(length)) mp->frame -= static_cast<float>(length);
}

void start_motion_blended(MotionId id, MotionPlayer* mp, std::uint16_t start_frame, std::uint8_t blend) {
  // The source comes from the shown fields, not from motion_id and frame, so callers may already
  // have switched motion.
  mp->blend_from_motion = mp->shown_motion;
  mp->blend_from_frame = mp->shown_frame;
  mp->blend_from_facing = mp->shown_facing;
  mp->blend_from_mirror = mp->shown_mirror;
  mp->record = id < kMotionIdCount ? g_motion_table.records[id] : 0;
  mp->motion_id = id;
  mp->frame = start_frame;
  mp->played = 0;
  // Blend lengths are written for 60 Hz: fewer logic frames at lower rates.
  const int c = blend / safe_divisor(static_cast<std::int32_t>(base_rate()));
  // A longer blend already running keeps its length.
  if (mp->blend_frames < c) mp->blend_frames = static_cast<std::uint8_t>(c);
  mp->blend_started = 1;
  // The first step is a tenth larger so that rounding cannot leave the sum just short of 1: with 4
  // frames it runs 0.275, 0.525, 0.775, 1.025 and ends on the third advance.
  if (mp->blend_frames) mp->blend_progress = (1.0f / static_cast<float>(mp->blend_frames)) * 1.1f;
}

// Unlike start_motion_blend, leaves the pose buffer and blend_advances as they are, so the motion
// may hold its frame until the blend ends.
void start_motion_with_prev(MotionPlayer* mp, MotionId id, std::uint16_t start_frame, std::uint8_t blend) {
  mp->rate = base_rate();
  start_motion_blended(id, mp, start_frame, blend);
}

void start_motion_blend(MotionPlayer* mp, MotionId id, std::uint16_t start_frame, std::uint8_t blend) {
  mp->blend_advances = 1;
  mp->blend_marked = 1;
  flip_pose_buffer_once(mp);
  mp->rate = base_rate();
  start_motion_blended(id, mp, start_frame, blend);
  mp->blend_suppressed = 0;
}

void reblend_motion(MotionPlayer* mp, int blend) {
  mp->blend_advances = 1;
  mp->blend_marked = 1;
  flip_pose_buffer_once(mp);
  // Clamped because a negative frame would turn into a huge unsigned start frame.
  const float frame = mp->frame > 0.0f ? mp->frame : 0.0f;
  start_motion_blended(mp->motion_id, mp, static_cast<std::uint16_t>(static_cast<int>(frame)),
                       static_cast<std::uint8_t>(blend));
  mp->blend_suppressed = 0;
}

void end_motion_blend(MotionPlayer* mp) {
  mp->blend_from_motion = static_cast<std::int16_t>(mp->motion_id);
  mp->blend_from_frame = mp->frame;
  mp->blend_advances = 0;
  mp->blend_progress = 1.0f;
  mp->blend_frames = 0;
  mp->blend_started = 0;
}

void advance_motion(MotionPlayer* mp) {
  // Looked up anew so that the table's present entry counts, even if it changed after the motion
  // was set.
  mp->record = mp->motion_id < kMotionIdCount ? g_motion_table.records[mp->motion_id] : 0;
  if (mp->rate == 0.0f) return;
  if (mp->blend_frames) {
    mp->blend_progress += 1.0f / static_cast<float>(mp->blend_frames);
    // The step that ends a blend falls through and moves the motion too.
    if (mp->blend_progress >= 1.0f) end_motion_blend(mp);
    else if (!mp->blend_advances) return;  // the motion holds its frame
  }
  mp->played = static_cast<std::int16_t>(static_cast<std::uint16_t>(mp->played + 1));
  mp->blend_started = 0;
  mp->frame += mp->rate;
  const std::int32_t length = motion_length(mp->motion_id);
  const float end = static_cast<float>(length);
  // The tolerance catches a frame that rounding left just below the end; the loop's subtraction
  // can then go slightly negative, hence the clamp to 0.
  if (end <= mp->frame + 0.001f) {
    if (record_flags(current_record(mp)) & kMotionLoops) {
      mp->frame -= end;
      if (mp->frame < 0.0f) mp->frame = 0.0f;
    } else {
      mp->frame = end;
    }
    // A motion held at its end gets this mark again on each advance; a looping one loses it on the
    // next step.
    mp->played = kMotionPlayedToEnd;
  }
  // Still reachable when one step is longer than a whole loop, or when the frame was negative.
  if (mp->frame > end || mp->frame < 0.0f) {
    mp->played = 0;
    mp->frame = 0.0f;
  }
}

// The half-open span is one step wide, so steady play hits a frame once: at rate 2, frame 10
// matches from 9 up to but not including 11. While a blend holds the frame the answer is false, so
// an event does not repeat.
bool motion_at_frame(const MotionPlayer* mp, int frame) {
  if (mp->motion_id == 0) return false;
  if ((mp->blend_frames || mp->blend_started) && !mp->blend_advances) return false;
  const float d = mp->frame - static_cast<float>(frame);
  const float half = mp->rate * 0.5f;
  return -half <= d && d < half;
}

bool motion_finished(const MotionPlayer* mp) {
  if (mp->played == kMotionPlayedToEnd) return true;
  const float t = base_rate() > 0.0f ? base_rate() : 1.0f;
  // A frame within the first step also counts as finished, as after a loop, unless a blend runs or
  // motion_changed marks a new motion.
  return mp->blend_frames == 0 && !mp->blend_started && mp->frame < mp->rate / t && !mp->motion_changed;
}

void wrap_motion_end(MotionPlayer* mp) {
  const MotionRecord* r = current_record(mp);
  if (motion_finished(mp)) {
    if (record_flags(r) & kMotionLoops) mp->frame = 0.0f;
    else if (record_window_start_half(r)) mp->frame = static_cast<float>(2 * record_window_start_half(r));
    return;
  }
  // Repeats the window while the motion is unfinished; an empty window is skipped, as it would pin
  // the frame to its start.
  if (mp->frame >= static_cast<float>(2 * record_window_end_half(r)) &&
      record_window_end_half(r) > record_window_start_half(r))
    mp->frame = static_cast<float>(2 * record_window_start_half(r));
}

int frame_at_ratio(MotionId id, int position, bool whole) {
  const std::int32_t start = whole ? 0 : motion_window_start(id);
  const std::int32_t span = whole ? motion_length(id) : motion_window_span(id);
  const double x = static_cast<double>(span * position) * 0.0001 + start;
  const auto r = static_cast<std::int64_t>(x * 10000.0) % 10000;
  int result = static_cast<int>(x);
  // Start 10, span 21 and position 5000 give 20.5, whose remainder of 5000 rounds up to frame 21.
  if (r != 0 && r != 9999) result += 1;
  const std::int32_t length = motion_length(id);
  return result > length ? length : result;
}

bool motion_at_ratio(const MotionPlayer* mp, int position) {
  return motion_at_frame(mp, frame_at_ratio(mp->motion_id, position, false));
}

int motion_progress(const MotionPlayer* mp) {
  const std::int32_t lo = motion_window_start(mp->motion_id);
  const std::int32_t hi = motion_window_end(mp->motion_id);
  const auto g = static_cast<std::int32_t>(mp->frame);
  if (g <= lo) return 0;
  if (hi != 0 && g >= hi) return kPositionScale;
  // Window 10 to 30 at frame 15 gives 5 * 10000 / 20 = 2500; the frame's fraction is dropped
  // first.
  return (g - lo) * kPositionScale / safe_divisor(hi - lo);
}

bool motion_at_key_frame(const MotionPlayer* mp) { return motion_at_frame(mp, motion_key_frame(mp->motion_id)); }

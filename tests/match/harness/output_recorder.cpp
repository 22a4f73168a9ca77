/*
 * Swaps the match's output table for one whose entries write calls into lists, and gives tests
 * ways to search those lists. The entries are lambdas that capture nothing, so the lists and the
 * earlier table sit at file level, and the OutputRecorder methods read the same lists. That makes
 * the lists common to all recorders, so one recorder should live at a time. Entries that return an
 * answer pass the call on to g_before, which is set before the new table goes in.
 */
#include "match/harness/output_recorder.h"

#include <cmath>
#include <ostream>

namespace kvtest {
namespace {

std::vector<RecordedOutput> g_outputs;
std::vector<FixedSpotShot> g_spot_shots;
std::vector<CameraTarget> g_camera_targets;
// The table installed before the recorder: it answers the questions, so
// recording does not change the play.
MatchOutputs g_before;

// An argument left out is kept as 0, so a value looked up through find must also hold 0 there.
void keep(Out kind, std::int64_t a = 0, std::int64_t b = 0) { g_outputs.push_back({kind, a, b}); }

MatchOutputs recording_table() {
  MatchOutputs o;
  o.match_sound_cue = [](int cue) { keep(Out::kMatchSoundCue, cue); };
  o.referee_cue = [](int cue) { keep(Out::kRefereeCue, cue); };
  o.sound_frame = [] { keep(Out::kSoundFrame); };
  o.camera_kind = [](int kind) { keep(Out::kCameraKind, kind); };
  o.scene_camera = [] { keep(Out::kSceneCamera); };
  o.fixed_spot_shot = [](const FixedSpotShot& shot) {
    // The shot is kept twice: its spot and subject take their place in the order of outputs, and
    // the whole shot goes to its own list.
    keep(Out::kFixedSpotShot, shot.spot, shot.subject);
    g_spot_shots.push_back(shot);
  };
  // Kept apart from g_outputs, so a target point has no place in the order of the other outputs.
  o.scene_camera_target = [](float x, float y, float z) { g_camera_targets.push_back({x, y, z}); };
  o.camera_script = [](int motion, int mode, int entry, int value) {
    return g_before.camera_script(motion, mode, entry, value);
  };
  o.display_request = [](int kind, int value) { keep(Out::kDisplayRequest, kind, value); };
  o.replay_frame = [] { keep(Out::kReplayFrame); };
  // The replay situation runs on: a replay the answer to goal_replay began
  // must be able to end, or the match would stand in it.
  o.replay_situation = [] {
    // Noted before the call goes on, so outputs raised inside the earlier handler would come after
    // it in the list.
    keep(Out::kReplaySituation);
    g_before.replay_situation();
  };
  o.clear_replay_buffer = [] { keep(Out::kClearReplayBuffer); };
  o.clear_camera_cues = [] { keep(Out::kClearCameraCues); };
  o.goal_effects = [] { keep(Out::kGoalEffects); };
  o.highlight_step = [](int step) {
    keep(Out::kHighlightStep, step);
    return g_before.highlight_step(step);
  };
  o.goal_replay = [] { return g_before.goal_replay(); };
  o.foul_replay = [] { return g_before.foul_replay(); };
  o.wet_pitch = [] { return g_before.wet_pitch(); };
  o.ball_pace = [] { return g_before.ball_pace(); };
  o.net_topology = [] { return g_before.net_topology(); };
  o.net_profile = [](float column) { return g_before.net_profile(column); };
  o.net_kind = [] { return g_before.net_kind(); };
  o.replay_net_byte = [](std::uint8_t& value) { return g_before.replay_net_byte(value); };
  o.replay_speed = [] { return g_before.replay_speed(); };
  o.commentary = [](int code) { keep(Out::kCommentary, code); };
  o.highlight_request = [](int kind, int player) { return g_before.highlight_request(kind, player); };
  o.close_highlight_scenes = [] { keep(Out::kCloseHighlightScenes); };
  o.replay_trigger_budget = [](std::uint32_t frames) { keep(Out::kReplayTriggerBudget, frames); };
  o.clear_replay_triggers = [] { keep(Out::kClearReplayTriggers); };
  o.replay_crossing_mark = [] { keep(Out::kReplayCrossingMark); };
  o.save_replay_trigger = [](int weight) { keep(Out::kSaveReplayTrigger, weight); };
  o.catch_replay_trigger = [](int raised, int weight) { keep(Out::kCatchReplayTrigger, raised, weight); };
  o.clear_replay_flag = [] { keep(Out::kClearReplayFlag); };
  // Rounded to the nearest 1/256: a size of 1.3 gives 332.8 and is kept as 333. The two vectors
  // are dropped.
  o.splash = [](const float*, const float*, float size) { keep(Out::kSplash, std::lround(size * 256.0f)); };
  o.dust = [](const float*, const float*) { keep(Out::kDust); };
  o.net_vertices = [](const float (*)[3], int count) { keep(Out::kNetVertices, count); };
  o.net_update = [](int drawn) { keep(Out::kNetUpdate, drawn); };
  o.hud_show = [](int shown) { keep(Out::kHudShow, shown); };
  o.hud_show_refresh = [] { keep(Out::kHudShowRefresh); };
  o.hud_prompt = [](int shown) { keep(Out::kHudPrompt, shown); };
  o.hud_fade_end = [] { keep(Out::kHudFadeEnd); };
  o.hud_kick_gauge = [](int team, int gauge) { keep(Out::kHudKickGauge, team, gauge); };
  o.hud_event_banner = [](int value) { keep(Out::kHudEventBanner, value); };
  o.hud_event_banner_post = [] { keep(Out::kHudEventBannerPost); };
  o.hud_kick_distance = [](int on) { keep(Out::kHudKickDistance, on); };
  o.hud_kick_distance_value = [](int metres) { keep(Out::kHudKickDistanceValue, metres); };
  o.hud_aim_help = [](int help, int side) { keep(Out::kHudAimHelp, help, side); };
  o.score_display = [](int request, int side) { keep(Out::kScoreDisplay, request, side); };
  o.hud_player_caption = [](int slot) { keep(Out::kHudPlayerCaption, slot); };
  o.hud_caption_fade = [] { keep(Out::kHudCaptionFade); };
  o.hud_caption_off = [] { keep(Out::kHudCaptionOff); };
  o.hud_elements = [](int on) { keep(Out::kHudElements, on); };
  o.hud_substitution_notice = [](int count, const std::int32_t* sides, const std::int32_t* outs,
                                 const std::int32_t* ins) {
    // Side 1, slot 7 off and slot 15 on give 10000 + 700 + 15 = 10715. Slots must stay below 100
    // for the parts to be told apart, and with a count of 0 the arrays are not read.
    keep(Out::kHudSubstitutionNotice, count, count > 0 ? sides[0] * 10000 + outs[0] * 100 + ins[0] : 0);
  };
  o.hud_substitution_notice_show = [] { keep(Out::kHudSubstitutionNoticeShow); };
  o.cut_scene_focus = [] { return g_before.cut_scene_focus(); };
  o.hud_value_pending = [] { return g_before.hud_value_pending(); };
  o.score_display_pending = [] { return g_before.score_display_pending(); };
  return o;
}

}  // namespace

void PrintTo(const RecordedOutput& out, std::ostream* os) {
  *os << "{Out " << static_cast<int>(out.kind) << ", " << out.a << ", " << out.b << "}";
}

// before_ is read first, while the earlier table is still installed. g_before must hold it before
// the install, since the recording entries call through it.
OutputRecorder::OutputRecorder() : before_(match_output()) {
  g_outputs.clear();
  g_spot_shots.clear();
  g_camera_targets.clear();
  g_before = before_;
  install_match_outputs(recording_table());
}

OutputRecorder::~OutputRecorder() {
  install_match_outputs(before_);
  g_outputs.clear();
  g_spot_shots.clear();
  g_camera_targets.clear();
}

// This is the live list: it grows as the match runs, so a reference to an element may not outlast
// the next output.
const std::vector<RecordedOutput>& OutputRecorder::outputs() const { return g_outputs; }

std::vector<RecordedOutput> OutputRecorder::of(Out kind) const {
  std::vector<RecordedOutput> out;
  for (const RecordedOutput& o : g_outputs)
    if (o.kind == kind) out.push_back(o);
  return out;
}

// To walk through repeats, pass the last index plus one; a from past the end gives -1.
int OutputRecorder::find(const RecordedOutput& out, int from) const {
  for (int i = from < 0 ? 0 : from; i < static_cast<int>(g_outputs.size()); ++i)
    if (g_outputs[i] == out) return i;
  return -1;
}

const std::vector<FixedSpotShot>& OutputRecorder::spot_shots() const { return g_spot_shots; }
const std::vector<CameraTarget>& OutputRecorder::camera_targets() const { return g_camera_targets; }

// The recording table stays installed, so recording goes on from index 0.
void OutputRecorder::clear() {
  g_outputs.clear();
  g_spot_shots.clear();
  g_camera_targets.clear();
}

}  // namespace kvtest

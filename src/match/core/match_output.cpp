/*
 * Keeps the one table of function pointers through which the match calls out to presentation and
 * sound. A complete set of neutral functions fills the table from the start, so a call through it
 * needs no null test even before anything is installed. Installing builds a fresh neutral table,
 * lays the caller's non-null members over it and then replaces the shared table as a whole.
 * Clearing puts the neutral set back, and readers get a const reference to the shared table.
 * Nothing here locks, so installing and calling must not overlap between threads.
 */
#include "match/core/match_output.h"

#include "graphics/characters/match_models.h"

namespace {

constexpr int kNeutralHighlightStep = 0;  // no programme ran
constexpr float kNeutralBallPace = 100.0f;
constexpr int kNormalReplaySpeed = 8;

void nothing() {}
void nothing_int(int) {}
void nothing_ints(int, int) {}
// Separate from nothing_int because the frame budget is unsigned, and a function taking int cannot
// be assigned to that member.
void nothing_frames(std::uint32_t) {}
void no_splash(const float*, const float*, float) {}
void no_dust(const float*, const float*) {}
void no_net_vertices(const float (*)[3], int) {}
int no_programme(int) { return kNeutralHighlightStep; }
// Shared by every question without parameters whose neutral answer is false, from the replays
// after a goal, foul or offside to the wet pitch and the pending displays. Changing its answer
// changes all of them.
bool no() { return false; }
bool yes() { return true; }
// Also serves near_miss_replay, whose argument is a replay kind and not a player; only the
// signature has to match.
bool no_player(int) { return false; }
void nothing_shot(int, int, int) {}
void no_spot_shot(const FixedSpotShot&) {}
void no_camera_target(float, float, float) {}
bool no_script(int, int, int, int) { return false; }
std::uint32_t no_players() { return 0; }
float neutral_pace() { return kNeutralBallPace; }
const NetTopology* no_net() { return nullptr; }
float flat_roof(float) { return 0.0f; }
int zero() { return 0; }
int no_request(int, int) { return 0; }
// Writes the output as well as returning false, so a caller's variable holds a defined 0 even if
// it was not initialised before the call.
bool no_net_byte(std::uint8_t& value) {
  value = 0;
  return false;
}
int normal_replay_speed() { return kNormalReplaySpeed; }
void no_notice(int, const std::int32_t*, const std::int32_t*, const std::int32_t*) {}

// Must stay constexpr, because the constinit table below is initialised from it. A fresh
// MatchOutputs holds only null pointers, so a member missed here would be called through null.
constexpr MatchOutputs neutral_outputs() {
  MatchOutputs o;
  o.match_sound_cue = nothing_int;
  o.referee_cue = nothing_int;
  o.sound_frame = nothing;
  o.camera_kind = nothing_int;
  o.clear_camera_cues = nothing;
  o.camera_step = nothing_int;
  o.scene_camera = nothing;
  o.fixed_spot_shot = no_spot_shot;
  o.scene_camera_target = no_camera_target;
  o.camera_script = no_script;
  o.display_request = nothing_ints;
  o.replay_frame = nothing;
  o.replay_situation = nothing;
  o.goal_replay = no;
  o.foul_replay = no;
  o.offside_replay = no;
  o.held_foul_replay = no_player;
  o.near_miss_replay = no_player;
  o.clear_replay_buffer = nothing;
  o.goal_effects = nothing;
  o.highlight_step = no_programme;
  o.commentary = nothing_int;
  o.highlight_request = no_request;
  o.close_highlight_scenes = nothing;
  o.replay_trigger_budget = nothing_frames;
  o.clear_replay_triggers = nothing;
  o.replay_crossing_mark = nothing;
  o.save_replay_trigger = nothing_int;
  o.catch_replay_trigger = nothing_ints;
  o.keep_watched_shot = nothing;
  o.clear_replay_flag = nothing;
  o.wet_pitch = no;
  o.ball_pace = neutral_pace;
  o.splash = no_splash;
  o.dust = no_dust;
  o.net_topology = no_net;
  o.net_profile = flat_roof;
  o.net_kind = zero;
  o.net_vertices = no_net_vertices;
  o.net_update = nothing_int;
  o.replay_net_byte = no_net_byte;
  o.replay_speed = normal_replay_speed;
  // The one neutral entry that does real work: figures must still be posed when no replay recorder
  // is installed, so it uses the ordinary pose from the motion player.
  o.replay_pose = pose_player_from_motion;
  o.hud_show = nothing_int;
  o.hud_show_refresh = nothing;
  o.hud_prompt = nothing_int;
  o.hud_fade_end = nothing;
  o.hud_elements = nothing_int;
  o.hud_kick_gauge = nothing_ints;
  o.hud_event_banner = nothing_int;
  o.hud_event_banner_post = nothing;
  o.hud_kick_distance = nothing_int;
  o.hud_kick_distance_value = nothing_int;
  o.hud_aim_help = nothing_ints;
  o.hud_tally = nothing_int;
  o.hud_tally_mark = nothing_int;
  o.hud_tally_clear = nothing;
  o.hud_substitution_notice = no_notice;
  o.hud_substitution_notice_show = nothing;
  o.shootout_order_open = nothing;
  o.shootout_order_waiting = no;
  o.shootout_order_close = nothing;
  o.score_display = nothing_ints;
  o.hud_player_caption = nothing_int;
  o.hud_caption_fade = nothing;
  o.hud_caption_off = nothing;
  o.cut_scene_focus = zero;
  o.hud_value_pending = no;
  o.score_display_pending = no;
  // The only question answered with true; the others report false, zero, null or a normal value.
  o.scene_camera_ready = yes;
  o.scene_camera_shot = nothing_shot;
  o.scene_camera_players = no_players;
  return o;
}

// A new member needs its neutral answer above and its line in install.
static_assert(sizeof(MatchOutputs) == 72 * sizeof(void (*)()), "a member of MatchOutputs is not handled here");

// Constant-initialised: a table installed by another file's start-up code
// is never overwritten by this one's.
constinit MatchOutputs g_match_outputs = neutral_outputs();

// Both arguments share one type parameter, so pairing members of different signatures fails to
// compile. Two members of the same signature, such as hud_show and hud_prompt, would be accepted
// if crossed, so the names on each line below have to agree.
template <typename F>
void take(F& to, F from) {
  // A null source leaves the neutral function in place, which is what allows a partly filled
  // table.
  if (from) to = from;
}

}  // namespace

// Installing replaces and does not add to the previous table. If a first table sets only
// commentary and a second sets only splash, commentary is neutral again after the second call.
void install_match_outputs(const MatchOutputs& in) {
  MatchOutputs o = neutral_outputs();
  // The order of these lines does not matter, as each touches one member. The size check above
  // counts only members: a member without a line here still compiles, but its installed function
  // is dropped and the neutral one stays.
  take(o.match_sound_cue, in.match_sound_cue);
  take(o.referee_cue, in.referee_cue);
  take(o.sound_frame, in.sound_frame);
  take(o.camera_kind, in.camera_kind);
  take(o.clear_camera_cues, in.clear_camera_cues);
  take(o.camera_step, in.camera_step);
  take(o.scene_camera, in.scene_camera);
  take(o.fixed_spot_shot, in.fixed_spot_shot);
  take(o.scene_camera_target, in.scene_camera_target);
  take(o.camera_script, in.camera_script);
  take(o.display_request, in.display_request);
  take(o.replay_frame, in.replay_frame);
  take(o.replay_situation, in.replay_situation);
  take(o.clear_replay_buffer, in.clear_replay_buffer);
  take(o.goal_effects, in.goal_effects);
  take(o.highlight_step, in.highlight_step);
  take(o.goal_replay, in.goal_replay);
  take(o.foul_replay, in.foul_replay);
  take(o.offside_replay, in.offside_replay);
  take(o.held_foul_replay, in.held_foul_replay);
  take(o.near_miss_replay, in.near_miss_replay);
  take(o.commentary, in.commentary);
  take(o.highlight_request, in.highlight_request);
  take(o.close_highlight_scenes, in.close_highlight_scenes);
  take(o.replay_trigger_budget, in.replay_trigger_budget);
  take(o.clear_replay_triggers, in.clear_replay_triggers);
  take(o.replay_crossing_mark, in.replay_crossing_mark);
  take(o.save_replay_trigger, in.save_replay_trigger);
  take(o.catch_replay_trigger, in.catch_replay_trigger);
  take(o.keep_watched_shot, in.keep_watched_shot);
  take(o.clear_replay_flag, in.clear_replay_flag);
  take(o.wet_pitch, in.wet_pitch);
  take(o.ball_pace, in.ball_pace);
  take(o.splash, in.splash);
  take(o.dust, in.dust);
  take(o.net_topology, in.net_topology);
  take(o.net_profile, in.net_profile);
  take(o.net_kind, in.net_kind);
  take(o.net_vertices, in.net_vertices);
  take(o.net_update, in.net_update);
  take(o.replay_net_byte, in.replay_net_byte);
  take(o.replay_speed, in.replay_speed);
  take(o.replay_pose, in.replay_pose);
  take(o.hud_show, in.hud_show);
  take(o.hud_show_refresh, in.hud_show_refresh);
  take(o.hud_prompt, in.hud_prompt);
  take(o.hud_fade_end, in.hud_fade_end);
  take(o.hud_elements, in.hud_elements);
  take(o.hud_kick_gauge, in.hud_kick_gauge);
  take(o.hud_event_banner, in.hud_event_banner);
  take(o.hud_event_banner_post, in.hud_event_banner_post);
  take(o.hud_kick_distance, in.hud_kick_distance);
  take(o.hud_kick_distance_value, in.hud_kick_distance_value);
  take(o.hud_aim_help, in.hud_aim_help);
  take(o.hud_tally, in.hud_tally);
  take(o.hud_tally_mark, in.hud_tally_mark);
  take(o.hud_tally_clear, in.hud_tally_clear);
  take(o.hud_substitution_notice, in.hud_substitution_notice);
  take(o.hud_substitution_notice_show, in.hud_substitution_notice_show);
  take(o.shootout_order_open, in.shootout_order_open);
  take(o.shootout_order_waiting, in.shootout_order_waiting);
  take(o.shootout_order_close, in.shootout_order_close);
  take(o.score_display, in.score_display);
  take(o.hud_player_caption, in.hud_player_caption);
  take(o.hud_caption_fade, in.hud_caption_fade);
  take(o.hud_caption_off, in.hud_caption_off);
  take(o.cut_scene_focus, in.cut_scene_focus);
  take(o.hud_value_pending, in.hud_value_pending);
  take(o.score_display_pending, in.score_display_pending);
  take(o.scene_camera_ready, in.scene_camera_ready);
  take(o.scene_camera_shot, in.scene_camera_shot);
  take(o.scene_camera_players, in.scene_camera_players);
  // Assigned only after the last member is read, so passing the reference from match_output() back
  // in is harmless.
  g_match_outputs = o;
}

// Also drops every installed pointer, so a test's sink is no longer called afterwards.
void clear_match_outputs() { g_match_outputs = neutral_outputs(); }

// The reference is to the shared table itself and not a snapshot: one that is kept shows whatever
// is installed or cleared later.
const MatchOutputs& match_output() { return g_match_outputs; }

/*
 * Connects the match code's outputs to the sound, camera, replay, stadium and interface functions
 * that carry them out. install_game_match_outputs fills one MatchOutputs table and hands it over
 * whole. The small functions above it adapt targets that need a fixed argument, a choice by
 * request number, two calls in order or a value read when asked. Filling the table calls none of
 * the targets, so their systems need not be set up yet at that point.
 */
#include "shell/match_outputs.h"

#include "graphics/data/view_params.h"
#include "match/core/match_output.h"
#include "presentation/camera_kinds.h"
#include "presentation/goal_nets.h"
#include "presentation/goal_shots.h"
#include "presentation/hud_core.h"
#include "presentation/hud_requests.h"
#include "presentation/match_display.h"
#include "presentation/net_model.h"
#include "presentation/pause/shootout_order.h"
#include "presentation/replay/highlights.h"
#include "presentation/replay/replay_buffer.h"
#include "presentation/replay/replay_situation.h"
#include "presentation/replay_triggers.h"
#include "presentation/restart_shots.h"
#include "presentation/stadium_effects.h"
#include "presentation/stadium_env.h"
#include "sound/match_sound.h"
#include "sound/sound_commands.h"

namespace {

// After the logic steps: the sound layer's hook, then its event frame.
void sound_frame() {
  sound_layer_hook();
  sound_event_frame();
}

void drop_camera_cues() { clear_camera_cues(); }

// A corner or goal kick set up while a shot is watched keeps the shot.
void keep_watched_shot() { highlight_capture_check(1); }

// The score display's requests are the score banner's word (opened plain
// after a goal, in its second kind at a period end).
void post_score_display(int request, int side) {
  // side is read only by the flash request. Unknown request numbers are ignored, so a new kind has
  // no effect until it gets a case here.
  switch (request) {
    case kScoreDisplayOpenGoal: hud_request_big_caption_open(0); break;
    case kScoreDisplayOpenPeriodEnd: hud_request_big_caption_open(1); break;
    case kScoreDisplayFade: hud_request_big_caption_restart(); break;
    case kScoreDisplayClose: hud_request_big_caption_close(); break;
    case kScoreDisplayFlash: hud_request_big_caption_side(side); break;
    default: break;
  }
}

// Situation handlers post the caption in its variant 0.
void post_player_caption(int slot) { hud_request_player_caption(slot, 0); }

// Reads the subject at the moment of the call, so the match gets the current one and not the one
// at installation.
int goal_cut_scene_focus() { return g_shot_director.subject; }

// A request waits only while the interface is there to take it: with the
// HUD switched off nothing clears its pending bit.
bool hud_takes_requests() { return (g_hud.flags & kHudActive) != 0; }
// The HUD test comes first, so with the HUD off the answer is false even if the pending bit is
// set, and a waiting caller can go on.
bool hud_value_pending() { return hud_takes_requests() && hud_value_request_pending(); }
bool score_display_pending() { return hud_takes_requests() && hud_big_caption_pending(); }

}  // namespace

void install_game_match_outputs() {
  // Left names are the match's words and right names those of the receiving systems, and they
  // often differ, so search for both when tracing a call. A new output needs its own line here.
  MatchOutputs o;
  o.match_sound_cue = play_match_sound_cue;
  o.referee_cue = play_referee_cue;
  // The wrapper is installed, and not sound_layer_hook alone, so that one output runs both sound
  // calls in their fixed order.
  o.sound_frame = sound_frame;
  o.camera_kind = set_camera_kind;
  o.clear_camera_cues = drop_camera_cues;
  o.camera_step = set_camera_step;
  o.scene_camera = update_scene_camera;
  o.fixed_spot_shot = start_fixed_spot_shot;
  o.scene_camera_target = set_camera_target;
  o.display_request = request_match_display;
  o.replay_frame = record_replay_frame;
  o.replay_situation = replay_situation;
  o.goal_replay = start_goal_replay;
  o.foul_replay = start_foul_replay;
  o.held_foul_replay = start_held_foul_replay;
  o.near_miss_replay = start_near_miss_replay;
  o.offside_replay = start_offside_replay;
  o.clear_replay_buffer = clear_replay_buffer;
  o.goal_effects = fx_goal_defaults;
  o.highlight_step = highlights_programme_step;
  o.commentary = request_commentary;
  o.highlight_request = file_highlight_request;
  o.close_highlight_scenes = review_highlight_requests;
  o.replay_trigger_budget = set_replay_trigger_budget;
  o.clear_replay_triggers = clear_replay_trigger_bytes;
  o.replay_crossing_mark = raise_replay_crossing_mark;
  o.save_replay_trigger = post_save_replay_trigger;
  o.catch_replay_trigger = post_catch_replay_trigger;
  o.keep_watched_shot = keep_watched_shot;
  o.clear_replay_flag = clear_replay_flag;
  o.wet_pitch = stadium_env_flag;
  o.ball_pace = stadium_env_ball_pace;
  o.splash = fx_bounce_splash;
  o.dust = fx_bounce_turf;
  o.net_topology = net_model_topology;
  o.net_profile = net_model_profile;
  o.net_kind = stadium_net_kind;
  o.net_vertices = write_net_line_vertices;
  o.net_update = set_net_in_use;
  o.replay_net_byte = replay_net_byte;
  o.replay_speed = replay_step_delta;
  o.replay_pose = pose_figure_from_replay;
  o.hud_show = hud_request_show;
  o.hud_show_refresh = hud_request_show_refresh;
  o.hud_prompt = hud_request_prompt;
  o.hud_fade_end = hud_request_fade_end;
  o.hud_elements = hud_request_elements;
  o.hud_kick_gauge = hud_request_power;
  // The event banner travels as the interface's value request, so hud_value_pending below is the
  // output that tells whether one is still waiting.
  o.hud_event_banner = hud_request_value;
  o.hud_event_banner_post = post_hud_request_21;
  o.hud_kick_distance = hud_request_marker;
  o.hud_kick_distance_value = hud_request_marker_value;
  o.hud_aim_help = hud_request_pair_kind;
  o.hud_tally = hud_request_49;
  o.hud_tally_mark = hud_request_tally_mark;
  o.hud_tally_clear = hud_request_tally_clear;
  o.hud_substitution_notice = hud_request_pairs;
  o.hud_substitution_notice_show = hud_request_pairs_restart;
  o.shootout_order_open = request_shootout_order_open;
  o.shootout_order_waiting = shootout_order_waiting;
  o.shootout_order_close = request_shootout_order_close;
  // The score display requests go through the switch above to the big caption, the same one that
  // score_display_pending asks about.
  o.score_display = post_score_display;
  o.hud_player_caption = post_player_caption;
  o.hud_caption_fade = hud_request_caption_restart;
  o.hud_caption_off = hud_request_32;
  o.cut_scene_focus = goal_cut_scene_focus;
  o.hud_value_pending = hud_value_pending;
  o.score_display_pending = score_display_pending;
  // The table is a local that ends with this function, so assignments belong above this call.
  install_match_outputs(o);
}

/*
 * Runs a penalty shoot-out as a state machine: each call of situation_8_update runs the step
 * picked by game state level 2, and the step itself sets the level that follows. Setup, an opening
 * scene and an interlude lead into a loop of next kicker, optional close-up, kick and result; once
 * the score is decided a closing scene hands over to the period end. The steps never block: they
 * keep their progress in g_shootout, where scene_step and sub_step must be left at the place the
 * following step starts from. Time limits use the shared match frame counter, zeroed where a wait
 * begins.
 */
#include "match/core/action_codes.h"
#include "match/core/match_output.h"
#include "match/core/match_shorthands.h"
#include "match/core/shootout.h"

#include <cmath>
#include <cstdlib>

#include "filesys/resource_slots.h"
#include "graphics/characters/match_models.h"
#include "graphics/device/screen_state.h"
#include "graphics/characters/model_instance.h"
#include "match/actions/shared/all_players.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/controlled_players.h"
#include "match/core/fouls.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/match_setup.h"
#include "match/core/pitch.h"
#include "match/core/player_models.h"
#include "match/core/referee_model.h"
#include "match/core/neighbour_calls.h"
#include "match/core/out_of_play.h"
#include "match/core/pitch_condition.h"
#include "match/setpieces/restarts.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"
#include "match/keeper/keeper_contacts.h"
#include "match/scenes/shootout_scenes.h"
#include "match/core/team_data.h"
#include "core/fade.h"

void reset_shootout_state() { g_shootout = ShootoutState{}; }

namespace {
constexpr int kFadeSpeed = 16;
// The taker's close-up before a kick ends after a second or on a skip; it
// is given up after this many seconds.
constexpr std::uint32_t kCloseUpBoundSeconds = 5;
constexpr int kSceneMotionSlot = 5;
// The renderer's clip distances after a scene.
constexpr float kSceneNearClip = 50.0f;
constexpr float kSceneFarClip = 16000.0f;
constexpr int kSceneResourceSlot = 5;
// Two seconds of waiting on a motion bank, a scene file or the players' model
// rebuild, then on without it.
constexpr int kLoadWaitSeconds = 2;
constexpr int kOpeningMotionKey = 144;
constexpr int kMatchPointKeyA = 145;
constexpr int kMatchPointKeyB = 146;
constexpr int kMatchPointKeyC = 147;
constexpr int kSceneFile = 153;
constexpr std::uint8_t kJobShootout = 55;
constexpr std::uint8_t kJobKick = 5;

// The shoot-out board goes and its marks are cleared.
void reset_shootout_displays() {
  match_output().hud_tally(0);
  match_output().hud_tally_clear();
}
// Compared with the kick index, which counts from 0, so the 101st kick is the first with every
// player under computer control.
constexpr std::uint32_t kAllPlayersScriptedFromKick = 100;
constexpr std::uint32_t kClosingSceneLimitSeconds = 30;
// How far a skip of the opening scene runs its players ahead.
constexpr int kSkipOpeningSeconds = 30;
// All kicks go to the goal at the negative x end, whichever side is kicking. Half a turn therefore
// faces the goal, and angle 0 faces back up the pitch.
constexpr float kSpotX = -10649.0f;
constexpr float kKeeperLineX = -13305.0f;
constexpr float kKeeperSceneX = -13401.0f;
constexpr float kHiddenX = kGoalLineX, kHiddenZ = 12825.0f;
constexpr float kNearGoalX = 12697.0f;
// A kick whose |z| reaches this at the goal line misses the goal.
constexpr float kShotWideZ = 991.0f;
constexpr std::uint32_t kTowardGoalGap = 68;
constexpr std::uint16_t kFacingGoal = 0x8000;
// The cut scene plays when a draw from 0 to 99 lies above this number, so on 34 of the 100 values
// (66 to 99).
constexpr int kCutSceneChance = 65;
// The penalty trait is bits 15 and 16 of the squad player's trait flags, read as a number from 0
// to 3.
constexpr int kPenaltyTraitShift = 15;
constexpr std::uint32_t kPenaltyTraitMask = 3;

using match_shorthands::fps;
std::uint8_t level2() { return g_match_frame.stack.level[2]; }
void set_level2(std::uint8_t v) { set_game_state(2, v); }

// The side kicking at a kick index: even indices ids 1 to 11, odd 12 to 22.
int kicking_side(std::uint32_t kick_index) { return static_cast<int>(kick_index & 1u); }

std::int32_t goals(int side) { return team_shootout_goals(side); }

// Counts the line-up places whose squad player is on the sheet. The modulo keeps an out-of-range
// line-up entry from indexing past the squad table.
int on_sheet_count(int team) {
  int n = 0;
  for (int k = 0; k < kLineupSize; ++k) {
    const std::uint8_t slot = g_team_data.sheets[team].line_up[k] % kSquadSize;
    if (g_team_data.squads[team][slot].on_sheet) ++n;
  }
  return n;
}

// Every call draws a new small shift along x, so the taker has to be placed after it, never
// before. The model orientation becomes the identity quaternion, and clearing owner and controller
// stops the last kick's holder from carrying over.
void place_ball_on_spot() {
  g_ball.model_orientation[0] = g_ball.model_orientation[1] = g_ball.model_orientation[2] = 0.0f;
  g_ball.model_orientation[3] = 1.0f;
  const float x = kSpotX + static_cast<float>(match_random_spread(8));
  place_ball_at_rest(x, 0.0f);
  g_ball_play.ball_owner = 0;
  g_ball_play.ball_controller = 0;
}

void update_players_and_ball() {
  update_all_players();
  update_ball();
  note_neighbour_call("shootout_ball_rebound");
}

// Facing 0 turns the keeper away from his goal and toward the taker. Speed is cleared too, so that
// he doesn't drift off the place he is given.
void place_keeper(MatchPlayer& keeper, float x) {
  keeper.x = x;
  keeper.y = 0.0f;
  keeper.z = 0.0f;
  keeper.facing = 0;
  keeper.move_angle = 0;
  keeper.speed = 0;
  keeper.action_state = kActPenaltyKick;
  keeper.sub_state = 16;
}

// Called when both sides have taken the same number of kicks. A side that leads gets 1; when it is
// drawn level the 1 turns into 2, and a 2 lasts through a new lead but falls to 0 at the next
// level score. A side that is behind gets 0.
void update_leader_markers() {
  ShootoutState& s = g_shootout;
  const std::int32_t a = goals(0), b = goals(1);
  for (int side = 0; side < 2; ++side) {
    std::uint8_t& m = s.leader[side];
    const std::int32_t own = side == 0 ? a : b, other = side == 0 ? b : a;
    if (own > other) {
      if (m != 2) m = 1;
    } else if (own < other) {
      m = 0;
    } else {
      m = m == 1 ? 2 : 0;
    }
  }
}
}  // namespace

// Tells whether the score is beyond reach after kick k, with that kick already counted in a and b.
// Example: at k = 6 side 0 has taken four kicks and side 1 three, leaving one and two; side 1 wins
// when two ahead, side 0 only when three ahead. From k = 9 on, a lead counts only after an odd
// index, when both sides have kicked equally often.
bool shootout_decided_at(std::uint32_t k, std::int32_t a, std::int32_t b) {
  const std::int32_t d = std::abs(a - b);
  if (k < 5) return false;
  if (k == 5) return d >= 3;
  if (k == 6) return b - a >= 2 || d >= 3;
  if (k == 7) return d >= 2;
  if (k == 8) return b > a || d >= 2;
  return (k & 1u) && a != b;
}

// Judges by the stored kick index, so the same score can give another answer once the index has
// moved on.
bool shootout_decided(std::int32_t a, std::int32_t b) { return shootout_decided_at(g_shootout.kick_index, a, b); }

// Only stored here. The opening scene serves it during its fade-in, so a request made while the
// scene is still loading waits until then.
void request_shootout_skip(std::uint8_t value) { g_shootout.skip_request = value; }

// Puts every player into the scene wait, the next taker and keeper included, so it has to run
// before those two are given their kick states.
void reset_shootout_positions() {
  place_ball_on_spot();
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (motion_player_of(p)) set_motion(motion_player_of(p), kStandingMotion, 0);
    p.action_state = kActSceneWait;
    p.sub_state = kSubEntry;
    p.action_param_a = 0;
    p.job = kJobShootout;
    if (g_shootout.kick_index >= kAllPlayersScriptedFromKick) p.control_kind = kControlComputerTeam;
  }
}

// Side 0 lines up on negative x and side 1 on positive x. Place k stands at 2432 + 320k plus 0 to
// 127: place 0 between 2432 and 2559, place 1 from 2752. The spacing is wider than the random
// part, so neighbours keep their order. Players not on the sheet are made invisible and moved out
// of the way.
void line_up_shootout_players() {
  for (int side = 0; side < 2; ++side) {
    const int first = first_id_of_side(side);
    const float g = side == 0 ? -1.0f : 1.0f;
    for (int k = 0; k < kLineupSize; ++k) {
      MatchPlayer& p = g_match_players.slots[first + k];
      const std::int32_t r = match_random_below(128);
      if (squad_player_of(p).on_sheet) {
        if (motion_player_of(p)) motion_player_of(p)->model_visible = 1;
        p.x = g * static_cast<float>(2432 + 320 * k + r);
        p.y = 0.0f;
        p.z = kTouchLineZ - static_cast<float>(match_random_below(1280));
      } else {
        if (motion_player_of(p)) motion_player_of(p)->model_visible = 0;
        p.x = kHiddenX;
        p.z = kHiddenZ;
      }
      const std::uint16_t a = static_cast<std::uint16_t>(match_random_below(0x10000));
      p.facing = a;
      p.move_angle = a;
      p.action_state = kActLinedUp;
      p.job = kJobShootout;
    }
  }
}

void shootout_step_setup() {
  g_match_flow.restart_kind = kRestartKindShootout;
  g_match_frame.frame_counter = 0;
  g_foul_watch.called.advantage_timer = kNoFoulWatch;
  g_shootout = ShootoutState{};
  ShootoutState& s = g_shootout;
  s.kick_result = kKickResultUnknown;
  // Both sides rotate through the same number of kickers, that of the side with fewer players on
  // the sheet. With 11 and 9 present, each side goes round after nine.
  int count = kLineupSize;
  for (int team = 0; team < 2; ++team) {
    const int n = on_sheet_count(team);
    if (n < count) count = n;
  }
  s.kicker_count = static_cast<std::uint8_t>(count);
  s.random_sign = 1;
  // The second draw can undo the first: -1 needs a 1 or 2 here and then a 0 below, so with even
  // draws it comes up one time in three.
  if (match_random_below(3) > 0) s.random_sign = -1;
  if (match_random_below(2) == 1) s.random_sign = 1;
  reset_shootout_positions();
  set_level2(1);
}

namespace {
// A skip asked for during the opening: thirty seconds of the players'
// motions, their state-74 behaviour and their movement are run at once, so
// they stand where the scene would have left them when the picture comes
// back. The request is served once (it would otherwise run the thirty
// seconds again on every frame of the fade-in).
void shootout_skip_opening() {
  ShootoutState& s = g_shootout;
  s.skip_request = 0;
  const int frames = kSkipOpeningSeconds * fps();
  for (int f = 0; f < frames; ++f) {
    for (int id = 1; id <= 22; ++id) {
      MatchPlayer& p = g_match_players.slots[id];
      MotionPlayer* mp = motion_player_of(p);
      // A player without an active motion is left where he stands.
      if (!mp || !mp->active) continue;
      advance_motion(mp);
      if (p.action_state == kActSceneWait) player_state_74_update(&p);
      move_player_by_speed(&p);
    }
  }
}

// A load polled once a frame: done when it reports ready or has been waited
// on for the bound.
bool load_done(bool ready) {
  // One counter serves all the waits, so it is zeroed on the way out and only one wait may run at
  // a time. True can also mean that time ran out, so callers can't take the load as finished. At
  // 30 frames a second the 60th unready poll gives up.
  ShootoutState& s = g_shootout;
  if (ready || ++s.load_wait_frames >= kLoadWaitSeconds * fps()) {
    s.load_wait_frames = 0;
    return true;
  }
  return false;
}
}  // namespace

// Holds three separate paths through scene_step: 0 to 5, then 10 and 11 for the opening, which
// leads to the interlude; 6 and 7, or 8 and 9, for a kick that may decide the shoot-out, which
// lead straight to the next kicker. The result step picks the path by setting scene_step before it
// comes here.
void shootout_step_scene() {
  ShootoutState& s = g_shootout;
  switch (s.scene_step) {
    case 0:
      start_motion_bank_load(kSceneMotionSlot, kOpeningMotionKey);
      s.scene_step = 1;
      return;
    case 1:
      if (load_done(motion_bank_slot_loaded(kSceneMotionSlot))) s.scene_step = 2;
      return;
    case 2:
      if (shootout_scene_prepare()) s.scene_step = 3;
      return;
    case 3:
      set_shootout_scene_mode(true);
      match_output().goal_effects();
      set_model_rendering(1);
      rebuild_player_models();
      s.scene_step = 4;
      return;
    case 4:
      // The rebuild waits for the load queue; a queue that never settles
      // gets two seconds, then the players keep the models they have.
      if (!load_done(finish_player_model_rebuild() == 0)) return;
      set_model_rendering(1);
      match_output().camera_kind(17);
      line_up_shootout_players();
      s.scene_step = 5;
      return;
    case 5:
      if (s.skip_request) shootout_skip_opening();
      if (request_screen_fade(kFadeKindIn, kFadeSpeed)) s.scene_step = 10;
      return;
    case 6: {
      // The draw stands first, so it is made even in a stadium without the variant; key C needs
      // both, and key A is used otherwise.
      const bool c = match_random_below(2) == 1 && stadium_has_scene_variant();
      start_motion_bank_load(kSceneMotionSlot, c ? kMatchPointKeyC : kMatchPointKeyA);
      s.scene_step = 7;
      return;
    }
    case 8:
      start_motion_bank_load(kSceneMotionSlot, match_random_below(2) ? kMatchPointKeyB : kMatchPointKeyA);
      s.scene_step = 9;
      return;
    case 7:
    case 9:
      if (!load_done(motion_bank_slot_loaded(kSceneMotionSlot))) return;
      s.scene_step = 0;
      set_level2(3);
      return;
    case 10:
      // Scene file 153 of the scene file table; with none the scene goes on
      // without it.
      if (const FileId file = scene_file_id(kSceneFile)) resource_slot_load(file, kSceneResourceSlot);
      s.scene_step = 11;
      return;
    case 11:
      if (!load_done(resource_slot_loaded(kSceneResourceSlot))) return;
      s.scene_step = 0;
      set_level2(2);
      return;
    default:
      s.scene_step = 0;
      return;
  }
}

// Uses scene_step as its own cursor and relies on the scene step having left it at 0. The model
// rebuild started at the end is waited for in sub-step 0 of the next-kicker step.
void shootout_step_interlude() {
  ShootoutState& s = g_shootout;
  switch (s.scene_step) {
    case 0:
      note_neighbour_call("shootout_interlude");
      s.scene_step = 1;
      return;
    case 1:
      if (request_screen_fade(kFadeKindIn, kFadeSpeed)) s.scene_step = 2;
      return;
    case 2:
      if (request_screen_fade(kFadeKindOut, kFadeSpeed)) s.scene_step = 3;
      return;
    default:
      rebuild_player_models();
      match_output().hud_tally(1);
      g_match_frame.frame_counter = 0;
      s.scene_step = 0;
      s.sub_step = 0;
      set_level2(3);
      return;
  }
}

// Picks the taker, loads his motion bank if he has one, then sets up ball, taker and keeper.
// Sub-step 0 is only for the first kick; later kicks enter at 1, as no model rebuild is pending.
void shootout_step_next_kicker() {
  ShootoutState& s = g_shootout;
  switch (s.sub_step) {
    case 0:
      if (!load_done(finish_player_model_rebuild() == 0)) return;
      set_model_rendering(1);
      refresh_controller_rows();
      match_output().camera_kind(18);
      s.sub_step = 1;
      return;
    case 1: {
      reset_shootout_positions();
      const int side = kicking_side(s.kick_index);
      const int first = first_id_of_side(side);
      // The team sheet is found through the team number of the side's first player, which need not
      // equal the side.
      const int team = g_match_players.slots[first].team & 1;
      const int count = s.kicker_count > 0 ? s.kicker_count : 1;
      // The rotation holds the place after the last kicker. With a count of 11, a kick from place
      // 10 stores 11, which wraps to 0 here.
      int i = s.kicker_rotation[side] % count;
      auto kicker_at = [&](int index) -> MatchPlayer& {
        return g_match_players.slots[first + g_team_data.sheets[team].kicker_order[index % kLineupSize] % kLineupSize];
      };
      // Passes over players without an active motion. If none qualifies, i has gone full circle
      // and the kicker first in turn is taken anyway.
      for (int tries = 0; tries < count; ++tries) {
        const MatchPlayer& k = kicker_at(i);
        if (motion_player_of(k) && motion_player_of(k)->active) break;
        i = (i + 1) % count;
      }
      MatchPlayer& kicker = kicker_at(i);
      if (motion_player_of(kicker)) motion_player_of(kicker)->model_visible = 1;
      set_model_detail_level(kicker.id, 0, 1);
      g_match_flow.restart_taker = kicker.id;
      kicker.action_state = kActPenaltyKick;
      kicker.job = kJobKick;
      s.kicker_rotation[side] = static_cast<std::uint8_t>(i + 1);
      s.kicker_id = kicker.id;
      s.sub_step = 2;
      return;
    }
    case 2: {
      // Key 0 means there is no extra bank to load, so the wait is skipped. Otherwise posing stays
      // off during the load, and the last sub-step turns it on again on either path.
      const std::uint16_t key = restart_motion_key(s.kicker_id);
      if (key == 0) {
        s.sub_step = 4;
        return;
      }
      set_model_pose_enabled(0);
      load_extra_motion_bank(key);
      s.sub_step = 3;
      return;
    }
    case 3:
      if (!load_done(extra_motion_bank_ready())) return;
      s.sub_step = 4;
      return;
    default: {
      set_model_pose_enabled(1);
      if (!is_player_id(s.kicker_id)) {
        s.sub_step = 1;
        return;
      }
      MatchPlayer& kicker = player_by_id(s.kicker_id);
      place_ball_on_spot();
      place_taker_at_ball(&kicker, kFacingGoal);
      const int side = kicking_side(s.kick_index);
      const std::uint32_t trait = (squad_player_of(kicker).trait_flags >> kPenaltyTraitShift) & kPenaltyTraitMask;
      // The score as it would be if this kick went in. A cut scene is considered when that would
      // settle the shoot-out, or when the taker has the highest penalty trait.
      const std::int32_t a = goals(0) + (side == 0 ? 1 : 0);
      const std::int32_t b = goals(1) + (side == 1 ? 1 : 0);
      bool cut_scene = false;
      if (trait == 3 || shootout_decided_at(s.kick_index, a, b))
        cut_scene = match_random_below(100) > kCutSceneChance && kicker.action_param_a == 0;
      // The keeper is the first player of the side that isn't kicking: id 12 on even kicks, id 1
      // on odd ones.
      const std::uint8_t keeper_id = (s.kick_index & 1u) == 0 ? 12 : 1;
      MatchPlayer& keeper = player_by_id(keeper_id);
      // The result is dropped, but the draw still moves the random sequence on; without it later
      // draws would come out differently.
      match_random_below(5);  // the keeper's waiting motion kind
      place_keeper(keeper, kKeeperLineX);
      keeper.job = kJobKick;
      set_model_detail_level(keeper.id, 0, 1);
      g_match_flow.restart_second = keeper.id;
      // The close-up's time limits in the after-scene step count from here.
      g_match_frame.frame_counter = 0;
      g_ball.m.speed = 0;
      s.kick_result = kKickResultUnknown;
      // Must be 0 before the kick step runs, which would otherwise go on to the result without
      // waiting for a strike.
      s.kick_taken = 0;
      s.watch_counter = 0;
      g_ball_play.touch_ids[0] = kNoPlayer;
      match_output().camera_kind(18);
      save_ball_position_marks();
      s.keeper_id = keeper.id;
      set_ball_state(kBallControlled);
      update_controlled_players(&keeper, 6);
      hide_referee();
      s.sub_step = 0;
      if (cut_scene) {
        s.scene_done = 0;
        s.scene_before_kick = 1;
        start_shootout_cut_scene(kicker.id, keeper.id);
        set_level2(4);
      } else {
        s.scene_before_kick = 0;
        set_level2(5);
      }
      return;
    }
  }
}

void shootout_step_after_scene() {
  ShootoutState& s = g_shootout;
  // The taker's close-up is his state-74 behaviour, which ends the scene;
  // a close-up that never ends, or a fade that never finishes, is given up.
  const std::uint32_t f = static_cast<std::uint32_t>(fps());
  // At 30 frames a second the close-up is cut off at frame 150 and the fade at frame 210, both
  // counted from the kick's set-up.
  if (!s.scene_done) {
    update_players_and_ball();
    if (g_match_frame.frame_counter >= kCloseUpBoundSeconds * f) s.scene_done = 1;
    return;
  }
  if (!request_screen_fade(kFadeKindOut, kFadeSpeed) && g_match_frame.frame_counter < (kCloseUpBoundSeconds + 2) * f)
    return;
  place_ball_on_spot();
  if (is_player_id(s.kicker_id)) {
    // Back from his close-up (state 74) to the kick, as the set-up left him.
    MatchPlayer& kicker = player_by_id(s.kicker_id);
    kicker.action_state = kActPenaltyKick;
    kicker.sub_state = kSubEntry;
    kicker.job = kJobKick;
    place_taker_at_ball(&kicker, kFacingGoal);
  }
  // After a close-up the keeper starts 96 units further back than he does without one.
  if (is_player_id(s.keeper_id)) place_keeper(player_by_id(s.keeper_id), kKeeperSceneX);
  set_render_near_clip(kSceneNearClip);
  set_render_far_clip(kSceneFarClip);
  // Sets a kick that follows its close-up apart from one without a scene (0) and from a scene
  // still running (1).
  s.scene_before_kick = 255;
  set_level2(5);
}

// The board comes up over two frames before players and ball are run at all. The referee's cue
// waits until the picture has fully faded in.
void shootout_step_kick() {
  ShootoutState& s = g_shootout;
  switch (s.sub_step) {
    case 0:
      match_output().hud_show(1);
      s.sub_step = 1;
      return;
    case 1:
      match_output().hud_tally(1);
      s.sub_step = 2;
      return;
    case 2:
      update_players_and_ball();
      if (request_screen_fade(kFadeKindIn, kFadeSpeed)) {
        match_output().referee_cue(kRefereeCueSetUp);
        s.sub_step = 3;
      }
      return;
    default:
      update_players_and_ball();
      if (s.kick_taken == 1) {
        // The result step measures its five-second limit from this moment.
        g_match_frame.frame_counter = 0;
        set_level2(6);
      }
      return;
  }
}

// Each test overwrites the verdict of those before it, so their order matters. The goal line comes
// last and wins: a ball that crosses it inside the goal mouth scores even if the keeper flag is
// set or the time is up.
void check_shootout_kick_result() {
  ShootoutState& s = g_shootout;
  const MatchBall& b = g_ball;
  // Positions are compared in whole units without sign: a z of -990.8 becomes 990 and is still
  // inside the 991 limit.
  const float X = std::fabs(std::trunc(b.m.x));
  const float Z = std::fabs(std::trunc(b.m.z));
  const std::uint16_t toward_end = b.m.x < 0.0f ? kHalfTurn : 0;
  const bool toward_goal = angle_gap(b.m.direction, toward_end) <= kTowardGoalGap;
  if (X > kGoalLineX) note_neighbour_call("update_goal_contact_record");
  // The taker's kick flag is his action word 3, set when he strikes the ball;
  // word 0 holds his run-up kind from the moment he is placed.
  if (!is_player_id(s.kicker_id) || player_by_id(s.kicker_id).action_flags == 0) return;
  std::uint8_t r = kKickResultUnknown;
  if (g_ball_play.keeper_ball_flag) r = kKickMissed;
  if (X <= kGoalLineX && b.m.speed == 0) r = kKickMissed;
  // Catches a ball sent back or aside, for example by a rebound. The short delay keeps the first
  // frames after the strike from being judged by direction.
  if (!toward_goal && X <= kNearGoalX && s.watch_counter > static_cast<std::uint32_t>(scaled_frames(10))) r = kKickMissed;
  if (s.watch_counter >= 7 * static_cast<std::uint32_t>(fps())) r = kKickMissed;
  else s.watch_counter += 1;
  if (Z >= kShotWideZ) r = kKickMissed;
  if (ball_beyond_goal_line(b.m.x)) r = ball_now_in_goal_mouth() ? kKickScored : kKickMissed;
  if (r == kKickResultUnknown) return;
  s.kick_result = r;
  // Runs once per kick, because the result step stops calling this check as soon as a verdict is
  // stored.
  if (r == kKickScored) side_match_record(kicking_side(s.kick_index)).shootout_goals += 1;
  match_output().hud_tally_mark(r);
}

void shootout_step_result() {
  ShootoutState& s = g_shootout;
  shootout_keeper_after_kick();
  update_players_and_ball();
  if (s.kick_result == kKickResultUnknown) {
    check_shootout_kick_result();
    // Restarts the counter so that the pauses below run from the verdict and not from the strike.
    if (s.kick_result != kKickResultUnknown) g_match_frame.frame_counter = 0;
  }
  // The match frame counter is counted by every logic step.
  if (s.kick_result == kKickResultUnknown) {
    // Also ends a kick whose taker never raises his kick flag, for whom the check returns early.
    // The counter isn't reset here, so the three-second pause has already passed and the fade can
    // start on the following frame.
    if (g_match_frame.frame_counter >= 5 * static_cast<std::uint32_t>(fps())) {
      s.kick_result = kKickMissed;
      match_output().hud_tally_mark(s.kick_result);
    }
    return;
  }
  const std::int32_t a = goals(0), b = goals(1);
  if (shootout_decided(a, b)) {
    // The division comes first and drops the remainder: 30 frames a second give 15 frames, half a
    // second, while 25 give 12.
    if (g_match_frame.frame_counter < static_cast<std::uint32_t>(fps() / 6 * 3)) return;
    match_output().referee_cue(kRefereeCuePeriodEnd);
    reset_shootout_displays();
    for (int id = 1; id <= 22; ++id)
      if (id != s.kicker_id && id != s.keeper_id) g_match_players.slots[id].action_state = kActSceneWait;
    g_match_frame.frame_counter = 0;
    // A decided score is never level, so the comparison always names the real winner.
    record_shootout_winner(a > b ? 0 : 1);
    refresh_players_job(kJobShootout);
    start_shootout_closing_scene();
    set_level2(7);
    return;
  }
  // The pause is tested first, so the fade isn't requested before three seconds are over. What
  // follows runs once, with the picture faded out.
  if (g_match_frame.frame_counter <= 3 * static_cast<std::uint32_t>(fps()) || !request_screen_fade(kFadeKindOut, kFadeSpeed)) return;
  s.kick_index += 1;
  if (is_player_id(s.kicker_id)) set_model_detail_level(s.kicker_id, 0, 0);
  if (is_player_id(s.keeper_id)) set_model_detail_level(s.keeper_id, 0, 0);
  if (s.kick_index != 0 && (s.kick_index & 1u) == 0) update_leader_markers();
  // Sets both markers back to 0 once each side has had five kicks.
  if (s.kick_index >= 10) s.leader[0] = s.leader[1] = 0;
  s.sub_step = 1;
  s.kicked_once = 1;
  const bool next_even = (s.kick_index & 1u) == 0;
  // The index now belongs to the coming kick while the score is unchanged, so this asks whether a
  // miss would end it; the branch below asks the same of a goal. Before kick index 8 at 3 to 4,
  // side 0 must score, which gives scene step 6. Before index 9 at 4 to 4, a goal by side 1 wins,
  // which gives step 8.
  if (shootout_decided(a, b)) {
    s.scene_step = 6;
    set_level2(1);
  } else if (shootout_decided(a + (next_even ? 1 : 0), b + (next_even ? 0 : 1))) {
    s.scene_step = 8;
    set_level2(1);
  } else {
    set_level2(3);
  }
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (motion_player_of(p)) set_motion(motion_player_of(p), kStandingMotion, 0);
  }
}

// Keeps players and ball moving until the closing scene ends, then fades out and only afterwards
// releases the scene's resources, so nothing disappears while it can still be seen. The time limit
// counts from the counter reset in the result step.
void shootout_step_end() {
  ShootoutState& s = g_shootout;
  if (!s.end_scene_done) {
    shootout_keeper_after_kick();
    note_neighbour_call("shootout_focus_update");
    update_players_and_ball();
    // A skip press ends the closing scene, and so does its time limit when
    // no figure reaches the mark that ends it.
    const bool too_long = g_match_frame.frame_counter >= kClosingSceneLimitSeconds * static_cast<std::uint32_t>(fps());
    if (too_long || pad_skip_requested()) s.end_scene_done = 1;
    return;
  }
  if (!request_screen_fade(kFadeKindOut, kFadeSpeed)) return;
  s.kick_result = kKickResultUnknown;
  reset_shootout_displays();
  s.skip_request = 0;
  g_match_frame.frame_counter = 0;
  set_match_run_kind(2);
  resource_slot_release(kSceneResourceSlot);
  shootout_scene_clear();
  set_shootout_scene_mode(false);
  // Leaves the shoot-out by changing level 1, the situation itself; the other steps here only
  // change level 2.
  set_game_state(1, kSituationPeriodEnd);
}

// Runs one step per call, so a level set inside a step has its own step run on a later call.
// Levels above 7 do nothing.
void situation_8_update() {
  switch (level2()) {
    case 0: shootout_step_setup(); return;
    case 1: shootout_step_scene(); return;
    case 2: shootout_step_interlude(); return;
    case 3: shootout_step_next_kicker(); return;
    case 4: shootout_step_after_scene(); return;
    case 5: shootout_step_kick(); return;
    case 6: shootout_step_result(); return;
    case 7: shootout_step_end(); return;
    default: return;
  }
}

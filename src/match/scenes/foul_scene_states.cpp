#include "match/scenes/foul_scene_states.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "match/core/figure_motion.h"
#include "match/actions/off_ball/walking.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/stopping.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/match_shorthands.h"
#include "match/core/pitch.h"
#include "match/core/rule_event.h"
#include "match/core/team_data.h"
#include "match/motion/head_look.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/motion_variants.h"
#include "match/motion/scripted_motion.h"
#include "match/motion/scripted_requests.h"
#include "match/scenes/foul_situation.h"
#include "match/scenes/gait_requests.h"
#include "match/scenes/injury_stoppage.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"
#include "match/scenes/scene_props.h"
#include "match/setpieces/restart_walk.h"

using match_shorthands::a16;
using match_shorthands::fps;
using namespace scene_fields;

namespace {

constexpr std::uint8_t kNoCode = 255;
constexpr std::uint16_t kStanding = 447, kStandStill = 1161, kWalk = 1166, kWalkB = 908, kWalkC = 1167;
constexpr std::uint16_t kRun = 1036, kRunToOffender = 701, kRunIn = 1033, kQuickWalkIn = 692;
// The carded penalty's victim appealing from the ground, getting up, and
// his team-mate's reaction.
constexpr std::uint16_t kPenaltyAppeal = 1173, kAppealUp = 1442, kMateReacts = 1443;
constexpr int kBlend = 8;
constexpr std::int32_t kRunningSpeed = 2048;
constexpr float kAhead = 2048.0f;
// The speed of a scripted walk-in.
constexpr std::int32_t kSceneWalkSpeed = 1664;
constexpr std::int32_t kSceneRunSpeed = 4864;
constexpr std::int32_t kSceneWalkInSpeed = 4352;

MatchPlayer& figure(std::uint8_t id) { return g_match_players.slots[player_slot(is_player_id(id) ? id : 1)]; }
MatchPlayer& referee() { return g_match_players.slots[0]; }
MatchPlayer& offender() { return figure(foul_offender()); }
MatchPlayer& victim() { return figure(foul_victim()); }
PlayerControl& control(MatchPlayer* p) { return *player_entry(p).control; }
std::uint8_t& code(MatchPlayer* p) { return control(p).reaction_code; }

MotionPlayer* mp_of(MatchPlayer* p) { return motion_player_of(*p); }
std::uint16_t motion_of(MatchPlayer* p) { return figure_motion_id(*p); }
float frame_of(MatchPlayer* p) { return figure_motion_frame(*p); }
bool finished(MatchPlayer* p) { return figure_motion_finished(*p); }
// The base motion a scene motion plays (the motion itself below 1434).
std::uint16_t base_of(MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  if (m < kFirstCompositeMotion) return m;
  const std::uint16_t b = scene_base_motion(m);
  return b == kNoMotionVariant ? m : b;
}
bool plays_variant(MatchPlayer* p, int base) {
  return motion_of(p) >= kFirstCompositeMotion && base_of(p) == base;
}

float dist_sq(const MatchPlayer* a, float x, float z) {
  const float dx = x - a->x, dz = z - a->z;
  return dx * dx + dz * dz;
}
float dist_sq(const MatchPlayer* a, const MatchPlayer* b) { return dist_sq(a, b->x, b->z); }
std::uint16_t toward(const MatchPlayer* a, float x, float z) { return angle_to_point(a->x, a->z, x, z); }
std::uint16_t toward(const MatchPlayer* a, const MatchPlayer* b) { return toward(a, b->x, b->z); }

void start(MatchPlayer* p, std::uint16_t motion, int frame = 0) {
  if (MotionPlayer* mp = mp_of(p); mp && motion != kNoMotionVariant && motion != 0)
    set_motion(mp, motion, static_cast<std::uint8_t>(frame));
}
// Starts the motion blended; false (nothing started) for a scene motion
// the loaded set does not have.
bool blend_into(MatchPlayer* p, std::uint16_t motion, int frame = 0, int blend = kBlend) {
  MotionPlayer* mp = mp_of(p);
  if (!mp || motion == kNoMotionVariant || motion == 0) return false;
  start_motion_blend(mp, motion, static_cast<std::uint16_t>(frame), static_cast<std::uint8_t>(blend));
  return true;
}
bool blend_variant(MatchPlayer* p, int base, int frame = 0) { return blend_into(p, pick_motion_variant(base), frame); }

void mirror_toward_target(MatchPlayer* p) { mirror_toward_target_facing(p); }
void loop_with_countdown(MatchPlayer* p, bool count_endless) { loop_motion_by_countdown(p, count_endless); }
// Keeps the motion in its loop without counting.
void keep_loop(MatchPlayer* p) {
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  const MotionRecord* r = motion_record(mp->motion_id);
  const float lo = 2.0f * record_window_start_half(r), hi = 2.0f * record_window_end_half(r);
  if (hi > lo && mp->frame >= hi) mp->frame = lo;
}

// One frame of a scene motion: its own travel, the speed kept within 512
// of the frame before.
void play_frame(MatchPlayer* p) {
  const std::int32_t before = p->speed;
  player_motion_update(p);
  p->speed = std::clamp(p->speed, before - kScriptedWalkSpeedStep, before + kScriptedWalkSpeedStep);
}

void point_ahead(MatchPlayer* p, float d = kAhead) {
  p->target_x = p->x + static_cast<float>(dir_step_x(p->facing, static_cast<std::int32_t>(d)));
  p->target_z = p->z + static_cast<float>(dir_step_z(p->facing, static_cast<std::int32_t>(d)));
}

// A gait-1 walk toward the target point (sub-state 4 walks it).
void start_walk(MatchPlayer* p, std::uint16_t sub = 4) {
  reset_and_request_motion(player_entry(p), 1);
  p->sub_state = sub;
}
void walk_frame(MatchPlayer* p) { scripted_walk_step(player_entry(p), p->target_x, p->target_z); }
bool walk_stopped(MatchPlayer* p) { return control(p).request.request_phase == kPhaseStopped; }
// A walk that stops at its target point.
void start_walk_to_stop(MatchPlayer* p, std::uint16_t sub) {
  start_walk(p, sub);
  set_control_flag_bit(player_entry(p), 0, 1);
}


// ---------------------------------------------------------------------------
// The referee (state 225)
// ---------------------------------------------------------------------------

enum RefereeSub : std::uint16_t {
  kRefCard = 0, kRefCardAway = 1, kRefCardAwayKind2 = 2, kRefNotebookAway = 3, kRefWalk = 4, kRefWaitCard = 5,
  kRefWaitTalk = 6, kRefPenalty = 7, kRefInjured = 8, kRefWaiting = 9, kRefAfterTalk = 10, kRefConfront = 11,
  kRefRare = 12, kRefSignal = 13, kRefWalkToOffender = 14, kRefRunToOffender = 15, kRefStop = 16,
  kRefCode = 17, kRefCodePlays = 18, kRefTurn = 19, kRefTurnPlays = 20,
};

struct CodeMotion {
  std::uint8_t code;
  std::uint16_t motion;
};
constexpr CodeMotion kRefereeCodes[] = {{52, 1010}, {53, 1011}, {54, 1012}, {55, 1008}, {56, 1007}, {57, 1009},
                                        {49, 1117}, {72, 1163}, {23, 1013}, {40, 1039}};

std::uint16_t code_motion(const CodeMotion* table, int n, std::uint8_t c) {
  for (int i = 0; i < n; ++i)
    if (table[i].code == c) return table[i].motion;
  return 0;
}

void card_on(MatchPlayer* r, int on) {
  show_model_part_by_kind(player_entry(r), g_stoppage_scene.red_card ? 1 : 0, on);
}
void card_parts_off(MatchPlayer* r) {
  show_model_part(player_entry(r), 4, 0);
  show_model_part(player_entry(r), 3, 0);
}
void raise_card() { g_stoppage_scene.flags2 |= stoppage_flag2::kCardRaised; }

void referee_code_step(MatchPlayer* r) {
  const std::uint8_t c = code(r);
  if (c == 50 || c == 51) r->sub_state = kRefTurn;
  else if (code_motion(kRefereeCodes, std::size(kRefereeCodes), c)) r->sub_state = kRefCode;
}

void set_referee_free_kick_spot(MatchPlayer* r) {
  const MatchPlayer* v = &victim();
  const float s = (v->side & 1) == 0 ? 1.0f : -1.0f;
  const std::uint16_t d = angle_to_point(v->x, v->z, s * kGoalLineX, 0.0f);
  const std::uint16_t e = v->attack_angle;
  float x = v->x, z = v->z;
  if (s * v->x <= 0.0f) {
    const std::uint16_t along = a16(d - e) > 0x8000 ? a16(d - 0x400) : a16(d + 0x400);
    x += static_cast<float>(dir_step_x(along, 6400));
    z += static_cast<float>(dir_step_z(along, 6400));
  } else {
    x += static_cast<float>(dir_step_x(d, 1792));
    z += static_cast<float>(dir_step_z(d, 1792));
    const std::int32_t w = s * 7705.0f <= v->x ? 2048 : 1536;
    const std::uint16_t side = a16(d - e) <= 0x8000 ? a16(d + 0x4000) : a16(d + 0xc000);
    x += static_cast<float>(dir_step_x(side, w));
    z += static_cast<float>(dir_step_z(side, w));
  }
  r->target_x = std::clamp(x, -kGoalLineX, kGoalLineX);
  r->target_z = std::clamp(z, -kTouchLineZ, kTouchLineZ);
  target_facing(r) = toward(r, r->target_x, r->target_z);
}

void referee_walk_to_place(MatchPlayer* r) {
  if (g_stoppage_scene.card_level == kCardNone) {
    set_referee_free_kick_spot(r);
  } else {
    // His place for the restart: a little off the foul point, toward the
    // centre of the pitch.
    const MatchFlowValues& f = g_match_flow;
    const std::uint16_t a = angle_to_point(f.restart_x, f.restart_z, 0.0f, 0.0f);
    r->target_x = f.restart_x + static_cast<float>(dir_step_x(a, 1536));
    r->target_z = f.restart_z + static_cast<float>(dir_step_z(a, 1536));
  }
  code(r) = kNoCode;
  start_walk_to_stop(r, kRefWalk);
}

void referee_next_step(MatchPlayer* r) {
  const std::uint16_t m = motion_of(r);
  if (m == kStanding || m == kStandStill) {
    if (get_game_state(2) > 1) referee_walk_to_place(r);
    else r->sub_state = kRefStop;
  } else if (m == kWalk || m == kWalkB) {
    if (get_game_state(2) == 1) {
      referee_walk_to_place(r);
      return;
    }
    code(r) = code(r) == 23 ? 0 : 23;
    point_ahead(r);
    start_walk(r, kRefWalk);
  } else {
    turn_and_stop_motion(r, r->facing);
    r->sub_state = kRefStop;
  }
}

void referee_signal(MatchPlayer* r) {
  const StoppageScene& s = g_stoppage_scene;
  const bool running = r->speed >= kRunningSpeed;
  const std::uint16_t f = r->facing;
  if (s.card_level == kCardNone && !(s.flags & (stoppage_flag::kConfrontation | stoppage_flag::kRareReaction)) &&
      !foul_gives_penalty()) {
    MotionPlayer* mp = mp_of(r);
    const bool behind = f <= 0x3000 || f >= 0xc000;
    const bool aside = f < 0x5000 || f > 0xb000;
    if (s.offender_side == 0) {
      if (behind) {
        target_facing(r) = 0x8000;
        code(r) = running ? 55 : 52;
      } else if (aside) {
        code(r) = running ? 57 : 54;
        if (mp) mp->mirror = running ? (f < 0x5000 ? 1 : 0) : (f < 0x5000 ? 0 : 1);
      } else {
        code(r) = running ? 56 : 53;
      }
    } else {
      if (behind) {
        code(r) = running ? 56 : 53;
      } else if (aside) {
        code(r) = running ? 57 : 54;
        if (mp) mp->mirror = running ? (f < 0x5000 ? 0 : 1) : (f < 0x5000 ? 1 : 0);
      } else {
        target_facing(r) = 0;
        code(r) = running ? 55 : 52;
      }
    }
    referee_code_step(r);
    return;
  }
  target_facing(r) = toward(r, &offender());
  r->sub_state = dist_sq(r, &offender()) > 2048.0f * 2048.0f ? kRefRunToOffender : kRefWalkToOffender;
}

// The variant 130/131/133 (card put away) or 132/134 (after the kind-2
// talk) by the turn toward the centre spot.
void referee_put_away(MatchPlayer* r, bool after_talk) {
  std::uint16_t t = toward(r, 0.0f, 0.0f);
  if (angle_distance(t, r->facing) < 0x4000) t = a16(r->facing + 0x5000);
  t = static_cast<std::uint16_t>(angle_distance(r->facing, t));
  target_facing(r) = t;
  int base;
  if (a16(t - r->facing) > 0x8000) base = after_talk ? 134 : 133;
  else base = after_talk ? 132 : (match_random_below(2) == 0 ? 130 : 131);
  if (!blend_variant(r, base)) point_ahead(r), start_walk(r, kRefWalk);
  else r->sub_state = kRefCardAway;
  g_stoppage_scene.flags2 |= stoppage_flag2::kRefereeSceneMotion;
}

void referee_card_frames(MatchPlayer* r) {
  const PlayerTableEntry e = player_entry(r);
  const int f = static_cast<int>(frame_of(r));
  if (motion_of(r) < kFirstCompositeMotion) return;
  switch (base_of(r)) {
    case 107:
      if (f == 38) card_on(r, 1), show_model_part_9(e, 1), raise_card();
      break;
    case 110:
      if (f == 2) show_model_part_9(e, 1), show_model_part(e, 4, 1);
      if (f == 66) show_model_part(e, 4, 0), g_stoppage_scene.red_card = 1;
      if (f == 110) show_model_part(e, 3, 1), raise_card();
      break;
    case 111:
      if (f == 22) show_model_part_9(e, 1);
      if (f == 56) card_on(r, 1), raise_card();
      break;
    case 112:
      if (f == 58) card_on(r, 1), show_model_part_9(e, 1), raise_card();
      break;
    default: break;
  }
}

void referee_scene_end_walk(MatchPlayer* r) {
  target_facing(r) = r->facing;
  point_ahead(r);
  start_walk(r, kRefWalk);
}

void referee_card(MatchPlayer* r) {
  const StoppageScene& s = g_stoppage_scene;
  // Victim-down scene D: he walks in until the victim's fall reaches frame
  // 120, then shows the card.
  if ((s.flags2 & stoppage_flag2::kDownD) && motion_of(r) == kWalk && plays_variant(&victim(), 59)) {
    keep_loop(r);
    play_frame(r);
    if (frame_of(&victim()) >= 120.0f) blend_variant(r, 112);
    return;
  }
  referee_card_frames(r);
  if (s.scene_kind == kSceneVictimDown && !(s.flags2 & stoppage_flag2::kDownD)) {
    r->facing = a16(turn_angle_toward_scaled(toward(r, &offender()), r->facing, 128));
    r->move_angle = r->facing;
  }
  play_frame(r);
  if (!finished(r)) return;
  g_stoppage_scene.flags2 |= stoppage_flag2::kRefereeSceneMotion;
  if (s.scene_kind != kSceneFirstYellow && s.scene_kind != kSceneVictimDown) {
    int base = 0;
    if (s.flags2 & stoppage_flag2::kExtraKind1) base = 118;
    else if (s.flags2 & stoppage_flag2::kExtrasKind2) base = 119;
    else base = match_random_below(2) == 0 ? 121 : 126;
    if (blend_variant(r, base)) r->sub_state = kRefCardAwayKind2;
    else referee_scene_end_walk(r);
    return;
  }
  if (s.flags2 & stoppage_flag2::kExtraKind1) {
    if (blend_variant(r, 117)) r->sub_state = kRefCardAwayKind2;
    else referee_scene_end_walk(r);
    return;
  }
  referee_put_away(r, false);
}

void referee_card_away(MatchPlayer* r) {
  const PlayerTableEntry e = player_entry(r);
  const int f = static_cast<int>(frame_of(r));
  switch (base_of(r)) {
    case 130: if (f == 48) card_parts_off(r); break;
    case 131:
      if (f == 60) card_parts_off(r);
      if (f == 80) show_model_part_10(e, 1);
      break;
    case 132: if (f == 40) show_model_part_10(e, 1); break;
    case 133:
      if (f == 52) card_parts_off(r);
      if (f == 80) show_model_part_10(e, 1);
      break;
    case 134: if (f == 34) show_model_part_10(e, 1); break;
    default: break;
  }
  play_frame(r);
  if (!finished(r)) return;
  code(r) = 23;
  if (base_of(r) == 130 || !blend_variant(r, 135)) {
    referee_scene_end_walk(r);
    return;
  }
  r->sub_state = kRefNotebookAway;
}

void referee_card_away_kind2(MatchPlayer* r) {
  const int f = static_cast<int>(frame_of(r));
  const int b = base_of(r);
  if ((b == 117 && f == 64) || (b == 118 && f == 112) || (b == 119 && f == 60) || (b == 121 && f == 36) ||
      (b == 126 && f == 42))
    card_parts_off(r);
  play_frame(r);
  if (!finished(r)) return;
  if (g_stoppage_scene.flags2 & (stoppage_flag2::kExtraKind1 | stoppage_flag2::kExtrasKind2)) referee_scene_end_walk(r);
  else referee_put_away(r, true);
}

void referee_notebook_away(MatchPlayer* r) {
  if (static_cast<int>(frame_of(r)) == 114) show_model_part_10(player_entry(r), 0);
  play_frame(r);
  if (finished(r)) {
    show_model_part_9(player_entry(r), 0);
    referee_scene_end_walk(r);
  }
}

// The referee walks in his motion until the cue, then starts the scene
// motion queued for him.
void referee_wait_for_cue(MatchPlayer* r, int ratio, std::uint16_t next) {
  keep_loop(r);
  play_frame(r);
  MotionPlayer* mp = mp_of(r);
  if (!mp) return;
  const std::uint16_t variant = pick_motion_variant(control(r).scene_motion);
  bool go = false;
  if (motion_of(r) == kWalk) {
    go = motion_at_ratio(mp, ratio);
  } else if (motion_at_ratio(mp, 3500)) {
    if (reaction_countdown(r) > 0) reaction_countdown(r) -= 1;
    else go = true;
  }
  if (!go) return;
  if (blend_into(r, variant)) r->sub_state = next;
  else referee_scene_end_walk(r);
}

// Sub-state 6, before the talk: he walks in his loop until its cue (105 at
// 94 percent of the loop, 106 at 44, any other motion at 5 percent once the
// countdown has run out), then plays his scene motion.
void referee_wait_talk(MatchPlayer* r) {
  keep_loop(r);
  play_frame(r);
  MotionPlayer* mp = mp_of(r);
  if (!mp) return;
  const std::uint16_t sm = control(r).scene_motion;
  const int ratio = sm == 105 ? 9411 : (sm == 106 ? 4411 : 500);
  if (!motion_at_ratio(mp, ratio)) return;
  if (sm != 105 && sm != 106 && reaction_countdown(r) > 0) {
    reaction_countdown(r) -= 1;
    return;
  }
  if (!blend_variant(r, sm)) {
    referee_scene_end_walk(r);
    return;
  }
  if (sm == 125) {
    r->sub_state = kRefRare;
  } else {
    r->sub_state = kRefAfterTalk;
    g_stoppage_scene.flags |= stoppage_flag::kRefereeDone;
  }
}

// Scene sub-states without a cue of their own: the scene motion plays and
// the card comes on at its frames; when it ends he walks on.
void referee_scene_motion(MatchPlayer* r) {
  referee_card_frames(r);
  const int f = static_cast<int>(frame_of(r));
  if (base_of(r) == 123) {
    const PlayerTableEntry e = player_entry(r);
    if (f == 22) show_model_part_9(e, 1);
    if (f == 52) card_on(r, 1), raise_card();
    if (f == 144) card_parts_off(r);
    if (f == 162) show_model_part_10(e, 1);
  }
  if (base_of(r) == 108) {
    if (f == 146) card_on(r, 1), raise_card();
    if (f == 262) card_parts_off(r);
  }
  if (r->sub_state == kRefRare && f == 40) g_stoppage_scene.flags |= stoppage_flag::kSkippable;
  play_frame(r);
  if (!finished(r)) return;
  if (r->sub_state == kRefWaiting) {
    // His wait has played: the card (kinds 1 and 2) or the talk (kind 6)
    // follows from its first frame.
    const bool talk = g_stoppage_scene.scene_kind == kSceneCardLevel2;
    const std::uint16_t next =
        pick_motion_variant(!talk ? 107 : (g_stoppage_scene.flags2 & stoppage_flag2::kLevel2B) ? 128 : 129);
    if (next != kNoMotionVariant) {
      start(r, next, 0);
      r->sub_state = talk ? kRefAfterTalk : kRefCard;
      if (talk) g_stoppage_scene.flags |= stoppage_flag::kRefereeDone;
      return;
    }
  }
  if (motion_of(r) == kWalk || motion_of(r) == kRun || motion_of(r) == kRunIn) {
    // Walking in: the scene motion of his part follows.
    int base = 0;
    switch (r->sub_state) {
      case kRefPenalty: base = 123; break;
      case kRefConfront: base = (g_stoppage_scene.flags2 & stoppage_flag2::kRedConfrontation) ? 108 : 109; break;
      default: break;
    }
    if (base && blend_variant(r, base)) return;
  }
  card_parts_off(r);
  if (r->sub_state == kRefAfterTalk && (g_stoppage_scene.flags2 & stoppage_flag2::kLevel2A)) code(r) = 0;
  settle_scene_motion(player_entry(r));
  referee_scene_end_walk(r);
}

// Sub-state 8, the injured victim. Without a card (kind 4) he walks in
// until the offender's scene motion reaches frame 60 and then plays his
// own. In the short first-yellow scene he shows the card in his standing
// card motion and puts it away in the next; in the long one he runs in and
// starts his notebook motion on the offender's frame 4, the card coming
// out on its late frames. When his part has played he walks on.
void referee_injured(MatchPlayer* r) {
  const StoppageScene& s = g_stoppage_scene;
  MatchPlayer* o = &offender();
  const PlayerTableEntry e = player_entry(r);
  const int f = static_cast<int>(frame_of(r));
  if (s.card_level == kCardNone || s.card_level == kCardWarning) {
    if (motion_of(r) == kWalk) {
      // The offender's motion ending (or a set without it) is the latest cue.
      const bool waiting = plays_variant(o, 162) && frame_of(o) < 60.0f && !finished(o);
      keep_loop(r);
      play_frame(r);
      if (waiting) return;
      if (!blend_variant(r, 114)) referee_scene_end_walk(r);
      return;
    }
  } else if (s.flags2 & stoppage_flag2::kYellowInjuredShort) {
    if (plays_variant(r, 112)) {
      referee_card_frames(r);
      play_frame(r);
      if (finished(r) && !blend_variant(r, 115)) {
        card_parts_off(r);
        referee_scene_end_walk(r);
      }
      return;
    }
    if (plays_variant(r, 115) && f == 56) card_parts_off(r);
  } else if (!plays_variant(r, 113)) {
    if (frame_of(o) >= 4.0f || finished(r)) {
      if (blend_variant(r, 113)) {
        show_model_part_9(e, 1);
        return;
      }
      referee_scene_end_walk(r);
      return;
    }
    play_frame(r);
    return;
  } else {
    if (f == 204) card_on(r, 1);
    if (f == 360) raise_card();
    if (f == 468) card_parts_off(r);
  }
  play_frame(r);
  if (!finished(r)) return;
  card_parts_off(r);
  settle_scene_motion(e);
  referee_scene_end_walk(r);
}

// Sub-state 11, the confrontation: he walks in until the offender's cue,
// then shows the card (kind 108) or the card pair (kind 109); without a
// card he runs in and talks (kind 124). When his part has played he walks
// on.
void referee_confrontation(MatchPlayer* r) {
  const StoppageScene& s = g_stoppage_scene;
  MatchPlayer* o = &offender();
  const PlayerTableEntry e = player_entry(r);
  const int f = static_cast<int>(frame_of(r));
  const bool mirrored = mp_of(r) && mp_of(r)->mirror;
  const std::uint16_t m = motion_of(r);
  if (s.card_level == kCardNone) {
    if (m == kRun && frame_of(o) >= 24.0f) blend_variant(r, 124);
  } else if (m == kWalk) {
    if (s.flags2 & stoppage_flag2::kRedConfrontation) {
      if (plays_variant(o, 52)) {
        if (frame_of(o) >= 60.0f) blend_variant(r, 108);
        else show_model_part_9(e, 1);
      }
    } else if (plays_variant(o, 50)) {
      if (frame_of(o) >= 140.0f) blend_variant(r, 109);
      else show_model_part(e, mirrored ? 4 : 2, 1);
    }
  } else if (base_of(r) == 108) {
    if (f == 146) card_on(r, 1), raise_card();
    if (f == 262) card_on(r, 0);
  } else if (base_of(r) == 109) {
    const int pair = mirrored ? 2 : 4, single = mirrored ? 4 : 2, last = mirrored ? 3 : 1;
    if (f == 52) show_model_part(e, pair, 1), show_model_part(e, single, 0), show_model_part(e, last, 1), raise_card();
    if (f == 230) show_model_part(e, pair, 0), show_model_part(e, single, 1), show_model_part(e, last, 0);
  }
  play_frame(r);
  if (motion_of(r) == kWalk || !finished(r)) return;
  code(r) = 0;
  target_facing(r) = r->facing;
  if (MotionPlayer* mp = mp_of(r)) set_motion_at_ratio(mp, kWalk, record_follow_position(motion_record(mp->motion_id)));
  point_ahead(r);
  start_walk(r, kRefWalk);
}

void referee_code_motion(MatchPlayer* r, bool turn) {
  if (turn) {
    mirror_toward_target(r);
    const bool near = facing_near_target(player_entry(r));
    const std::uint16_t m = code(r) == 50 ? (near ? 1118 : 1120) : (near ? 1119 : 1121);
    blend_into(r, m);
    r->sub_state = kRefTurnPlays;
    return;
  }
  if (r->facing != target_facing(r) && code(r) != 54 && code(r) != 57) mirror_toward_target(r);
  blend_into(r, code_motion(kRefereeCodes, std::size(kRefereeCodes), code(r)));
  r->sub_state = kRefCodePlays;
}

void referee_code_plays(MatchPlayer* r, bool loops) {
  if (loops) loop_with_countdown(r, false);
  play_frame(r);
  if (!finished(r)) return;
  settle_scene_motion(player_entry(r));
  referee_next_step(r);
}

void referee_approach(MatchPlayer* r, bool run) {
  const MatchPlayer* o = &offender();
  if (run) {
    walk_to_point_turn(r, target_facing(r), kRunToOffender);
    if (dist_sq(r, o) < 1280.0f * 1280.0f || dist_sq(r, r->target_x, r->target_z) < 1024.0f * 1024.0f) {
      code(r) = 72;
      referee_code_step(r);
    }
    return;
  }
  walk_toward_point(r, target_facing(r));
  if (dist_sq(r, o) <= 409600.0f || dist_sq(r, r->target_x, r->target_z) <= 409600.0f) {
    code(r) = 49;
    referee_code_step(r);
  }
}

// ---------------------------------------------------------------------------
// Every other player (state 72)
// ---------------------------------------------------------------------------

enum BystanderSub : std::uint16_t {
  kByChoose = 0, kByStop = 1, kByWalkOn = 2, kByTurnWalk = 3, kByWalk = 4, kByExtra = 5, kByExtraEnd = 6,
  kByExtraInjury = 7, kByExtraConfront = 8, kByExtraPenalty = 9, kByToPlace = 10, kByStand = 11,
  kByToReferee = 12, kByCode = 13, kByCodePlays = 14, kByTurn = 15, kByTurnPlays = 16, kByLoop = 17,
  kByLoopPlays = 18, kByLoopEnd = 19, kByLoopSettle = 20,
};

constexpr CodeMotion kBystanderCodes[] = {{5, 1059},  {14, 1085}, {22, 1138}, {25, 1017}, {36, 1029},
                                          {37, 1192}, {41, 1090}, {48, 1114}, {49, 1117}, {58, 1116},
                                          {59, 1099}, {76, 1164}, {77, 1128}, {80, 1110}};

void bystander_code_step(MatchPlayer* p) {
  const std::uint8_t c = code(p);
  if (c == 19) p->sub_state = kByLoop;
  else if (c == 50 || c == 51) p->sub_state = kByTurn;
  else if (code_motion(kBystanderCodes, std::size(kBystanderCodes), c) || c == 46) p->sub_state = kByCode;
}

void face_restart_place(MatchPlayer* p) {
  set_foul_restart_place(player_entry(p));
  target_facing(p) = toward(p, p->target_x, p->target_z);
  const MatchPlayer* v = &victim();
  if (p->id != v->id && dist_sq(p, v) <= 512.0f * 512.0f) target_facing(p) = a16(toward(p, v) + 0x8000);
}

void turn_away_code(MatchPlayer* p) {
  face_restart_place(p);
  code(p) = p->speed == 0 ? 50 : 51;
  bystander_code_step(p);
}

void stop_with_code_0(MatchPlayer* p) {
  turn_and_stop_motion(p, p->facing);
  code(p) = 0;
  p->sub_state = kByStop;
}

void bystander_choose(MatchPlayer* p) {
  const MatchPlayer* v = &victim();
  const MatchPlayer* r = &referee();
  const std::uint16_t m = motion_of(p);
  if (m == 36 || m == 706 || m == 709) {
    p->action_state = kActWalkToRestart;
    p->sub_state = kSubEntry;
    return;
  }
  if (p->id == v->id) {
    stop_with_code_0(p);
    return;
  }
  collision_class(p) = kCollisionReacting;
  const float d = dist_sq(p, v);
  const bool faces_victim = angle_distance(p->facing, toward(p, v)) <= 0x1000;
  const bool running = p->speed >= kRunningSpeed;
  if (d < 1536.0f * 1536.0f && d >= 640.0f * 640.0f && faces_victim && count_players_with_role(76) == 0 &&
      count_players_with_role(22) == 0 && running) {
    face_restart_place(p);
    if (angle_distance(p->facing, target_facing(p)) > 0x4000) {
      const bool down = v->action_state == kActContactFall || v->action_state == kActPlayerDown;
      const std::uint16_t l = g_stoppage_scene.card_level;
      code(p) = down && (l == kCardNone || l == kCardWarning) && (p->side & 1) != (v->side & 1) ? 76 : 22;
      bystander_code_step(p);
      return;
    }
  }
  const bool near = d <= 4096.0f * 4096.0f && angle_distance(p->facing, toward(p, v)) <= 0x4000;
  if (!near) {
    if (running) stop_with_code_0(p);
    else turn_away_code(p);
    return;
  }
  const bool foul_kind_1 = g_foul_watch.called.foul_type == 1;
  if ((p->side & 1) == (offender().side & 1) && !foul_gives_penalty() && (match_random_below(10) > 4 || foul_kind_1)) {
    if (running) stop_with_code_0(p);
    else turn_away_code(p);
    return;
  }
  if (running) {
    if (foul_kind_1) {
      code(p) = 77;
    } else {
      face_restart_place(p);
      const std::uint16_t place = target_facing(p);
      if (angle_distance(p->facing, toward(p, r)) <= 0x3000) {
        if (angle_distance(p->facing, place) <= 0x4000 || count_players_with_role(5) > 0) {
          stop_with_code_0(p);
          return;
        }
        code(p) = 5;
      } else if (foul_gives_penalty() && (p->side & 1) == (v->side & 1) && count_players_with_role(37) == 0) {
        code(p) = 37;
      } else {
        const std::uint8_t c = match_random_below(2) == 0 ? 80 : 36;
        if (count_players_with_role(c) > 0) {
          stop_with_code_0(p);
          return;
        }
        code(p) = c;
      }
    }
    target_facing(p) = toward(p, r);
    bystander_code_step(p);
    return;
  }
  if (foul_kind_1) {
    code(p) = 58;
    target_facing(p) = toward(p, r);
    bystander_code_step(p);
    return;
  }
  face_restart_place(p);
  const bool facing_place = angle_distance(p->facing, target_facing(p)) <= 0x4000;
  const std::uint8_t c = facing_place ? 14 : 59;
  if (count_players_with_role(c) < 2) {
    code(p) = c;
    turn_and_stop_motion(p, p->facing);
    p->sub_state = kByStop;
    return;
  }
  code(p) = p->speed == 0 ? 50 : 51;
  bystander_code_step(p);
}

bool watches(MatchPlayer* p) {
  const MatchPlayer* others[3] = {&offender(), &victim(), &referee()};
  for (const MatchPlayer* o : others) {
    if (o->id == p->id) continue;
    if (p->id == victim().id && o->id == victim().id) continue;
    if (dist_sq(p, o) <= 2560.0f * 2560.0f && angle_distance(p->facing, toward(p, o)) <= 0x3000) return true;
  }
  return false;
}

void bystander_next_step(MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  if (m == kWalk || m == kWalkB) {
    start_walk_to_stop(p, kByToPlace);
  } else if (m == 1034 || m == kRunToOffender) {
    start_walk_to_stop(p, kByToPlace);
    request_motion(player_entry(p), 3);
  } else if (m == kStanding || m == kStandStill) {
    if (dist_sq(p, p->target_x, p->target_z) <= 512.0f * 512.0f) {
      reaction_countdown(p) = kCountdownEndless;
      p->sub_state = kByStand;
      return;
    }
    const MatchPlayer* others[3] = {&offender(), &victim(), &referee()};
    for (const MatchPlayer* o : others) {
      if (o->id == p->id || dist_sq(p, o) > 2560.0f * 2560.0f) continue;
      if (angle_distance(p->facing, o->facing) < 0x4000) continue;
      target_facing(p) = a16(o->facing + 0x3000);
      point_ahead(p, 1280.0f);
      p->target_x = p->x + static_cast<float>(dir_step_x(target_facing(p), 1280));
      p->target_z = p->z + static_cast<float>(dir_step_z(target_facing(p), 1280));
      code(p) = 50;
      bystander_code_step(p);
      return;
    }
    reaction_countdown(p) = static_cast<std::uint8_t>((match_random_below(2) + 1) * fps());
    p->sub_state = kByStand;
  }
}

void bystander_code_motion(MatchPlayer* p) {
  mirror_toward_target(p);
  blend_into(p, code_motion(kBystanderCodes, std::size(kBystanderCodes), code(p)));
  p->sub_state = kByCodePlays;
}

void bystander_stand(MatchPlayer* p) {
  p->speed = std::min(p->speed, 0);
  std::uint8_t& c = reaction_countdown(p);
  if (c == kCountdownEndless) {
    if (match_random_below(100) <= 5) {
      code(p) = 41;
      bystander_code_step(p);
    }
    return;
  }
  if (c > 0) {
    c -= 1;
    return;
  }
  target_facing(p) = a16(p->facing + 0x4000);
  p->target_x = p->x + static_cast<float>(dir_step_x(target_facing(p), 1280));
  p->target_z = p->z + static_cast<float>(dir_step_z(target_facing(p), 1280));
  code(p) = 50;
  bystander_code_step(p);
}

// ---------------------------------------------------------------------------
// The offender and the staged victim (state 50)
// ---------------------------------------------------------------------------

enum ActorSub : std::uint16_t {
  kActChoose = 0, kActStop = 1, kActBall = 2, kActWaiting = 3, kActWalk = 4, kActCue = 5, kActLoopCue = 6,
  kActInjury = 7, kActBallHands = 8, kActBallPart = 9, kActPaired = 10, kActConfront = 11, kActPenalty = 12,
  kActSceneEnd = 13, kActBack = 14, kActGesture = 15, kActGesturePlays = 16, kActTurn = 17, kActTurnPlays = 18,
  kActTurnEnd = 19, kActLong = 20, kActLongPlays = 21, kActLongNext = 22, kActLongEnd = 23,
};

constexpr CodeMotion kGestures[] = {
    {0, 1045},  {1, 1046},  {2, 1115},  {4, 1053},  {6, 1060},  {7, 1061},  {8, 1063},  {9, 1064},
    {10, 1191}, {11, 1144}, {12, 1080}, {14, 1085}, {15, 1086}, {16, 1199}, {18, 1094}, {21, 1038},
    {23, 1013}, {24, 1112}, {25, 1017}, {26, 1019}, {28, 1445}, {29, 1446}, {32, 1449}, {33, 1450},
    {34, 1020}, {35, 1021}, {38, 1140}, {39, 1172}, {48, 1114}, {49, 1117}, {73, 1106}, {74, 1122},
    {75, 1141}, {78, 1107}, {79, 1108},
};

bool leaves_sub_state(std::uint8_t c) {
  return c == 5 || c == 20 || c == 22 || c == 27 || c == 36 || c == 37 || (c >= 40 && c <= 47) ||
         (c >= 52 && c <= 72) || c == 76 || c == 77 || c >= 80;
}

void actor_react(MatchPlayer* p) {
  const std::uint8_t c = code(p);
  if (c == 3 || c == 13 || c == 50 || c == 51) p->sub_state = kActTurn;
  else if (c == 17 || c == 19) p->sub_state = kActLong;
  else if (!leaves_sub_state(c)) p->sub_state = kActGesture;
}

void actor_face_away(MatchPlayer* p) {
  const MatchPlayer* v = &victim();
  set_foul_restart_place(player_entry(p));
  target_facing(p) = toward(p, p->target_x, p->target_z);
  if (dist_sq(p, v) <= 512.0f * 512.0f && p->id != v->id) target_facing(p) = a16(toward(p, v) + 0x8000);
  target_facing(p) = clamp_direction_into_pitch(player_entry(p), target_facing(p), 2560.0f);
  code(p) = p->speed < 1408 ? 50 : 51;
  actor_react(p);
}

void actor_choose(MatchPlayer* p) {
  const StoppageScene& s = g_stoppage_scene;
  const MatchPlayer* v = &victim();
  const MatchPlayer* r = &referee();
  const std::uint16_t m = motion_of(p);
  if (m == 1106 || m == 1122) {
    p->sub_state = kActBall;
    return;
  }
  const std::uint8_t level = g_foul_watch.called.card_level;
  if (p->id == foul_offender() && offender_tackle_in_window(p)) {
    // Still in his tackle: he replies straight out of it.
    if (foul_gives_penalty()) {
      if ((level == kCardYellow || level == kCardRed) && squad_player_of(*p).yellow_count != 2) {
        code(p) = 39;
      } else {
        target_facing(p) = toward(p, r);
        code(p) = 16;
      }
    } else if (!(s.flags & stoppage_flag::kConfrontation)) {
      target_facing(p) = toward(p, r);
      code(p) = 38;
    } else {
      code(p) = 21;
      reaction_countdown(p) = 0;
      target_facing(p) = angle_to_point(v->x, v->z, p->x, p->z);
    }
    actor_react(p);
    return;
  }
  collision_class(p) = kCollisionReacting;
  const bool within_90 = angle_distance(p->facing, toward(p, r)) <= 0x4000;
  if (p->speed < kRunningSpeed || m == 106 || m == 0) {
    if (level == kCardNone || s.step_frames >= 100 || dist_sq(p, v) <= 256.0f * 256.0f) {
      actor_face_away(p);
      return;
    }
    if (m == 106) blend_into(p, kWalkB, 0, 6);
    if ((s.flags & stoppage_flag::kCameraCutIn) || match_random_below(2) == 0) {
      target_facing(p) = toward(p, r);
      code(p) = angle_distance(p->facing, target_facing(p)) <= 0x4000 ? 14 : 2;
      turn_and_stop_motion(p, p->facing);
      p->sub_state = kActStop;
      return;
    }
    if (dist_sq(p, v) <= 768.0f * 768.0f) {
      actor_face_away(p);
      return;
    }
    target_facing(p) = clamp_direction_into_pitch(player_entry(p), toward(p, v), 2560.0f);
    code(p) = p->speed < 1408 ? 50 : 51;
    actor_react(p);
    return;
  }
  target_facing(p) = toward(p, r);
  const int lead = team_score(p->team & 1, 0) - team_score((p->team & 1) ^ 1, 0);
  static constexpr std::uint8_t kAppeals[] = {1, 11, 78, 79, 75};
  static constexpr std::uint8_t kProtests[] = {78, 79, 75};
  if (g_foul_watch.advantage.called_back == 1) {
    // Called back at the end of a played advantage.
    code(p) = within_90 ? 17 : (match_random_below(2) == 0 ? 75 : 1);
  } else if (level == kCardNone) {
    code(p) = 79;
  } else if ((g_match_frame.period == 0 && lead >= 0) || (g_match_frame.period != 0 && lead > 0)) {
    if (within_90) {
      if (match_random_below(2) == 0) {
        target_facing(p) = a16(p->facing + 0x2000);
        code(p) = 73;
      } else {
        code(p) = 74;
      }
    } else {
      code(p) = kProtests[match_random_below(3)];
    }
  } else if (within_90) {
    target_facing(p) = a16(p->facing + 0x2000);
    code(p) = 73;
  } else {
    code(p) = kAppeals[match_random_below(5)];
  }
  actor_react(p);
}

void actor_next_reaction(MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  const StoppageScene& s = g_stoppage_scene;
  const MatchPlayer* v = &victim();
  if (m == kStanding || m == kStandStill) {
    if (get_game_state(2) <= 1) {
      if (dist_sq(p, v) <= 768.0f * 768.0f) {
        set_foul_restart_place(player_entry(p));
        target_facing(p) = toward(p, p->target_x, p->target_z);
      } else {
        target_facing(p) = toward(p, v);
      }
      code(p) = 50;
      actor_react(p);
      return;
    }
    target_facing(p) = foul_walk_direction(player_entry(p));
    const bool wide = angle_distance(p->facing, target_facing(p)) >= 0x4000;
    if (s.scene_kind != kSceneFirstYellow && s.scene_kind != kScenePenalty) {
      static constexpr std::uint8_t kLooks[] = {34, 35, 9};
      code(p) = wide ? 19 : kLooks[match_random_below(3)];
    } else if (code(p) == 49) {
      p->sub_state = kActWaiting;
      return;
    } else {
      static constexpr std::uint8_t kTurns[] = {50, 34, 35};
      code(p) = wide ? 50 : kTurns[match_random_below(3)];
    }
    actor_react(p);
    return;
  }
  if (m == kWalkB || m == kWalk || m == kWalkC) {
    if (get_game_state(2) > 1) {
      // His next gesture on the walk: one pair drawn, and the code steps
      // to its other member.
      struct Pair {
        std::uint8_t a, b;
      };
      static constexpr Pair kCardPairs[] = {{6, 25}, {25, 23}, {23, 24}, {24, 48}, {48, 6}};
      static constexpr Pair kSendingOffPairs[] = {{6, 25}, {25, 23}, {23, 8}, {8, 15}, {15, 10}, {10, 6}};
      const Pair* pair = nullptr;
      if (s.scene_kind == kSceneFirstYellow || s.scene_kind == kScenePenalty) pair = &kCardPairs[match_random_below(5)];
      else if (s.scene_kind == kSceneSendingOff) pair = &kSendingOffPairs[match_random_below(6)];
      if (pair) code(p) = code(p) == pair->a ? pair->b : pair->a;
    }
    point_ahead(p);
    start_walk(p, kActWalk);
  }
}

void actor_gesture(MatchPlayer* p) {
  mirror_toward_target(p);
  // Codes 30 and 31 play the loaded set's own variants.
  const std::uint8_t c = code(p);
  const std::uint16_t m = c == 30   ? pick_motion_variant(192)
                          : c == 31 ? pick_motion_variant(193)
                                    : code_motion(kGestures, std::size(kGestures), c);
  if (code(p) == 24) reaction_countdown(p) = kCountdownEndless;
  if (!blend_into(p, m)) {
    actor_next_reaction(p);
    if (p->sub_state == kActGesture) p->sub_state = kActWalk, point_ahead(p), start_walk(p, kActWalk);
    return;
  }
  p->sub_state = kActGesturePlays;
}

void actor_gesture_plays(MatchPlayer* p) {
  if (MotionPlayer* mp = mp_of(p); mp && mp->motion_id == 1038) {
    // He holds his squaring-up until the victim's reply answers it.
    MatchPlayer* v = &victim();
    if (motion_of(v) != 1037 && mp->frame >= 112.0f) mp->frame = 68.0f;
    else if (motion_of(v) == 1037 && frame_of(v) >= 34.0f && mp->frame <= 100.0f) mp->frame = 114.0f;
  }
  loop_with_countdown(p, true);
  play_frame(p);
  const std::uint16_t m = motion_of(p);
  if (!finished(p)) return;
  if (m == 1019) {
    p->speed = 0;
    p->sub_state = kActBack;
    return;
  }
  if (m == 1172) {
    start(p, 1172, 0);  // it repeats until the scene ends
    return;
  }
  if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
  if (m == 1038) {
    point_ahead(p);
    start_walk(p, kActWalk);
    return;
  }
  actor_next_reaction(p);
}

void actor_turn(MatchPlayer* p) {
  mirror_toward_target(p);
  const bool near = facing_near_target(player_entry(p));
  std::uint16_t m = 0;
  switch (code(p)) {
    case 3: m = 1048; break;
    case 13: m = 1070; break;
    case 50: m = near ? 1118 : 1120; break;
    default: m = near ? 1119 : 1121; break;
  }
  blend_into(p, m);
  p->sub_state = code(p) == 50 || code(p) == 51 ? kActTurnEnd : kActTurnPlays;
}

void actor_turn_plays(MatchPlayer* p) {
  loop_with_countdown(p, true);
  play_frame(p);
  if (!finished(p)) return;
  const bool near = facing_near_target(player_entry(p));
  switch (motion_of(p)) {
    case 1039: blend_into(p, near ? 1041 : 1040); break;
    case 1048: blend_into(p, near ? 1130 : 1131); break;
    case 1070: blend_into(p, near ? 1073 : 1072); break;
    default: break;
  }
  p->sub_state = kActTurnEnd;
}

// Sub-state 10, the victim-down pair: the offender walking beside the
// victim takes up his reaction on the victim's frame; each, once his own
// scene motion has played, reacts on.
void actor_paired(MatchPlayer* p) {
  const StoppageScene& s = g_stoppage_scene;
  MatchPlayer* v = &victim();
  keep_loop(p);
  play_frame(p);
  if (motion_of(p) == kWalk && p->id != v->id) {
    // Figures run in id order: one before the victim sees his frame of the
    // frame before.
    const float vf = frame_of(v);
    auto reached = [&](float at) { return p->id < v->id ? vf >= at : vf > at; };
    if ((s.flags2 & stoppage_flag2::kDownB) && plays_variant(v, 61) && reached(100.0f)) blend_variant(p, 62);
    else if ((s.flags2 & stoppage_flag2::kDownC) && plays_variant(v, 57) && reached(56.0f)) blend_variant(p, 58);
    else if ((s.flags2 & stoppage_flag2::kDownD) && plays_variant(v, 59) && reached(80.0f)) blend_variant(p, 60);
    return;
  }
  if (motion_of(p) == kWalk || !finished(p)) return;
  if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
  actor_next_reaction(p);
}

// Sub-state 11, the confrontation: with a card each plays his part and
// reacts on; without one the victim walks in and squares up on the
// offender's frame 20.
void actor_confronts(MatchPlayer* p) {
  play_frame(p);
  if (g_stoppage_scene.card_level != kCardNone) {
    if (!finished(p)) return;
    if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
    actor_next_reaction(p);
    return;
  }
  if (motion_of(p) == kWalk && frame_of(&offender()) >= 20.0f) blend_variant(p, 220, 0);
}

// Sub-state 6: he walks in his loop until its cue (67 at 85 percent of the
// loop, 68 at 94, any other at 47), then plays his scene motion.
void actor_walks_to_cue(MatchPlayer* p) {
  keep_loop(p);
  play_frame(p);
  MotionPlayer* mp = mp_of(p);
  if (!mp || motion_of(p) != kWalk) return;
  const std::uint16_t sm = control(p).scene_motion;
  if (!motion_at_ratio(mp, sm == 67 ? 8529 : (sm == 68 ? 9411 : 4705))) return;
  if (!blend_variant(p, sm)) {
    // Not in the loaded set: he walks on.
    target_facing(p) = p->facing;
    point_ahead(p);
    start_walk(p, kActWalk);
    return;
  }
  p->sub_state = sm == 69 ? kActSceneEnd : kActBallHands;
}

void actor_plays_then_next(MatchPlayer* p) {
  play_frame(p);
  if (!finished(p)) return;
  if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
  actor_next_reaction(p);
}

// The ball in the offender's hands follows his hold point until he lets it
// go: put down (71) it is knocked off to his side at frame 144, handed over
// (195) it drops from his hands at frame 156.
void actor_ball_in_hands(MatchPlayer* p) {
  StoppageScene& s = g_stoppage_scene;
  const int f = static_cast<int>(frame_of(p));
  const int base = base_of(p);
  if ((s.flags & stoppage_flag::kOffenderHoldsBall) && base == 71 && f >= 144) {
    const MotionPlayer* mp = mp_of(p);
    g_ball.m.flight_state = 1;
    kick_ball(p, a16(p->facing + 0x5800 + (mp && mp->mirror ? 0 : 0x5000)), 1408, 0);
    post_rule_event_16();
    g_ball.m.vertical_speed = -4000.0f;
    collision_class(p) = 0;
    s.flags &= static_cast<std::uint8_t>(~stoppage_flag::kOffenderHoldsBall);
  }
  if ((s.flags & stoppage_flag::kOffenderHoldsBall) && base == 195 && f >= 156) {
    BallMotion& b = g_ball.m;
    b.flight_state = 1;
    b.speed = 0;
    b.direction = p->facing;
    b.spin = 0;
    b.curl = 0;
    b.vertical_speed = 6000.0f;
    g_ball.prev_x = b.x, g_ball.prev_y = b.y, g_ball.prev_z = b.z;
    s.flags &= static_cast<std::uint8_t>(~stoppage_flag::kOffenderHoldsBall);
  }
  if (s.flags & stoppage_flag::kOffenderHoldsBall) ball_to_hold_point(p);
  play_frame(p);
  if (!finished(p)) return;
  g_stoppage_scene.flags &= static_cast<std::uint8_t>(~stoppage_flag::kOffenderHoldsBall);
  if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
  code(p) = 0;
  target_facing(p) = p->facing;
  actor_next_reaction(p);
}

// The ball-bringing part: he walks up with the ball until the referee has
// started his wait, hands it over in his 196 motion (the ball at his hands
// from its frame 56), then plays the ending of his scene (71 putting it
// down in the warning, 195 handing it over at a sending-off).
void actor_brings_ball(MatchPlayer* p, int end_base) {
  const std::uint16_t hand_over = pick_motion_variant(196);
  if (motion_of(p) == kWalk && frame_of(&referee()) >= 4.0f) {
    if (hand_over == kNoMotionVariant) {
      // A set without it: he puts the ball down where he stands.
      g_stoppage_scene.flags &= static_cast<std::uint8_t>(~stoppage_flag::kOffenderHoldsBall);
      code(p) = 0;
      target_facing(p) = p->facing;
      actor_next_reaction(p);
      return;
    }
    start(p, hand_over, 0);
  }
  play_frame(p);
  if (motion_of(p) == hand_over && frame_of(p) >= 56.0f && (g_stoppage_scene.flags & stoppage_flag::kOffenderHoldsBall))
    ball_to_hold_point(p);
  if (motion_of(p) != hand_over || !finished(p)) return;
  start(p, pick_motion_variant(end_base), 0);
  p->sub_state = kActBallHands;
}

// Sub-state 9 of the card kinds: walking on with the ball he replies once
// the walk's key point comes within 928 of the referee; the straight red
// card's walk-up brings the ball to him.
void actor_ball_part(MatchPlayer* p) {
  const std::uint16_t sm = control(p).scene_motion;
  if (g_stoppage_scene.scene_kind == kSceneSendingOff && sm == 196) {
    actor_brings_ball(p, 195);
    return;
  }
  play_frame(p);
  const bool near = dist_sq(p, &referee()) <= 928.0f * 928.0f;
  if (sm == 192 && near && motion_at_key_point(player_entry(p), 30)) {
    code(p) = 30;
    actor_react(p);
  }
  if (p->sub_state == kActBallPart && sm == 201 && near && motion_at_key_point(player_entry(p), 33)) {
    code(p) = 33;
    actor_react(p);
  }
}

// Sub-state 5, walking away: he replies on his walk's key point.
void actor_walks_away(MatchPlayer* p) {
  keep_loop(p);
  play_frame(p);
  const std::uint8_t q = control(p).scene_motion == 192 ? 30 : 33;
  if (motion_at_key_point(player_entry(p), q)) {
    code(p) = q;
    actor_react(p);
  }
}

// After each frame's step: an actor heading fast off the pitch turns back
// in (code 26), and one about to cross the line stops and walks back on
// (sub-state 14). His turn-back motion is never stopped.
void actor_pitch_edge_check(MatchPlayer* p) {
  if (p->sub_state == kActBack) return;
  constexpr std::uint16_t kTurnBack = 1019;
  const bool exempt = motion_of(p) == kTurnBack;
  if (!exempt && p->speed >= 2304 && angle_distance(p->facing, p->move_angle) <= 0x2000 &&
      move_leaves_pitch(*p, 512.0f)) {
    target_facing(p) = toward(p, 0.0f, 0.0f);
    code(p) = 26;
    actor_react(p);
  }
  if (!move_leaves_pitch(*p, 256.0f)) return;
  p->speed = 0;
  if (exempt) return;
  p->walk_step = 0;
  control(p).scene_word = 0;
  if (MotionPlayer* mp = mp_of(p)) {
    set_motion(mp, kStanding, 0);
    reblend_motion(mp, 6);
  }
  target_facing(p) = toward(p, 0.0f, 0.0f);
  p->sub_state = kActBack;
}

// ---------------------------------------------------------------------------
// Staging
// ---------------------------------------------------------------------------

// Faces the actor toward the centre spot, or toward the referee when the
// referee stands nearer the centre.
void face_inward(MatchPlayer* p, const MatchPlayer* from) {
  const MatchPlayer* r = &referee();
  const bool nearer = std::fabs(from->x) < std::fabs(r->x) || std::fabs(from->z) < std::fabs(r->z);
  p->facing = nearer ? angle_to_point(from->x, from->z, 0.0f, 0.0f) : angle_to_point(from->x, from->z, r->x, r->z);
  p->move_angle = p->facing;
}

void make_actor(MatchPlayer* p, std::uint8_t state, std::uint16_t sub) {
  p->action_state = state;
  p->sub_state = sub;
  p->job = 55;
  collision_class(p) = kCollisionStaged;
  if (MotionPlayer* mp = mp_of(p)) {
    mp->active = 1;
    mp->model_visible = 1;
  }
}

void set_mirror(MatchPlayer* p, int on) {
  if (MotionPlayer* mp = mp_of(p)) mp->mirror = on ? 1 : 0;
}

// The way his speed covers in the given frames at his motion's rate.
void back_off(MatchPlayer* p, int n) { back_off_along_move(player_entry(p), 2.0 * n); }

// A walk-in: the walking motion from frame f, at the placed offset from
// the reference figure, backed off n.
void walk_in(MatchPlayer* p, const MatchPlayer* from, float a, float b, float turn, int f, int n) {
  start(p, kWalk, f);
  p->speed = kSceneWalkSpeed;
  place_relative_to_player(player_entry(p), from, a, b, turn, 0);
  back_off(p, n);
}

// Mirrors the motion toward the target facing as a staging does (equal
// angles mirror too).
void stage_mirror_toward_target(MatchPlayer* p) { set_mirror(p, a16(p->facing - target_facing(p)) <= 0x8000 ? 1 : 0); }

// The offender is sent off toward his walk-off direction.
void walk_off(MatchPlayer* p) { target_facing(p) = foul_walk_direction(player_entry(p)); }

// The offender's walk up to the waiting referee with the ball, from farther
// back than his placed spot; the scene camera looks at the ball in his
// hands as he comes.
void walk_up_with_ball(MatchPlayer* o, const MatchPlayer* r, float a, float b) {
  set_mirror(o, g_stoppage_scene.victim_quadrant ? 1 : 0);
  walk_in(o, r, a, b, 180.0f, 60, 2);
  o->x -= static_cast<float>(dir_step_x(o->move_angle, 898));
  o->z -= static_cast<float>(dir_step_z(o->move_angle, 898));
  place_camera_target_near(player_entry(o), -0.309f, 0.297f, 4.059f);
  g_stoppage_scene.flags |= stoppage_flag::kOffenderHoldsBall;
}

// The ball part (sub-state 9) and the walk-away part (sub-state 5) of the
// card kinds: he walks on in the scene walk toward where he is sent and
// plays his reply on its key point. Returns his share of the referee's
// distance.
float offender_walk_part(MatchPlayer* o, bool ball, std::uint16_t scene_motion, int frame) {
  o->speed = kSceneWalkSpeed;
  o->move_angle = o->facing;
  walk_off(o);
  code(o) = kNoCode;
  control(o).scene_motion = scene_motion;
  start(o, kWalk, frame);
  stage_mirror_toward_target(o);
  if (ball) {
    g_stoppage_scene.flags2 |= stoppage_flag2::kBallPart;
    o->sub_state = kActBallPart;
    return 1408.0f;
  }
  g_stoppage_scene.flags |= stoppage_flag::kWalkAway;
  o->sub_state = kActCue;
  return static_cast<float>(distance_covered_in(player_entry(o), 64.0)) + 384.0f;
}

// Kind 1's offender: he faces inward and reacts to the card by the
// referee's approach. Returns his share of the referee's distance.
float stage_offender_first_yellow(MatchPlayer* o) {
  MatchPlayer* r = &referee();
  const bool standing = motion_of(r) == kStanding || motion_of(r) == kStandStill;
  const int pick = standing ? 0 : match_random_below(5);
  float share = 0.0f;
  switch (pick) {
    case 0: {
      walk_off(o);
      static constexpr std::uint8_t kWide[] = {19, 50, 4};
      static constexpr std::uint8_t kNear[] = {19, 50};
      code(o) = angle_distance(o->facing, target_facing(o)) >= 0x4000 ? kWide[match_random_below(3)]
                                                                      : kNear[match_random_below(2)];
      break;
    }
    case 1: {
      walk_off(o);
      static constexpr std::uint8_t kCodes[] = {12, 7, 13, 30, 31};
      code(o) = kCodes[match_random_below(angle_distance(o->facing, target_facing(o)) < 0x4000 ? 3 : 5)];
      if (code(o) == 30) share = 443.0f;
      break;
    }
    case 2:
      code(o) = 49;
      share = 332.0f;
      break;
    case 3: return offender_walk_part(o, true, match_random_below(2) == 0 ? 192 : 201, 30);
    default:
      return match_random_below(2) == 0 ? offender_walk_part(o, false, 192, 42) : offender_walk_part(o, false, 201, 0);
  }
  actor_react(o);
  return share;
}

// Kind 2's offender: he faces inward, is sent off and reacts by the card;
// after a straight red card he may instead walk up to the referee with the
// ball. Returns his share of the referee's distance.
float stage_offender_sending_off(MatchPlayer* o, MatchPlayer* r) {
  walk_off(o);
  const bool test = angle_distance(o->facing, target_facing(o)) < 0x4000 && match_random_below(100) < 61;
  if (g_stoppage_scene.card_level != kCardRed) {
    static constexpr std::uint8_t kOff[] = {28, 31, 32};
    code(o) = test ? (match_random_below(2) == 0 ? 29 : 33) : kOff[match_random_below(3)];
  } else if (test) {
    switch (match_random_below(5)) {
      case 0: code(o) = 29; break;
      case 1: code(o) = 33; break;
      case 2:
        // The confrontation walk-in: he brings the ball up to the referee.
        g_stoppage_scene.flags2 |= stoppage_flag2::kBallPart;
        r->facing = toward(r, o);
        r->move_angle = r->facing;
        code(o) = kNoCode;
        control(o).scene_motion = 196;
        o->sub_state = kActBallPart;
        walk_up_with_ball(o, r, -0.374f, 7.056f);
        return 0.0f;
      case 3: return offender_walk_part(o, true, 201, 30);
      default: return offender_walk_part(o, false, 201, 0);
    }
  } else {
    switch (match_random_below(5)) {
      case 0: code(o) = 28; break;
      case 1: code(o) = 31; break;
      case 2: code(o) = 32; break;
      case 3: return offender_walk_part(o, true, 192, 30);
      default: return offender_walk_part(o, false, 192, 42);
    }
  }
  actor_react(o);
  return code(o) == 33 ? 464.0f : 0.0f;
}

// Kinds 1 and 2: the offender faces inward and takes his part of the card
// scene. Returns his share of the referee's distance.
float stage_offender_card(MatchPlayer* o, MatchPlayer* r) {
  face_inward(o, o);
  reaction_countdown(o) = 0;
  make_actor(o, 50, kActChoose);
  if (g_stoppage_scene.scene_kind == kSceneSendingOff) return stage_offender_sending_off(o, r);
  return stage_offender_first_yellow(o);
}

// Kind 3 without a card (and the carded form when the set has no protest):
// he walks off and turns or gestures.
void stage_offender_penalty_walk(MatchPlayer* o) {
  make_actor(o, 50, kActChoose);
  walk_off(o);
  static constexpr std::uint8_t kCodes[] = {12, 7, 13};
  code(o) = kCodes[match_random_below(3)];
  if (code(o) != 12) reaction_countdown(o) = static_cast<std::uint8_t>(match_random_below(3));
  actor_react(o);
}

// The referee's part for the card kinds: waiting for the offender who
// brings the ball, walking or running in behind one who walks away, or the
// card motion by how far he stands from the offender. Returns his distance
// share.
float stage_referee_card(MatchPlayer* r, MatchPlayer* o) {
  const StoppageScene& s = g_stoppage_scene;
  make_actor(r, 225, kRefCard);
  code(r) = kNoCode;
  if (s.card_level == kCardNone) {
    start(r, kWalk, 0);
    target_facing(r) = toward(r, 0.0f, 0.0f);
    r->facing = target_facing(r);
    point_ahead(r);
    start_walk(r, kRefWalk);
    return 0.0f;
  }
  if (s.flags2 & stoppage_flag2::kBallPart) {
    r->facing = toward(r, o);
    r->move_angle = r->facing;
    set_mirror(r, s.victim_quadrant ? 1 : 0);
    r->sub_state = kRefWaiting;
    if (!blend_variant(r, 127)) start(r, kStanding, 0);
    return 0.0f;
  }
  if (s.flags & stoppage_flag::kWalkAway) {
    r->sub_state = kRefWaitCard;
    set_mirror(r, 0);
    if (dist_sq(r, o) <= 2280100.0f) {
      control(r).scene_motion = 112;
      r->speed = kSceneWalkSpeed;
      start(r, kWalk, 64);
      return static_cast<float>(distance_covered_in(player_entry(r), 64.0)) + 404.0f;
    }
    control(r).scene_motion = 111;
    r->speed = kSceneRunSpeed;
    reaction_countdown(r) = 1;
    start(r, kRun, 34);
    return static_cast<float>(distance_covered_in(player_entry(r), 64.0)) + 1510.0f;
  }
  const bool second_yellow = s.card_level == kCardYellow && squad_player_of(*o).yellow_count >= 2;
  int base;
  float share = 0.0f;
  const float d = dist_sq(r, o);
  if (second_yellow) base = 110, share = 1861.0f;
  else if (motion_of(r) == kStanding || motion_of(r) == kStandStill) base = 107;
  else if (d <= 2280100.0f) base = 112, share = 404.0f;
  else base = 111, share = 1510.0f;
  if (!blend_variant(r, base)) {
    // No card motion in the loaded set: he shows the card standing.
    start(r, kStanding, 0);
    card_on(r, 1);
    raise_card();
    point_ahead(r);
    start_walk(r, kRefWalk);
    return 0.0f;
  }
  set_mirror(r, 0);
  return share;
}

// The offender's walk into the warning talk or the rare reaction: he walks
// in from as far back as his speed carries him in 32 frames, toward where
// he stood, and plays his scene motion on the walk's cue. The way back is
// his target point.
void stage_offender_talk(MatchPlayer* o, std::uint16_t scene_motion, int frame) {
  face_inward(o, o);
  make_actor(o, 50, kActLoopCue);
  code(o) = kNoCode;
  control(o).scene_motion = scene_motion;
  start(o, kWalk, frame);
  o->speed = kSceneWalkSpeed;
  if (scene_motion == 69) set_mirror(o, (o->side & 1) == 0 ? o->facing > 0x8000 : o->facing <= 0x8000);
  else set_mirror(o, g_stoppage_scene.victim_quadrant ? 1 : 0);
  const float x = o->x, z = o->z;
  back_off(o, 32);
  o->target_x = o->x;
  o->target_z = o->z;
  o->x = x;
  o->z = z;
}

// The referee's walk into the warning talk, placed against the offender
// where he stood; the offender then starts from his way back.
void stage_referee_talk(MatchPlayer* r, MatchPlayer* o) {
  const bool a = g_stoppage_scene.flags2 & stoppage_flag2::kLevel2A;
  make_actor(r, 225, kRefWaitTalk);
  code(r) = kNoCode;
  control(r).scene_motion = a ? 105 : 106;
  reaction_countdown(r) = 0;
  if (a) walk_in(r, o, -0.111f, 8.082f, 180.0f, 0, 32);
  else walk_in(r, o, 0.013f, 7.47f, 180.0f, 34, 32);
  set_mirror(r, g_stoppage_scene.victim_quadrant ? 1 : 0);
  o->x = o->target_x;
  o->z = o->target_z;
}

// The rare reaction's referee: he jogs in from far behind the offender's
// back and reacts once his countdown has run; the offender then starts
// from his way back.
void stage_referee_rare(MatchPlayer* r, MatchPlayer* o) {
  make_actor(r, 225, kRefWaitTalk);
  control(r).scene_motion = 125;
  reaction_countdown(r) = 1;
  start(r, kRun, 26);
  r->speed = kSceneRunSpeed;
  place_relative_to_player(player_entry(r), o, -1.669f, 20.49f, 175.0f, 0);
  back_off(r, 32);
  if (const MotionPlayer* om = mp_of(o)) set_mirror(r, om->mirror);
  o->x = o->target_x;
  o->z = o->target_z;
}

// The warning talk's walk-up forms (bits 12 and 13); bit 11 is read
// first and keeps the walk-in.
bool talk_walk_up() {
  const std::uint16_t f = g_stoppage_scene.flags2;
  return !(f & stoppage_flag2::kLevel2A) && (f & (stoppage_flag2::kLevel2B | stoppage_flag2::kLevel2C));
}

// The talk's bit-12 and bit-13 forms: the referee waits facing the
// offender, who walks up to him from behind where he stood; in the bit-13
// form he brings the ball from farther back.
void stage_talk_walk_up(MatchPlayer* r, MatchPlayer* o) {
  const int quadrant = g_stoppage_scene.victim_quadrant ? 1 : 0;
  make_actor(r, 225, kRefWaiting);
  code(r) = kNoCode;
  r->facing = toward(r, o);
  r->move_angle = r->facing;
  set_mirror(r, quadrant);
  if (!blend_variant(r, 127)) start(r, kStanding, 0);
  make_actor(o, 50, kActBallPart);
  code(o) = kNoCode;
  set_mirror(o, quadrant);
  if (g_stoppage_scene.flags2 & stoppage_flag2::kLevel2B) {
    walk_in(o, r, -0.251f, 3.952f, 180.0f, 52, 74);
    return;
  }
  walk_up_with_ball(o, r, -0.301f, 4.786f);
}

// Kind 7, the victim down: he goes down in one of four ways and gets up,
// the offender beside him reacting to it; both then react on.
void stage_victim_down(MatchPlayer* o, MatchPlayer* v) {
  const StoppageScene& s = g_stoppage_scene;
  const int quadrant = s.victim_quadrant ? 1 : 0;
  make_actor(o, 50, kActPaired);
  make_actor(v, 50, kActPaired);
  code(o) = kNoCode;
  set_mirror(v, quadrant);
  set_mirror(o, quadrant);
  if (s.flags2 & stoppage_flag2::kDownA) {
    blend_variant(v, 55);
    blend_variant(o, 56);
    place_relative_to_player(player_entry(o), v, 0.954f, -6.135f, 0.0f, 0);
  } else if (s.flags2 & stoppage_flag2::kDownB) {
    blend_variant(v, 61);
    walk_in(o, v, 5.41f, -2.238f, -90.0f, 2, 50);
  } else if (s.flags2 & stoppage_flag2::kDownC) {
    blend_variant(v, 57);
    walk_in(o, v, -4.07f, 3.423f, 142.0f, 44, 28);
  } else {
    set_mirror(v, 0);
    set_mirror(o, 0);
    blend_variant(v, 59);
    walk_in(o, v, -2.66f, -9.2f, 25.0f, 48, 40);
  }
  o->move_angle = o->facing;
}

// Kind 8, the confrontation: the offender and the victim face up to each
// other (the victim walking in to him when no card is shown) and the
// referee comes in to them.
void stage_confrontation(MatchPlayer* r, MatchPlayer* o, MatchPlayer* v) {
  const StoppageScene& s = g_stoppage_scene;
  const int q = s.victim_quadrant ? 1 : 0;
  make_actor(o, 50, kActConfront);
  make_actor(v, 50, kActConfront);
  make_actor(r, 225, kRefConfront);
  code(o) = kNoCode;
  code(v) = kNoCode;
  code(r) = kNoCode;
  if (s.card_level == kCardNone) {
    set_mirror(o, 0);
    blend_variant(o, 221);
    o->facing = toward(o, v);
    o->move_angle = o->facing;
    set_mirror(v, 0);
    walk_in(v, o, -0.11f, 5.499f, 180.0f, 8, 10);
    set_mirror(r, q);
    start(r, kRun, 32);
    r->speed = kSceneWalkInSpeed;
    place_relative_to_player(player_entry(r), o, 6.392f, -0.832f, -56.0f, 0);
    back_off(r, 12);
    return;
  }
  if (s.flags2 & stoppage_flag2::kRedConfrontation) {
    set_mirror(o, 0);
    blend_variant(o, 52);
    o->facing = 0x6aa4;
    set_mirror(v, 0);
    blend_variant(v, 47);
    place_relative_to_player(player_entry(v), o, -0.11f, 5.763f, -180.0f, 0);
    set_mirror(r, 0);
    walk_in(r, o, -3.29f, 2.188f, 90.0f, 28, 30);
  } else {
    set_mirror(o, q);
    blend_variant(o, 50);
    o->facing = q ? 5096 + 22568 : 5096;
    set_mirror(v, 0);
    blend_variant(v, 48);
    place_relative_to_player(player_entry(v), o, -0.09f, 7.199f, -180.0f, 0);
    set_mirror(r, q);
    walk_in(r, o, 6.173f, 3.681f, -90.0f, 58, 70);
  }
  o->move_angle = o->facing;
}

// Kinds 4 and 5, the injured victim: the offender stands behind him
// playing his scene motion, the victim turned across him; the referee
// walks (kind 4) or runs (kind 5) in to them.
void stage_injured_victim(MatchPlayer* r, MatchPlayer* o, MatchPlayer* v) {
  const StoppageScene& s = g_stoppage_scene;
  const int quadrant = s.victim_quadrant ? 1 : 0;
  const bool kind4 = s.scene_kind == kSceneVictimInjured;
  const bool short_yellow = (s.flags2 & stoppage_flag2::kYellowInjuredShort) != 0;
  make_actor(o, 50, kActInjury);
  code(o) = kNoCode;
  set_mirror(o, quadrant);
  blend_variant(o, kind4 ? 162 : short_yellow ? 154 : 157);
  v->facing = o->facing;
  face_inward(o, v);
  const float behind = kind4 ? 432.0f : short_yellow ? 752.0f : 1120.0f;
  o->x = v->x - static_cast<float>(dir_step_x(o->facing, static_cast<std::int32_t>(behind)));
  o->z = v->z - static_cast<float>(dir_step_z(o->facing, static_cast<std::int32_t>(behind)));
  const bool o_mirrored = quadrant != 0;
  const bool byte5 = injury_scene_byte() == 5;
  if (kind4) {
    // Not mirrored: he is mirrored at -0x5000 (not at -0x6000 by the byte);
    // mirrored: not mirrored at +0x5000 (mirrored at +0x6000 by the byte).
    set_mirror(v, o_mirrored == byte5);
    v->facing = a16(o->facing + (o_mirrored ? 1 : -1) * (byte5 ? 0x6000 : 0x5000));
  } else if (short_yellow) {
    set_mirror(v, 1);
    v->facing = a16(o->facing + 0x4000);
  } else {
    set_mirror(v, o_mirrored);
    v->facing = a16(o->facing + (o_mirrored ? 0x4000 : -0x4000));
  }
  v->move_angle = v->facing;
  make_actor(r, 225, kRefInjured);
  code(r) = kNoCode;
  if (kind4) {
    set_mirror(r, quadrant);
    start(r, kWalk, 42);
    r->speed = kSceneWalkSpeed;
    r->facing = a16(o->facing + (quadrant ? 0x238c : -0x238c));
    r->move_angle = r->facing;
    // The spot beside the offender, turned with him as a placement turns.
    float spot[2];
    turn_offset_with_facing(o, quadrant ? -440.2f : 480.2f, quadrant ? -124.3f : -134.3f, o->x, o->z, spot);
    r->target_x = r->x = spot[0];
    r->target_z = r->z = spot[1];
    back_off(r, 30);
  } else if (short_yellow) {
    set_mirror(r, 0);
    blend_variant(r, 112);
    place_relative_to_player(player_entry(r), o, quadrant ? 1.255f : -1.255f, 9.55f, quadrant ? -165.0f : 165.0f, 0);
    const std::int32_t back = byte5 ? 512 : 384;
    r->x -= static_cast<float>(dir_step_x(r->move_angle, back));
    r->z -= static_cast<float>(dir_step_z(r->move_angle, back));
  } else {
    set_mirror(r, quadrant);
    start(r, kRunIn, 0);
    control(r).scene_motion = 113;
    r->speed = kSceneRunSpeed;
    place_relative_to_player(player_entry(r), o, -10.89f, 8.876f, 96.0f, 0);
    back_off(r, 2);
  }
}

// Kind 7's referee: without a card he walks off toward the centre; with
// one he shows it (scene D: walking in beside the victim first).
float stage_referee_victim_down(MatchPlayer* r, MatchPlayer* o, MatchPlayer* v) {
  const StoppageScene& s = g_stoppage_scene;
  if (s.card_level == kCardNone || !(s.flags2 & stoppage_flag2::kDownD)) return stage_referee_card(r, o);
  make_actor(r, 225, kRefCard);
  code(r) = kNoCode;
  set_mirror(r, 0);
  walk_in(r, v, 6.659f, -5.764f, -70.0f, 10, 60);
  return 0.0f;
}

// Kind 7's referee with a card and no walk-in: D from whichever of the
// offender and the victim stands nearer the centre spot, toward the spot,
// facing that player.
void referee_by_the_nearer(MatchPlayer* r, const MatchPlayer* o, const MatchPlayer* v, float d) {
  const bool offender_nearer = o->x * o->x + o->z * o->z < v->x * v->x + v->z * v->z;
  const MatchPlayer* n = offender_nearer ? o : v;
  const std::uint16_t in = angle_to_point(n->x, n->z, 0.0f, 0.0f);
  r->x = n->x + static_cast<float>(dir_step_x(in, static_cast<std::int32_t>(d)));
  r->z = n->z + static_cast<float>(dir_step_z(in, static_cast<std::int32_t>(d)));
  r->facing = toward(r, n);
  if (offender_nearer && angle_distance(r->facing, o->facing) <= 0x1800) {
    r->x += static_cast<float>(dir_step_x(r->facing, 384));
    r->z += static_cast<float>(dir_step_z(r->facing, 384));
  }
  r->move_angle = r->facing;
  std::uint16_t t = toward(r, 0.0f, 0.0f);
  if (angle_distance(t, r->facing) < 0x4000) t = a16(r->facing + 0x5000);
  target_facing(r) = t;
  set_mirror(r, 0);
}

// Stands the referee d in front of the offender, facing him.
void referee_in_front(MatchPlayer* r, const MatchPlayer* o, float d) {
  r->x = o->x + static_cast<float>(dir_step_x(o->facing, static_cast<std::int32_t>(d)));
  r->z = o->z + static_cast<float>(dir_step_z(o->facing, static_cast<std::int32_t>(d)));
  r->facing = toward(r, o);
  r->move_angle = r->facing;
  std::uint16_t t = toward(r, 0.0f, 0.0f);
  if (angle_distance(t, r->facing) < 0x4000) t = a16(r->facing + 0x5000);
  target_facing(r) = t;
  set_mirror(r, 0);
}

// The walk-in of a scene extra by the referee's card motion: the start
// frame and lead-in for his bases 107, 110, 111 and 112 (-1: placed without
// a new motion).
struct ExtraLead {
  int frame, lead;
};
ExtraLead lead_by_card_motion(MatchPlayer* r, const ExtraLead (&by_base)[4]) {
  switch (base_of(r)) {
    case 107: return by_base[0];
    case 110: return by_base[1];
    case 111: return by_base[2];
    case 112: return by_base[3];
    default: return {-1, 0};
  }
}

// One scene extra: where he stands against his reference figure, how he
// moves and what he plays, and the sub-state that runs his part.
struct ExtraPart {
  float dx, dz, turn;
  int from_target;
  std::int32_t speed;  // -1: kept
  int mirror;
  std::uint16_t scene_motion;
  std::uint16_t motion;  // walk-in motion, or the scene motion started at once
  int frame, lead;       // frame -1: placed without a new motion
  std::uint16_t sub;
};

void stage_extra(MatchPlayer* e, const MatchPlayer* reference, const ExtraPart& x, bool end_blend) {
  MotionPlayer* mp = mp_of(e);
  if (end_blend && mp) end_motion_blend(mp);
  e->action_state = kActSceneRunWithBall;
  e->sub_state = x.sub;
  e->job = 55;
  collision_class(e) = kCollisionStaged;
  control(e).scene_motion = x.scene_motion;
  if (x.speed >= 0) e->speed = x.speed;
  if (mp) {
    mp->active = 1;
    mp->model_visible = 1;
    mp->mirror = static_cast<std::uint8_t>(x.mirror);
  }
  place_relative_to_player(player_entry(e), reference, x.dx, x.dz, x.turn, x.from_target);
  if (x.frame < 0 || !x.motion) return;
  start(e, x.motion, x.frame);
  // The quick walk-in of the sending-off's team-mates leads in by 24 frames
  // more and at its own pace.
  if (x.lead > 0 && x.motion == kQuickWalkIn && g_stoppage_scene.scene_kind == kSceneSendingOff)
    back_off_along_move(player_entry(e), x.lead + 24.0);
  else if (x.lead > 0) back_off(e, x.lead);
}

// Kind 1: the offender's nearest team-mate walks in beside the referee and
// reacts on the referee's card motion.
void stage_first_yellow_extras() {
  MatchPlayer* r = &referee();
  MatchPlayer* o = &offender();
  const std::uint8_t id = o->near_ids[o->side & 1][0] == o->id ? o->near_ids[o->side & 1][1] : o->near_ids[o->side & 1][0];
  if (!is_player_id(id)) return;
  MatchPlayer* e = &figure(id);
  if (dist_sq(e, o) > 3328.0f * 3328.0f || !focus_scene_allowed(0)) return;
  static constexpr ExtraLead kLeads[4] = {{14, 44}, {-1, 0}, {36, 67}, {60, 55}};
  const ExtraLead l = lead_by_card_motion(r, kLeads);
  stage_extra(e, r, {4.083f, 4.488f, -123.0f, 1, kSceneWalkSpeed, 0, 0, kWalk, l.frame, l.lead, kByExtra}, false);
  g_stoppage_scene.flags2 |= stoppage_flag2::kExtraKind1;
}

// The offender's nearest team-mate, when he stands within 3328 of him.
MatchPlayer* offender_mate_near() {
  MatchPlayer* o = &offender();
  for (std::uint8_t id : o->near_ids[o->side & 1]) {
    if (!is_player_id(id)) return nullptr;
    if (id == o->id) continue;
    MatchPlayer* e = &figure(id);
    return dist_sq(e, o) <= 3328.0f * 3328.0f ? e : nullptr;
  }
  return nullptr;
}

// Kind 2: one or two team-mates of the offender walk in beside the referee
// by a coin of three, and the offender's nearest opponent stands by the
// victim.
void stage_sending_off_extras() {
  StoppageScene& s = g_stoppage_scene;
  MatchPlayer* r = &referee();
  MatchPlayer* o = &offender();
  MatchPlayer* v = &victim();
  const int coin = match_random_below(3);
  MatchPlayer* mate = offender_mate_near();
  if (mate && coin == 0 && focus_scene_allowed(1)) {
    static constexpr ExtraLead kLeads[4] = {{14, 44}, {56, 79}, {36, 67}, {60, 55}};
    const ExtraLead l = lead_by_card_motion(r, kLeads);
    stage_extra(mate, r, {4.612f, -3.979f, -41.0f, 1, kSceneWalkSpeed, 0, 0, kWalk, l.frame, l.lead, kByExtra}, false);
    s.flags2 |= stoppage_flag2::kExtraKind1;
  } else if (mate && coin != 0 && focus_scene_allowed(2)) {
    static constexpr ExtraLead kOne[4] = {{14, 88}, {56, 158}, {36, 134}, {60, 110}};
    static constexpr ExtraLead kTwo[4] = {{36, 88}, {34, 158}, {54, 134}, {14, 110}};
    const ExtraLead l = lead_by_card_motion(r, coin == 1 ? kOne : kTwo);
    const ExtraPart part = coin == 1
        ? ExtraPart{5.638f, 7.992f, -150.0f, 1, kSceneWalkInSpeed, 0, 1453, kQuickWalkIn, l.frame, l.lead, kByExtra}
        : ExtraPart{5.83f, 7.568f, -133.0f, 1, kSceneWalkInSpeed, 0, 1452, kQuickWalkIn, l.frame, l.lead, kByExtra};
    stage_extra(mate, r, part, false);
    s.flags2 |= stoppage_flag2::kExtrasKind2;
    if (coin == 2) {
      const std::uint8_t id = pick_side_player_for_scene(player_entry(o), o->side & 1);
      if (is_player_id(id) && id != mate->id && id != o->id) {
        const ExtraLead l2 = lead_by_card_motion(r, kOne);
        stage_extra(&figure(id), r,
                    {9.328f, 7.606f, -130.0f, 1, kSceneWalkInSpeed, 0, 1453, kQuickWalkIn, l2.frame, l2.lead, kByExtra},
                    false);
      }
    }
  }
  // The offender's nearest opponent (the next one when that is the victim)
  // beside the victim, facing the referee; not when the spot is the
  // offender's.
  const std::uint8_t* near = o->near_ids[(o->side & 1) ^ 1];
  std::uint8_t id = near[0] == v->id ? near[1] : near[0];
  if (!is_player_id(id) || id == v->id) return;
  MatchPlayer* e = &figure(id);
  if (dist_sq(e, v) > 3328.0f * 3328.0f) return;
  const std::uint16_t side = a16(toward(v, r) + 0x4000);
  const float x = v->x + static_cast<float>(dir_step_x(side, 384)), z = v->z + static_cast<float>(dir_step_z(side, 384));
  stage_extra(e, v, {0.0f, 0.0f, 0.0f, 0, -1, 0, 0, pick_motion_variant(414), 0, 0, kByExtra}, false);
  if (dist_sq(o, x, z) <= 320.0f * 320.0f) {
    if (MotionPlayer* mp = mp_of(e)) mp->model_visible = 0;
    return;
  }
  e->facing = angle_to_point(x, z, r->x, r->z);
  e->move_angle = e->facing;
  e->x = x - static_cast<float>(dir_step_x(e->facing, 384));
  e->z = z - static_cast<float>(dir_step_z(e->facing, 384));
}

// Kind 8 with a card: two players walk in quickly to the confrontation and
// join it on the offender's frames.
void stage_confrontation_extras() {
  const StoppageScene& s = g_stoppage_scene;
  if (s.card_level == kCardNone) return;
  MatchPlayer* o = &offender();
  const int q = s.victim_quadrant ? 1 : 0;
  const bool red = (s.flags2 & stoppage_flag2::kRedConfrontation) != 0;
  const ExtraPart parts[2] = {
      red ? ExtraPart{10.673f, 6.618f, -98.0f, 0, kSceneWalkInSpeed, 0, 1437, kQuickWalkIn, 12, 18, kByExtraConfront}
          : ExtraPart{5.431f, -3.992f, -43.0f, 0, kSceneWalkInSpeed, q, 1437, kQuickWalkIn, 0, 24, kByExtraConfront},
      red ? ExtraPart{2.968f, 9.96f, 160.0f, 0, kSceneWalkInSpeed, 0, 1438, kQuickWalkIn, 10, 18, kByExtraConfront}
          : ExtraPart{4.481f, 7.97f, -145.0f, 0, kSceneWalkInSpeed, q, 1436, kQuickWalkIn, 26, 26, kByExtraConfront},
  };
  const MatchPlayer* first = nullptr;
  for (const ExtraPart& part : parts) {
    const std::uint8_t id = pick_side_player_for_scene(player_entry(o), match_random_below(2));
    if (!is_player_id(id)) continue;
    MatchPlayer* e = &figure(id);
    if (e == first || e->id == o->id || e->id == foul_victim()) continue;
    stage_extra(e, o, part, true);
    first = e;
  }
}

// Sub-state 8: a confrontation extra joins on the offender's frame, then
// walks on.
void extra_joins_confrontation(MatchPlayer* p) {
  const StoppageScene& s = g_stoppage_scene;
  MatchPlayer* o = &offender();
  play_frame(p);
  const std::uint16_t scene = control(p).scene_motion;
  if (motion_of(p) == kQuickWalkIn) {
    const float of = frame_of(o);
    auto reached = [&](float at) { return p->id < o->id ? of >= at : of > at; };
    const std::uint16_t om = motion_of(o);
    const bool cue = (s.flags2 & stoppage_flag2::kRedConfrontation)
                         ? om == 1434 && reached(36.0f)
                         : om == 1435 && ((scene == 1437 && reached(48.0f)) || (scene == 1436 && reached(52.0f)));
    if (cue && scene) blend_into(p, scene);
    return;
  }
  if (!finished(p)) return;
  target_facing(p) = p->facing;
  if (MotionPlayer* mp = mp_of(p)) set_motion_at_ratio(mp, kWalk, record_follow_position(motion_record(mp->motion_id)));
  point_ahead(p);
  code(p) = kNoCode;
  start_walk(p, kByWalk);
}

// The carded penalty's victim, when he lies appealing (1173): he plays on
// beside the offender and gets up in 1442 (early in his appeal at once
// from frame 138, later after three more rounds of its end from 308); a
// team-mate runs in to him and reacts as he gets up.
void stage_penalty_victim(const MatchPlayer* o) {
  MatchPlayer* v = &victim();
  if (v->id == o->id || motion_of(v) != kPenaltyAppeal) return;
  const bool early = frame_of(v) <= 136.0f;
  const float across = 1.909f + static_cast<float>(match_random_below(2));
  stage_extra(v, o, {across, 4.255f, early ? 100.0f : -82.0f, 0, -1, 0, kAppealUp, kPenaltyAppeal, -1, 0, kByExtraPenalty},
              true);
  if (MotionPlayer* mp = mp_of(v)) set_motion_at_frame(mp, kPenaltyAppeal, early ? 138.0f : 308.0f);
  reaction_countdown(v) = early ? kCountdownEndless : 3;
  const std::uint8_t id = pick_side_player_for_scene(player_entry(v), v->side & 1);
  if (!is_player_id(id) || id == v->id) return;
  MatchPlayer* m = &figure(id);
  const int rounds = reaction_countdown(v) == kCountdownEndless ? 0 : reaction_countdown(v);
  if (early) {
    stage_extra(m, v, {-0.395f, -14.571f, 12.0f, 0, kSceneWalkInSpeed, 0, kMateReacts, kRunIn, 46, 75, kByExtraPenalty},
                true);
  } else {
    stage_extra(m, v,
                {1.22f, 12.337f, 192.0f, 0, kSceneWalkInSpeed, 0, kMateReacts, kRunIn, (24 - rounds * 30 % 24) * 2,
                 rounds * 30 + 20, kByExtraPenalty},
                true);
  }
  reaction_countdown(m) = early ? kCountdownEndless : 0;
}

// Kind 3 without a card: the offender (or a team-mate when he keeps goal or
// already plays his penalty reaction), his nearest team-mate and his keeper
// walk in around the referee and protest on the referee's frames.
void stage_penalty_extras() {
  const StoppageScene& s = g_stoppage_scene;
  MatchPlayer* r = &referee();
  MatchPlayer* o = &offender();
  const int side = o->side & 1;
  const int rm = mp_of(r) && mp_of(r)->mirror ? 1 : 0;
  const std::uint8_t keeper = side ? kKeeperIdSide1 : kKeeperIdSide0;
  if (s.card_level != kCardNone && s.card_level != kCardWarning) {
    // With a card: his keeper (or a team-mate) runs in behind him and
    // protests once the offender's protest has played.
    const bool keeper_runs = (o->x < 0.0f && o->z < -1280.0f) || (o->x > 0.0f && o->z > 1280.0f);
    const std::uint8_t id = keeper_runs ? keeper : pick_side_player_for_scene(player_entry(o), side);
    if (is_player_id(id) && id != o->id && squad_player_of(figure(id)).on_sheet)
      stage_extra(&figure(id), o, {3.162f, -9.567f, -30.0f, 0, kSceneWalkInSpeed, 0, 1444, kRun, 28, 74, kByExtraPenalty},
                  true);
    stage_penalty_victim(o);
    return;
  }
  MatchPlayer* first = o;
  if (o->role == 0 || plays_variant(o, 300)) {
    const std::uint8_t id = pick_side_player_for_scene(player_entry(o), side);
    first = is_player_id(id) && id != keeper ? &figure(id) : nullptr;
  }
  const MatchPlayer* placed[2] = {nullptr, nullptr};
  if (first) {
    stage_extra(first, r, {8.193f, 8.0f, -90.0f, 0, kSceneWalkInSpeed, rm, 1437, kQuickWalkIn, 16, 22, kByExtraPenalty}, true);
    placed[0] = first;
  }
  const std::uint8_t id = pick_side_player_for_scene(player_entry(o), side);
  if (is_player_id(id) && id != keeper && &figure(id) != placed[0]) {
    stage_extra(&figure(id), r,
                {-8.162f, 9.54f, 90.0f, 0, kSceneWalkInSpeed, rm, 1438, kQuickWalkIn, 10, 36, kByExtraPenalty}, true);
    placed[1] = &figure(id);
  }
  MatchPlayer* k = &figure(keeper);
  if (k != placed[0] && k != placed[1] && squad_player_of(*k).on_sheet)
    stage_extra(k, r, {-7.065f, 14.528f, 125.0f, 0, kSceneWalkInSpeed, rm, 1439, kQuickWalkIn, 6, 78, kByExtraPenalty}, true);
}

// Sub-state 9: a penalty extra protests on the referee's frame (without a
// card) or the offender's (with one); the carded penalty's victim gets up
// on his own frames and his team-mate reacts on them.
void extra_protests_penalty(MatchPlayer* p) {
  MatchPlayer* r = &referee();
  const std::uint16_t scene = control(p).scene_motion;
  if (motion_of(p) == kPenaltyAppeal) {
    const float f = frame_of(p);
    std::uint8_t& rounds = reaction_countdown(p);
    if ((rounds == kCountdownEndless && f >= 308.0f) || (rounds == 0 && f >= 366.0f)) {
      start(p, kAppealUp, 0);
      return;
    }
    play_frame(p);
    if (rounds != 0 && rounds != kCountdownEndless && finished(p)) {
      if (MotionPlayer* mp = mp_of(p)) set_motion_at_frame(mp, kPenaltyAppeal, 308.0f);
      rounds = static_cast<std::uint8_t>(rounds - 1);
    }
    return;
  }
  if (motion_of(p) == kRunIn && scene == kMateReacts) {
    MatchPlayer* v = &victim();
    const std::uint8_t own = reaction_countdown(p), theirs = reaction_countdown(v);
    const bool cue = motion_of(v) == kPenaltyAppeal &&
                     ((own == 0 && theirs == 0 && frame_of(v) >= 348.0f) ||
                      (own == kCountdownEndless && theirs == kCountdownEndless && frame_of(v) >= 288.0f));
    if (cue) {
      blend_into(p, kMateReacts);
      return;
    }
    keep_loop(p);
  }
  play_frame(p);
  if (motion_of(p) == kRun && scene == 1444) {
    MatchPlayer* o = &offender();
    if (motion_of(o) == 1440 && frame_of(o) > 148.0f) blend_into(p, scene);
    return;
  }
  if (motion_of(p) != kQuickWalkIn) return;
  const float at = scene == 1437 ? 44.0f : scene == 1438 ? 72.0f : scene == 1439 ? 156.0f : -1.0f;
  if (at >= 0.0f && motion_of(r) == 1436 && frame_of(r) > at)
    blend_into(p, scene);
}

// Kinds 4 and 5: an opponent of the offender by the injured victim; in the
// longer kind-5 scene a second one runs in to play on the offender's frame.
void stage_injury_extras() {
  const StoppageScene& s = g_stoppage_scene;
  MatchPlayer* o = &offender();
  const int other = (o->side & 1) ^ 1;
  const int q = s.victim_quadrant ? 1 : 0;
  auto pick = [&]() -> MatchPlayer* {
    const std::uint8_t id = pick_side_player_for_scene(player_entry(o), other);
    return is_player_id(id) ? &figure(id) : nullptr;
  };
  MatchPlayer* e = pick();
  if (!e) return;
  if (s.scene_kind == kSceneVictimInjured) {
    stage_extra(e, o, {6.573f, 7.664f, -127.0f, 0, -1, q, 0, pick_motion_variant(160), 0, 0, kByExtraInjury}, true);
    return;
  }
  if (s.flags2 & stoppage_flag2::kYellowInjuredShort) {
    stage_extra(e, o, {-6.385f, -3.442f, 30.0f, 0, -1, q, 0, pick_motion_variant(161), 0, 0, kByExtraInjury}, true);
    return;
  }
  stage_extra(e, o, {-2.455f, 18.028f, -176.0f, 0, -1, q, 0, pick_motion_variant(158), 0, 0, kByExtraInjury}, true);
  // With nobody else to take, the pick falls back on the keeper, who may
  // already be the first.
  if (MatchPlayer* second = pick(); second && second != e) {
    stage_extra(second, o,
                {-3.844f, 4.423f, 23.0f, 0, kSceneRunSpeed, q, pick_motion_variant(159), kRunIn, 8, 152, kByExtraInjury},
                true);
  }
}

// Sub-state 6: after his talk he walks on.
void extra_walks_on(MatchPlayer* p) {
  play_frame(p);
  if (!finished(p)) return;
  if (MotionPlayer* mp = mp_of(p)) set_motion_at_ratio(mp, kWalk, record_follow_position(motion_record(mp->motion_id)));
  target_facing(p) = p->facing;
  point_ahead(p);
  code(p) = kNoCode;
  start_walk(p, kByWalk);
}

// Sub-state 7: the kind-5 runner plays his scene motion once the offender's
// reaches frame 304.
void extra_of_injury(MatchPlayer* p) {
  const StoppageScene& s = g_stoppage_scene;
  play_frame(p);
  const std::uint16_t scene = control(p).scene_motion;
  if (s.card_level == kCardYellow || s.card_level == kCardRed) {
    if (!(s.flags2 & stoppage_flag2::kYellowInjuredShort) && scene && scene == pick_motion_variant(159) &&
        motion_of(p) != scene && frame_of(&offender()) >= 304.0f)
      blend_into(p, scene);
  }
}

// Sub-state 5: an extra waits in his walk until the referee's cue, then
// plays his scene motion; when it has played he walks on.
void extra_cued_by_referee(MatchPlayer* p) {
  const StoppageScene& s = g_stoppage_scene;
  MatchPlayer* r = &referee();
  constexpr std::uint16_t kCueCard = 1442, kReplyCard = 1441;
  constexpr std::uint16_t kCueTalk = 1443, kReplyTalk = 1451, kTalkOn = 1148, kCueQuick = 1444;
  play_frame(p);
  const std::uint16_t m = motion_of(p);
  const std::uint16_t rm = motion_of(r);
  if (m == kWalk) {
    if (s.scene_kind == kSceneFirstYellow && rm == kCueCard) blend_into(p, kReplyCard);
    if (s.scene_kind == kSceneSendingOff && rm == kCueTalk) {
      blend_into(p, kReplyTalk);
      control(p).scene_motion = kTalkOn;
    }
    return;
  }
  if (m == kQuickWalkIn) {
    if (s.scene_kind == kSceneSendingOff && rm == kCueQuick && frame_of(r) >= 24.0f &&
        control(p).scene_motion)
      blend_into(p, control(p).scene_motion);
    return;
  }
  if (!finished(p)) return;
  target_facing(p) = p->facing;
  if (s.scene_kind == kSceneSendingOff && control(p).scene_motion == kTalkOn && m != kTalkOn) {
    blend_into(p, kTalkOn);
    p->sub_state = kByExtraEnd;
    return;
  }
  if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
  point_ahead(p);
  code(p) = kNoCode;
  start_walk(p, kByWalk);
}

}  // namespace

void player_state_225_update(MatchPlayer* r) {
  switch (r->sub_state) {
    case kRefCard: referee_card(r); break;
    case kRefCardAway: referee_card_away(r); break;
    case kRefCardAwayKind2: referee_card_away_kind2(r); break;
    case kRefNotebookAway: referee_notebook_away(r); break;
    case kRefWalk:
      walk_frame(r);
      if (MotionPlayer* mp = mp_of(r); mp && motion_at_key_point(player_entry(r), code(r)) && match_random_below(10) <= 5)
        referee_code_step(r);
      break;
    case kRefWaitCard: referee_wait_for_cue(r, 9705, kRefCard); break;
    case kRefWaitTalk: referee_wait_talk(r); break;
    case kRefInjured: referee_injured(r); break;
    case kRefPenalty:
      // With a card he runs in and waits for the offender's protest to reach
      // frame 40 (its end, or a set without it, is the latest cue).
      if (motion_of(r) == kRun && plays_variant(&offender(), 300)) {
        MatchPlayer* o = &offender();
        if (frame_of(o) >= 40.0f || finished(o)) {
          if (!blend_variant(r, 123)) referee_scene_end_walk(r);
          break;
        }
        keep_loop(r);
        if (!finished(r)) play_frame(r);
        break;
      }
      referee_scene_motion(r);
      break;
    case kRefWaiting:
    case kRefAfterTalk:
    case kRefRare: referee_scene_motion(r); break;
    case kRefConfront: referee_confrontation(r); break;
    case kRefSignal: referee_signal(r); break;
    case kRefWalkToOffender: referee_approach(r, false); break;
    case kRefRunToOffender: referee_approach(r, true); break;
    case kRefStop:
      if (stop_player_motion(r, 0)) referee_next_step(r);
      break;
    case kRefCode: referee_code_motion(r, false); break;
    case kRefCodePlays: referee_code_plays(r, true); break;
    case kRefTurn: referee_code_motion(r, true); break;
    case kRefTurnPlays: referee_code_plays(r, false); break;
    default: break;
  }
  set_head_look_mode(r, 0);
}

void player_state_72_update(MatchPlayer* p) {
  std::uint8_t& cc = collision_class(p);
  if (cc != 0 && cc != kCollisionStaged) cc = kCollisionReacting;
  if (g_ball_play.ball_owner == p->id && p->id != 0) kick_ball(p, p->facing, p->speed / 2, 0);
  switch (p->sub_state) {
    case kByChoose: bystander_choose(p); break;
    case kByStop:
      if (!stop_player_motion(p, 0)) break;
      if (code(p) == kNoCode || code(p) == 0) {
        face_restart_place(p);
        code(p) = 50;
      }
      bystander_code_step(p);
      if (p->sub_state == kByStop) p->sub_state = kByTurn;
      break;
    case kByWalk:
      walk_frame(p);
      if (motion_at_key_point(player_entry(p), code(p)) && match_random_below(10) <= 5) bystander_code_step(p);
      break;
    case kByWalkOn:
      walk_toward_point(p, p->facing);
      if (dist_sq(p, p->target_x, p->target_z) <= 512.0f * 512.0f && motion_at_key_point(player_entry(p), 49)) {
        target_facing(p) = p->facing;
        code(p) = 49;
        bystander_code_step(p);
      }
      break;
    case kByTurnWalk:
      walk_to_point_turn(p, target_facing(p), motion_of(p));
      if (dist_sq(p, p->target_x, p->target_z) <= 512.0f * 512.0f) {
        turn_and_stop_motion(p, p->facing);
        target_facing(p) = p->facing;
        code(p) = 0;
        p->sub_state = kByStop;
      }
      break;
    case kByToPlace:
      walk_frame(p);
      if (watches(p) && motion_at_key_point(player_entry(p), 49)) {
        target_facing(p) = p->facing;
        code(p) = 49;
        bystander_code_step(p);
      } else if (dist_sq(p, p->target_x, p->target_z) <= 768.0f * 768.0f && motion_at_key_point(player_entry(p), 49)) {
        target_facing(p) = p->facing;
        code(p) = 49;
        bystander_code_step(p);
      } else if (walk_stopped(p)) {
        bystander_next_step(p);
      }
      break;
    case kByStand: bystander_stand(p); break;
    case kByExtra: extra_cued_by_referee(p); break;
    case kByExtraInjury: extra_of_injury(p); break;
    case kByExtraEnd: extra_walks_on(p); break;
    case kByExtraConfront: extra_joins_confrontation(p); break;
    case kByExtraPenalty: extra_protests_penalty(p); break;
    case kByToReferee:
      target_facing(p) = toward(p, &referee());
      walk_toward_point(p, target_facing(p));
      if (dist_sq(p, &referee()) <= 2048.0f * 2048.0f && motion_at_key_point(player_entry(p), 49)) {
        target_facing(p) = p->facing;
        code(p) = 49;
        bystander_code_step(p);
      }
      break;
    case kByCode: bystander_code_motion(p); break;
    case kByCodePlays:
    case kByTurnPlays:
    case kByLoopEnd:
    case kByLoopSettle:
      if (p->sub_state == kByCodePlays) loop_with_countdown(p, true);
      play_frame(p);
      if (!finished(p)) break;
      settle_scene_motion(player_entry(p));
      bystander_next_step(p);
      break;
    case kByTurn: {
      mirror_toward_target(p);
      const bool near = facing_near_target(player_entry(p));
      blend_into(p, code(p) == 50 ? (near ? 1118 : 1120) : (near ? 1119 : 1121));
      p->sub_state = kByTurnPlays;
      break;
    }
    case kByLoop:
      mirror_toward_target(p);
      reaction_countdown(p) = static_cast<std::uint8_t>(match_random_below(4));
      blend_into(p, 1095);
      p->sub_state = kByLoopPlays;
      break;
    case kByLoopPlays:
      loop_with_countdown(p, false);
      play_frame(p);
      if (!finished(p)) break;
      target_facing(p) = foul_walk_direction(player_entry(p));
      blend_into(p, facing_near_target(player_entry(p)) ? 1097 : 1096);
      p->sub_state = kByLoopEnd;
      break;
    default:
      // The extras' scene parts: their motion plays; when it ends they walk on.
      play_frame(p);
      if (!finished(p)) break;
      target_facing(p) = p->facing;
      code(p) = kNoCode;
      point_ahead(p);
      start_walk(p, kByWalk);
      break;
  }
  const std::uint16_t pm = motion_of(p);
  const float pf = frame_of(p);
  const std::uint8_t key = g_stoppage_scene.bank_key;
  const bool cue_look = (key == 74 && pm == 1441 && pf >= 86.0f) ||
                        (key == 80 && ((pm == 1451 && pf >= 100.0f) || ((pm == 1452 || pm == 1453) && pf >= 84.0f))) ||
                        (pm == 1148 && pf <= 6.0f);
  const bool looks_at_referee = p->sub_state == kByWalk || (p->sub_state == kByExtra && cue_look);
  if (looks_at_referee) set_head_look_at_player(p, 0);
  else set_head_look_mode(p, 0);
}

void player_state_50_update(MatchPlayer* p) {
  std::uint8_t& cc = collision_class(p);
  if (cc != 0 && cc != kCollisionStaged) cc = kCollisionReacting;
  if (g_ball_play.ball_owner == p->id && !(g_stoppage_scene.flags & stoppage_flag::kOffenderHoldsBall))
    kick_ball(p, p->facing, p->speed / 2, 0);
  switch (p->sub_state) {
    case kActChoose: actor_choose(p); break;
    case kActStop:
      if (stop_player_motion(p, 0)) actor_react(p);
      if (p->sub_state == kActStop && motion_of(p) == kStanding) actor_next_reaction(p);
      break;
    case kActBall:
      play_frame(p);
      // Play going on (no advantage running): he may break off after the
      // ball.
      if (g_foul_watch.called.advantage_timer == kNoFoulWatch && motion_interruptible(p) && start_ball_chase(p)) break;
      if (!finished(p)) break;
      if (get_game_state(1) == kSituationFoul) {
        set_foul_restart_place(player_entry(p));
        target_facing(p) = toward(p, p->target_x, p->target_z);
        code(p) = 50;
        actor_react(p);
      } else {
        p->action_state = kActStand;
        p->sub_state = kSubEntry;
      }
      break;
    case kActWaiting:
      keep_loop(p);
      p->speed = 0;
      if (g_stoppage_scene.flags2 & stoppage_flag2::kCardRaised) reaction_countdown(p) += 1;
      if (reaction_countdown(p) >= ((plays_variant(&referee(), 112) || plays_variant(&referee(), 107)) ? 12 : 8)) {
        reaction_countdown(p) = 0;
        target_facing(p) = foul_walk_direction(player_entry(p));
        code(p) = 3;
        actor_react(p);
      }
      break;
    case kActWalk:
      walk_frame(p);
      if (motion_at_key_point(player_entry(p), code(p)) && match_random_below(10) <= 5) {
        target_facing(p) = p->facing;
        actor_react(p);
      }
      break;
    case kActBallHands: actor_ball_in_hands(p); break;
    case kActPaired: actor_paired(p); break;
    case kActLoopCue: actor_walks_to_cue(p); break;
    case kActBallPart:
      keep_loop(p);
      if (g_stoppage_scene.scene_kind == kSceneCardLevel2 && (g_stoppage_scene.flags2 & stoppage_flag2::kLevel2B)) {
        // He walks up to the waiting referee and answers his talk.
        play_frame(p);
        if (plays_variant(&referee(), 128) && blend_variant(p, 70)) p->sub_state = kActBallHands;
        break;
      }
      if (g_stoppage_scene.scene_kind == kSceneCardLevel2 && (g_stoppage_scene.flags2 & stoppage_flag2::kLevel2C)) {
        actor_brings_ball(p, 71);
        break;
      }
      if (g_stoppage_scene.scene_kind == kSceneFirstYellow || g_stoppage_scene.scene_kind == kSceneSendingOff) {
        actor_ball_part(p);
        break;
      }
      actor_plays_then_next(p);
      break;
    case kActCue: actor_walks_away(p); break;
    // The injured victim's scenes and the carded penalty: the scene motion
    // plays and nothing more.
    case kActInjury:
    case kActPenalty: play_frame(p); break;
    case kActConfront: actor_confronts(p); break;
    case kActBack:
      walk_to_point_and_stop(p, target_facing(p), target_facing(p));
      if (p->walk_step == kWalkStopTurn) {
        p->walk_step = 0;
        p->speed = 0;
        actor_next_reaction(p);
      }
      break;
    case kActGesture: actor_gesture(p); break;
    case kActGesturePlays: actor_gesture_plays(p); break;
    case kActTurn: actor_turn(p); break;
    case kActTurnPlays: actor_turn_plays(p); break;
    case kActTurnEnd:
    case kActSceneEnd:
      actor_plays_then_next(p);
      break;
    case kActLong:
      mirror_toward_target(p);
      blend_into(p, code(p) == 17 ? 1088 : 1095);
      p->sub_state = kActLongPlays;
      break;
    case kActLongPlays:
      loop_with_countdown(p, true);
      play_frame(p);
      if (!finished(p)) break;
      if (motion_of(p) == 1088) blend_into(p, facing_near_target(player_entry(p)) ? 1092 : 1091);
      else if (motion_of(p) == 1095) blend_into(p, facing_near_target(player_entry(p)) ? 1097 : 1096);
      p->sub_state = kActLongNext;
      break;
    case kActLongNext:
      play_frame(p);
      if (!finished(p)) break;
      if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
      if (motion_of(p) == 1098) reaction_countdown(p) = static_cast<std::uint8_t>(match_random_below(3));
      p->sub_state = kActLongEnd;
      break;
    case kActLongEnd:
      loop_with_countdown(p, true);
      actor_plays_then_next(p);
      break;
    default:
      if (p->sub_state > kActLongEnd) break;
      // The scene parts (cues, paired motions, confrontations): the scene
      // motion plays; when it ends the next reaction follows.
      keep_loop(p);
      actor_plays_then_next(p);
      break;
  }
  if (p->sub_state == kActPaired && (motion_of(p) == kWalk || frame_of(p) <= 10.0f)) set_head_look_at_player(p, foul_victim());
  else set_head_look_mode(p, 0);
  actor_pitch_edge_check(p);
}

void stage_foul_scene() {
  StoppageScene& s = g_stoppage_scene;
  MatchPlayer* r = &referee();
  MatchPlayer* o = &offender();
  MatchPlayer* v = &victim();
  if (MotionPlayer* mp = mp_of(r)) {
    mp->active = 1;
    mp->mirror = 0;
    mp->model_visible = 1;
  }
  auto clamp_in = [](MatchPlayer* p) {
    p->x = std::clamp(p->x, -12569.0f, 12569.0f);
    p->z = std::clamp(p->z, -7449.0f, 7449.0f);
  };
  switch (s.scene_kind) {
    case kSceneFirstYellow:
    case kSceneSendingOff:
    case kSceneCardLevel2:
    case kSceneConfrontation:
    case kSceneRareReaction: clamp_in(o); break;
    case kSceneVictimInjured:
    case kSceneYellowInjured:
    case kSceneVictimDown: clamp_in(v); break;
    default: break;
  }
  float d = 384.0f;
  switch (s.scene_kind) {
    case kSceneVictimDown:
      stage_victim_down(o, v);
      d += stage_referee_victim_down(r, o, v);
      break;
    case kSceneVictimInjured:
    case kSceneYellowInjured:
      stage_injured_victim(r, o, v);
      break;
    case kSceneConfrontation:
      stage_confrontation(r, o, v);
      break;
    case kSceneRareReaction:
      stage_offender_talk(o, 69, 34);
      stage_referee_rare(r, o);
      break;
    case kSceneCardLevel2:
      if (talk_walk_up()) {
        stage_talk_walk_up(r, o);
        break;
      }
      stage_offender_talk(o, (s.flags2 & stoppage_flag2::kLevel2A) ? 67 : 68, (s.flags2 & stoppage_flag2::kLevel2A) ? 60 : 0);
      stage_referee_talk(r, o);
      break;
    case kSceneFirstYellow:
    case kSceneSendingOff: {
      d += stage_offender_card(o, r);
      d += stage_referee_card(r, o);
      break;
    }
    case kScenePenalty: {
      make_actor(r, 225, kRefPenalty);
      if (s.card_level == kCardYellow || s.card_level == kCardRed) {
        // He turns away from the referee and protests in his scene motion;
        // the referee runs in behind him with the card.
        const std::int32_t turn = match_random_below(4096);
        o->facing = a16(o->x >= 0.0f ? -12756 - turn : 20020 - turn);
        o->move_angle = o->facing;
        make_actor(o, 50, kActPenalty);
        code(o) = kNoCode;
        set_mirror(o, 0);
        if (!blend_variant(o, 300)) stage_offender_penalty_walk(o);
        code(r) = kNoCode;
        start(r, kRun, 14);
        set_mirror(r, 0);
        r->speed = kSceneWalkInSpeed;
        place_relative_to_player(player_entry(r), o, -18.97f, 5.762f, 110.0f, 0);
        back_off(r, 20);
        break;
      }
      // The referee points to the spot, standing near it.
      const float sx = o->x >= 0.0f ? 1.0f : -1.0f, sz = o->z > 0.0f ? 1.0f : -1.0f;
      r->x = sx * (10649.0f - static_cast<float>(match_random_below(256)));
      r->z = sz * (2048.0f + static_cast<float>(match_random_below(256)));
      r->facing = sx > 0.0f ? 0 : 0x8000;
      r->move_angle = r->facing;
      if (!blend_variant(r, 122)) start(r, kStanding, 0), point_ahead(r), start_walk(r, kRefWalk);
      stage_offender_penalty_walk(o);
      break;
    }
    default: break;
  }
  if (s.scene_kind == kSceneVictimDown) {
    if (s.card_level != kCardNone && !(s.flags2 & stoppage_flag2::kDownD)) referee_by_the_nearer(r, o, v, d);
  } else if (s.scene_kind != kScenePenalty && s.scene_kind != kSceneVictimInjured &&
             s.scene_kind != kSceneYellowInjured && s.scene_kind != kSceneConfrontation && s.scene_kind != kSceneCardLevel2 &&
             s.scene_kind != kSceneRareReaction && s.card_level != kCardNone &&
             !((s.flags2 & stoppage_flag2::kBallPart) && control(o).scene_motion == 196)) {
    referee_in_front(r, o, d);
  }
  if (s.scene_kind == kSceneFirstYellow || s.scene_kind == kSceneSendingOff) {
    // Where his card motion leaves him: the extras take their marks from it.
    const std::uint16_t wanted = r->wanted_angle;
    float fx = r->x, fz = r->z;
    std::uint16_t ff = r->facing;
    predict_motion_end(r, fx, fz, ff, 0);
    r->wanted_angle = wanted;
    r->target_x = fx;
    r->target_z = fz;
  }
  // Room for the card: the victim stands off the line between them.
  const bool card_kind = s.scene_kind == kSceneFirstYellow || s.scene_kind == kSceneSendingOff;
  if (card_kind && v->id != o->id) {
    // M: halfway from the offender (ahead of him when he brings the ball)
    // to where the referee's card motion leaves him.
    float ox = o->x, oz = o->z;
    if (plays_variant(o, s.scene_kind == kSceneFirstYellow ? 192 : 201)) {
      ox += static_cast<float>(dir_step_x(o->facing, 464));
      oz += static_cast<float>(dir_step_z(o->facing, 464));
    }
    const float mx = (r->target_x + ox) * 0.5f, mz = (r->target_z + oz) * 0.5f;
    const float vd = std::sqrt(dist_sq(v, mx, mz));
    if (vd < 1280.0f) {
      const std::uint16_t to_r = toward(o, r), to_v = toward(o, v);
      if (angle_distance(to_r, to_v) > 0x2fff) {
        // Off the line already: straight away from M by half the shortfall.
        const std::uint16_t away = angle_to_point(mx, mz, v->x, v->z);
        const auto push = static_cast<std::int32_t>((1280.0f - vd) / 2.0f);
        v->x += static_cast<float>(dir_step_x(away, push));
        v->z += static_cast<float>(dir_step_z(away, push));
      } else {
        // On it: 640 from M, to his own side of the line.
        const bool left = static_cast<std::uint16_t>(to_v - to_r) < 0x8000;
        const std::uint16_t a = a16(to_r + (left ? 0x3000 : -0x3000) + match_random_spread(4096));
        v->x = mx + static_cast<float>(dir_step_x(a, 640));
        v->z = mz + static_cast<float>(dir_step_z(a, 640));
      }
    }
  }
  const float mx = (r->x + o->x) * 0.5f, mz = (r->z + o->z) * 0.5f;
  const float vd = std::sqrt(dist_sq(v, mx, mz));
  // The other kinds without room rules of their own keep the victim off
  // the line between the referee and the offender too.
  const bool pushes_victim = !card_kind && s.scene_kind != kSceneVictimDown && s.scene_kind != kSceneVictimInjured &&
                             s.scene_kind != kSceneYellowInjured && s.scene_kind != kSceneConfrontation;
  if (pushes_victim && v->id != o->id && vd < 1280.0f) {
    const std::uint16_t a = a16(angle_to_point(o->x, o->z, r->x, r->z) + 0x3000 + match_random_spread(4096));
    v->x = mx + static_cast<float>(dir_step_x(a, 640));
    v->z = mz + static_cast<float>(dir_step_z(a, 640));
  }
  if (MotionPlayer* mp = mp_of(o)) end_motion_blend(mp);
  if (MotionPlayer* mp = mp_of(r)) end_motion_blend(mp);
  if (s.scene_kind != kSceneVictimDown && s.scene_kind != kSceneConfrontation && v->id != o->id &&
      v->action_state != kActPlayerDown)
    make_actor(v, 72, kByChoose);
}

void place_foul_scene_players() {
  const StoppageScene& s = g_stoppage_scene;
  MatchPlayer* r = &referee();
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer* p = &g_match_players.slots[id];
    if (p->action_state == kActSceneSlot50 || p->action_state == kActPlayerDown || !squad_player_of(*p).on_sheet) continue;
    if (p->id == foul_offender()) continue;
    if (s.scene_kind == kScenePenalty && s.card_level == kCardNone) {
      target_facing(p) = toward(p, r);
      p->facing = target_facing(p);
      p->move_angle = p->facing;
      start(p, kWalkB, match_random_below(60));
      p->sub_state = kByToReferee;
    } else {
      face_restart_place(p);
      p->facing = target_facing(p);
      p->move_angle = p->facing;
      start_walk_to_stop(p, kByToPlace);
    }
    p->job = 55;
    p->action_state = kActSceneRunWithBall;
  }
  if (s.scene_kind == kSceneFirstYellow) stage_first_yellow_extras();
  if (s.scene_kind == kSceneSendingOff) stage_sending_off_extras();
  if (s.scene_kind == kSceneConfrontation) stage_confrontation_extras();
  if (s.scene_kind == kScenePenalty) stage_penalty_extras();
  if (s.scene_kind == kSceneVictimInjured || s.scene_kind == kSceneYellowInjured) stage_injury_extras();
}

// The scorer's special acts of the goal scene: acts that are more than one
// run and one motion.
//
//   kind 12   141 walk off, 142 the arms start, 143 and 144 the turning run
//             (1253 straight, 1252 turning; 144 heads home)
//   kind 51   145, 146 a short walk, 147 the turn toward home, 148 the jog
//   kind 52   149 to a place on the ring round the spot, 150, 151 the act
//   kind 69   180, 181 the run to the spot, 182 the act
//   kind 76   183, 184 the run to the spot, 185 the repeated act, 186 the end
//   kind 78   187, 188 the run to the line, 189 the act, 190 the way back
//
// Frames are frames of the motions at 60 Hz (the motion player scales them
// to the simulation rate). The props of kinds 69 and 78 are those of the
// celebration's prop set (scene_props_celebration.h); the scorer's event
// counter is set while they show.
#include <cmath>
#include <cstdlib>

#include "filesys/load_queue.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/pitch.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/scenes/celebration.h"
#include "match/scenes/celebration_local.h"
#include "match/scenes/celebration_records.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_props_celebration.h"

using match_shorthands::a16;
using namespace scene_fields;
using namespace celebration_local;

namespace {

enum : std::uint16_t {
  kChaseWalk = 10,
  kTurnRunStart = 141,
  kTurnRunWalk = 142,
  kTurnRun = 143,
  kTurnRunHome = 144,
  kTurnHomeStart = 145,
  kTurnHomeWalk = 146,
  kTurnHomeMotion = 147,
  kTurnHomeJog = 148,
  kRingStart = 149,
  kRingRun = 150,
  kRingAct = 151,
  kSpotActStart = 180,
  kSpotActRun = 181,
  kSpotAct = 182,
  kRepeatStart = 183,
  kRepeatRun = 184,
  kRepeatAct = 185,
  kRepeatEnd = 186,
  kLineActStart = 187,
  kLineActRun = 188,
  kLineAct = 189,
  kLineActBack = 190,
};

constexpr std::uint16_t kTurnMotion = 1252, kStraightMotion = 1253, kArmsMotion = 1254;
constexpr std::uint16_t kTurnHomeMotionId = 1399, kCelebrationRun = 1346;
constexpr std::uint16_t kRingMotion = 1438, kSpotMotion = 1437, kRepeatMotion = 1434, kRepeatLast = 1435;
constexpr std::uint8_t kCueStarted = 2, kCueLineActOver = 3;
constexpr int kBitSideLine = 3;
// The turning run loops its straight motion at most this many times before
// it heads home: nothing else would end it on a pitch where the draw keeps
// finding open ground.
constexpr int kTurnRunLoops = 4;
// The line act's repeats.
constexpr int kRepeatLoops = 4;

MotionPlayer* mp_or_null(MatchPlayer* p) { return mp_of(p); }
bool plays(const MatchPlayer* p, std::uint16_t m) { return motion_of(p) == m; }
bool at(const MatchPlayer* p, int frame) {
  const MotionPlayer* mp = mp_of(p);
  return mp && motion_at_frame(mp, frame);
}
bool at_ratio(const MatchPlayer* p, int ratio) {
  const MotionPlayer* mp = mp_of(p);
  return mp && motion_at_ratio(mp, ratio);
}
std::uint8_t phase(PlayerTableEntry e) { return e.control->request.request_phase; }
void target_spot(MatchPlayer* p) {
  p->target_x = g_event_scene.scene_target_x;
  p->target_z = g_event_scene.scene_target_z;
}
// 1 when the point lies on the side the facing turns away from (the facing
// minus the direction to it within half a turn).
std::uint8_t left_of_facing(const MatchPlayer* p, float x, float z) {
  return a16(p->facing - toward(p, x, z)) <= 0x8000 ? 1 : 0;
}
std::uint8_t home_side(PlayerTableEntry e) {
  float x = 0.0f, z = 0.0f;
  home_spot(e, x, z);
  return left_of_facing(e.player, x, z);
}
void leader_started() { g_event_scene.scene_cue = kCueStarted; }
// The motion from frame 0, reblended over the frames given, with the mirror.
void start_mirrored(MatchPlayer* p, std::uint16_t motion, int blend, std::uint8_t mirror) {
  if (MotionPlayer* mp = mp_or_null(p)) {
    start_motion_blend(mp, motion, 0, static_cast<std::uint8_t>(blend));
    mp->mirror = mirror;
  }
}
// The act is given up: the scorer heads home.
void cut_short(PlayerTableEntry e) { end_celebration_act(e); }
// The act's motion is over: its follow-up plays, and the scorer heads home.
void over_then_home(PlayerTableEntry e) {
  play_next_motion(mp_of(e.player));
  end_celebration_act(e);
}
// --- kind 12: the turning run ---

void turn_run_start(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  p->target_x = p->x + along_x(p->move_angle, 1024.0f);
  p->target_z = p->z + along_z(p->move_angle, 1024.0f);
  gait(e, kGaitWalk);
  move(e);
  p->sub_state = kTurnRunWalk;
}

void turn_run_walk(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  move(e);
  if (phase(e) != kPhaseAdjusting && phase(e) != kPhaseAtSpeed) return;
  target_home(e);
  target_facing(p) = toward(p, p->target_x, p->target_z);
  start_mirrored(p, kArmsMotion, 10, left_of_facing(p, p->target_x, p->target_z));
  event_counter(p) = 0;
  p->sub_state = kTurnRun;
  leader_started();
}

// A new open target for the turning run: away to the side of his facing,
// toward the touch line and on the pitch.
void choose_celebration_target(MatchPlayer* p) {
  const std::uint16_t b = toward(p, p->target_x, p->target_z);
  if (angle_distance(b, p->facing) > 4095 && dsq_target(p) >= sq(768)) return;
  for (int i = 0; i < 50; ++i) {
    const int turn = 8192 + match_random_below(8192);
    const std::uint16_t a = a16(match_random_below(2) != 0 ? p->facing + turn : p->facing - turn);
    const float x = p->x + along_x(a, 2048.0f), z = p->z + along_z(a, 2048.0f);
    if (std::fabs(z) >= std::fabs(p->z) && std::fabs(x) < 12185.0f && std::fabs(z) < 7449.0f) {
      p->target_x = x;
      p->target_z = z;
      return;
    }
  }
  p->target_x = 0.0f;
  p->target_z = p->z < 0.0f ? -kTouchLineZ : kTouchLineZ;
}

void target_home_or_centre(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (e.control->request.gait != kGaitWalk && (std::fabs(p->x) > 12441.0f || std::fabs(p->z) > 7705.0f)) {
    p->target_x = 0.0f;
    p->target_z = 0.0f;
    return;
  }
  target_home(e);
}

void turn_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  const bool home = p->sub_state == kTurnRunHome;
  if (plays(p, kTurnMotion) || plays(p, kStraightMotion)) {
    if (!home && std::fabs(p->z) > kBoxHalfWidth && std::fabs(p->target_x) < std::fabs(p->x)) {
      p->sub_state = kTurnRunHome;
    } else if (!home) {
      if (ai_update_slot_due(p)) choose_celebration_target(p);
    } else {
      target_home_or_centre(e);
    }
  }
  const std::uint16_t b = toward(p, p->target_x, p->target_z);
  float lo, hi;
  window_of(p, lo, hi);
  const float f = mp->frame;
  const bool inside = f > lo && f < hi;
  if (plays(p, kStraightMotion)) {
    if (motion_finished(mp)) {
      over_then_home(e);
      return;
    }
    if (p->sub_state == kTurnRun && at_window_end(p)) {
      back_to_window_start(p);
      event_counter(p) = static_cast<std::uint8_t>(event_counter(p) + 1);
      if (event_counter(p) >= kTurnRunLoops) p->sub_state = kTurnRunHome;
    } else if (angle_distance(b, p->facing) > 80 && mp->blend_progress >= 1.0f && inside) {
      const std::uint8_t side = left_of_facing(p, p->target_x, p->target_z);
      const float span = hi - lo;
      const float at_frame = side == mp->mirror ? f : std::fmod(f + span, 2.0f * span);
      set_motion_at_frame(mp, kTurnMotion, at_frame);
      mp->mirror = side;
      reblend_motion(mp, 20);
    }
  } else if (plays(p, kTurnMotion)) {
    const std::uint8_t side = left_of_facing(p, p->target_x, p->target_z);
    if ((angle_distance(b, p->facing) < 16 || side != mp->mirror) && inside) {
      set_motion_at_frame(mp, kStraightMotion, f);
      reblend_motion(mp, 20);
    } else if (motion_finished(mp)) {
      // A turn that plays out without finding the target straightens up.
      set_motion_at_frame(mp, kStraightMotion, lo);
    }
  } else if (plays(p, kArmsMotion)) {
    if (motion_finished(mp)) play_next_motion(mp);
  } else {
    // Nothing of the run plays (a follow-up took over): the act is over.
    end_celebration_act(e);
    return;
  }
  if (p->speed > 832) {
    p->facing = a16(turn_angle_toward_scaled(b, p->facing, 176));
    p->move_angle = p->facing;
  }
}

// --- kind 51: the turn toward home ---

void turn_home_start(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  p->target_x = p->x;
  p->target_z = p->z;
  gait(e, kGaitWalk);
  move(e);
  p->sub_state = kTurnHomeWalk;
}

void turn_home_walk(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  move(e);
  if (phase(e) != kPhaseAdjusting && phase(e) != kPhaseAtSpeed) return;
  target_home(e);
  target_facing(p) = toward(p, p->target_x, p->target_z);
  start_mirrored(p, kTurnHomeMotionId, 10, left_of_facing(p, p->target_x, p->target_z));
  p->sub_state = kTurnHomeMotion;
  leader_started();
}

void turn_home_motion(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (!finished(p)) return;
  play_next_motion(mp_of(p));
  gait(e, kGaitTrot);
  bit(e, kBitRun, 1);
  e.control->request.held_motion = kCelebrationRun;
  target_home(e);
  p->sub_state = kTurnHomeJog;
}

void turn_home_jog(PlayerTableEntry e) {
  move(e);
  if (phase(e) == kPhaseAtSpeed || phase(e) == kPhaseStopped) end_celebration_act(e);
}

// --- kind 52: the ring round the spot ---

void ring_start(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const MatchPlayer* f = celebration_focus();
  const bool scorer = is_focus(p);
  const int q = scorer ? 0 : e.control->group_slot;
  const int c = (q & 1) != 0 ? 10 - q / 2 : q / 2;
  const float sx = g_event_scene.scene_target_x, sz = g_event_scene.scene_target_z;
  std::int32_t a = (c * 65536 + match_random_below(5957)) / 11 - 8192;
  if (sx < 0.0f) a += 0x8000;
  if (sx * sz < 0.0f) a += 0x4000;
  const std::uint16_t ang = a16(static_cast<std::uint32_t>(a));
  p->target_x = sx + along_x(ang, 768.0f);
  p->target_z = sz + along_z(ang, 768.0f);
  p->aim_angle_b = toward(p, sx, sz);
  std::uint8_t g = kGaitRun;
  if (!scorer && f) {
    const std::int64_t mine = dsq_target(p), theirs = dsq(f, p->target_x, p->target_z);
    g = mine < theirs / 2 ? kGaitJog : mine < theirs ? kGaitTrot : kGaitRun;
  }
  gait(e, g);
  bit(e, kBitSlowIn, 1);
  bit(e, kBitRun, 1);
  bit(e, kBitKeepFacing, 1);
  move(e);
  p->sub_state = kRingRun;
}

void ring_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  move(e);
  if (scene_flag(kSceneEndBit) != 0 || (!scene_bank_ready() && dsq_target(p) < sq(1280))) {
    if (is_focus(p)) {
      cut_short(e);
    } else {
      request_motion(e, kGaitWalk);
      p->sub_state = kChaseWalk;
    }
    return;
  }
  if (phase(e) != kPhaseStopped) return;
  target_facing(p) = toward(p, g_event_scene.scene_target_x, g_event_scene.scene_target_z);
  p->turn_step = static_cast<std::uint16_t>(angle_distance(p->facing, target_facing(p)) / 132);
  event_counter(p) = static_cast<std::uint8_t>(1 + match_random_below(3));
  event_delay_a(p) = static_cast<std::uint8_t>(1 + match_random_below(3));
  event_delay_b(p) = static_cast<std::uint8_t>(1 + match_random_below(3));
  start_motion(p, kRingMotion, 0);
  p->sub_state = kRingAct;
  leader_started();
}

void ring_act(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MotionPlayer* mp = mp_of(p);
  const std::uint32_t s = is_focus(p) ? 176u : static_cast<std::uint32_t>(64 + match_random_below(48));
  p->facing = a16(turn_angle_toward_scaled(toward(p, g_event_scene.scene_target_x, g_event_scene.scene_target_z),
                                           p->facing, s));
  p->move_angle = p->facing;
  if (!mp) return;
  if (event_counter(p) > 0 && match_random_below(2) != 0 && at(p, 132)) {
    event_counter(p) = static_cast<std::uint8_t>(event_counter(p) - 1);
    mp->frame = 34.0f;
  } else if (event_delay_a(p) > 0 && match_random_below(2) != 0 && at(p, 270)) {
    event_delay_a(p) = static_cast<std::uint8_t>(event_delay_a(p) - 1);
    mp->frame = 214.0f;
  } else if (event_delay_b(p) > 0 && at(p, 318)) {
    event_delay_b(p) = static_cast<std::uint8_t>(event_delay_b(p) - 1);
    mp->frame = 34.0f;
  }
  if (motion_finished(mp)) over_then_home(e);
}

// --- kind 69: the act at the spot ---

void spot_act_start(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  target_spot(p);
  gait(e, kGaitRun);
  bit(e, kBitRun, 1);
  if (dsq_target(p) >= sq(5120)) bit(e, kBitSlowIn, 1);
  else request_motion(e, kGaitTrot);
  move(e);
  p->sub_state = kSpotActRun;
}

void spot_act_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  move(e);
  const std::int64_t d = dsq_target(p);
  if (d < sq(1280)) {
    cut_short(e);
  } else if (e.control->request.gait == kGaitRun && d < sq(2560)) {
    request_motion(e, kGaitTrot);
    bit(e, kBitRun, 0);
  } else if (loads_idle() && d < sq(2048) && phase(e) == kPhaseAtSpeed) {
    const std::uint8_t m = home_side(e);
    if (at_ratio(p, m == mirror_of(p) ? 9000 : 4000)) {
      start_mirrored(p, kSpotMotion, 0, m);
      event_counter(p) = 0;
      leader_started();
      p->sub_state = kSpotAct;
    }
  }
}

int prop_set() { return static_cast<int>(g_scene_flags.celebration_prop_set); }

void spot_act(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (event_counter(p)) step_celebration_props(e, prop_set());
  if (finished(p)) {
    over_then_home(e);
    return;
  }
  if (at(p, 140)) {
    event_counter(p) = 1;
    create_celebration_props(e, prop_set(), 0);
  }
  if (at(p, 260)) {
    event_counter(p) = 0;
    release_celebration_props();
  }
}

// --- kind 76: the repeated act ---

void repeat_start(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  target_spot(p);
  gait(e, kGaitTrot);
  bit(e, kBitSlowIn, 1);
  move(e);
  p->sub_state = kRepeatRun;
}

void repeat_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  move(e);
  if (dsq_target(p) < sq(2560)) {
    cut_short(e);
    return;
  }
  if (!scene_bank_ready() || phase(e) != kPhaseAtSpeed) return;
  const std::uint8_t m = home_side(e);
  if (!at_ratio(p, m == mirror_of(p) ? 8500 : 3500)) return;
  start_mirrored(p, kRepeatMotion, 0, m);
  event_counter(p) = 0;
  p->sub_state = kRepeatAct;
  leader_started();
}

void repeat_act(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (finished(p)) {
    over_then_home(e);
    return;
  }
  if (dsq_target(p) > sq(2560)) {
    if (at_window_end(p)) {
      back_to_window_start(p);
      if (event_counter(p) < 255) event_counter(p) = static_cast<std::uint8_t>(event_counter(p) + 1);
    }
    return;
  }
  if (event_counter(p) < kRepeatLoops && at_ratio(p, 7500)) {
    start_motion(p, kRepeatLast, 0);
    p->sub_state = kRepeatEnd;
  }
}

void repeat_end(PlayerTableEntry e) {
  if (finished(e.player)) over_then_home(e);
}

// --- kind 78: the run to the line ---

void line_act_start(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  // The stadiums' effect data name no feature behind the line: the run
  // goes to the spot's own x.
  target_spot(p);
  gait(e, kGaitRun);
  bit(e, kBitSlowIn, 1);
  bit(e, kBitRun, 1);
  move(e);
  p->sub_state = kLineActRun;
}

void line_act_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  move(e);
  if (std::fabs(p->z) > 1219.0f) bit(e, kBitSideLine, 1);
  if (event_counter(p)) {
    step_celebration_props(e, prop_set());
  } else if (loads_idle()) {
    create_celebration_props(e, prop_set(), 0);
    event_counter(p) = 1;
  }
  const std::int64_t d = dsq_target(p);
  if (!scene_bank_ready() && d < sq(1536)) {
    cut_short(e);
  } else if (d < sq(1024)) {
    const std::uint8_t m = left_of_facing(p, p->target_x, p->target_z > 0.0f ? kTouchLineZ : -kTouchLineZ);
    start_mirrored(p, match_random_below(2) != 0 ? kRingMotion : kSpotMotion, 10, m);
    p->sub_state = kLineAct;
    leader_started();
  }
}

void line_act(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (event_counter(p)) step_celebration_props(e, prop_set());
  if (!finished(p)) return;
  // He turns to the line beside the spot on his way back.
  const float sx = p->x < 0.0f ? -1.0f : 1.0f, sz = p->z < 0.0f ? -1.0f : 1.0f;
  p->target_x = sx * (std::fabs(p->target_x) + 128.0f);
  p->target_z = sz * (kTouchLineZ + 512.0f);
  target_facing(p) = toward(p, p->target_x, p->target_z);
  play_next_motion(mp_of(p));
  g_event_scene.scene_cue = kCueLineActOver;
  p->sub_state = kLineActBack;
  gait(e, kGaitTrot);
  bit(e, kBitRun, 1);
}

void line_act_back(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  move(e);
  if (event_counter(p)) step_celebration_props(e, prop_set());
  const std::int64_t d = dsq_target(p);
  if (d < sq(256) || phase(e) == kPhaseStopped) {
    end_celebration_act(e);
    return;
  }
  if (e.control->request.held_motion == 0 && d > sq(2048)) bit(e, kBitRun, 1);
}

}  // namespace

celebration_local::StepHandler celebration_local::special_act_step(std::uint16_t sub) {
  switch (sub) {
    case kTurnRunStart: return turn_run_start;
    case kTurnRunWalk: return turn_run_walk;
    case kTurnRun: case kTurnRunHome: return turn_run;
    case kTurnHomeStart: return turn_home_start;
    case kTurnHomeWalk: return turn_home_walk;
    case kTurnHomeMotion: return turn_home_motion;
    case kTurnHomeJog: return turn_home_jog;
    case kRingStart: return ring_start;
    case kRingRun: return ring_run;
    case kRingAct: return ring_act;
    case kSpotActStart: return spot_act_start;
    case kSpotActRun: return spot_act_run;
    case kSpotAct: return spot_act;
    case kRepeatStart: return repeat_start;
    case kRepeatRun: return repeat_run;
    case kRepeatAct: return repeat_act;
    case kRepeatEnd: return repeat_end;
    case kLineActStart: return line_act_start;
    case kLineActRun: return line_act_run;
    case kLineAct: return line_act;
    case kLineActBack: return line_act_back;
    default: return nullptr;
  }
}

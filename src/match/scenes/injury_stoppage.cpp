#include "match/scenes/injury_stoppage.h"

#include "core/fade.h"
#include "match/ai/tactics/match_injuries.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/action_codes.h"
#include "match/core/injury_stoppage_records.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_rules.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_player.h"
#include "match/scenes/foul_situation.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/player_down.h"
#include "match/scenes/player_down_scenes.h"

void reset_injury_stoppage() { g_injury_stoppage = InjuryStoppage{}; }

namespace {
// Written once as the game starts; no per-match reset.
std::uint8_t g_injury_scene_byte = 0;
}  // namespace
void set_injury_scene_byte(std::uint8_t value) { g_injury_scene_byte = value; }
std::uint8_t injury_scene_byte() { return g_injury_scene_byte; }

namespace {

// Slots of the situation handler table (see MatchPhaseHandlers).
constexpr int kInjurySlot = 3;
constexpr int kReturningSlot = 11;

constexpr std::uint8_t kStateWalkToRestart = 253;
constexpr std::uint8_t kStateRefereeWalk = 224;
constexpr std::uint16_t kStanding = 447;
constexpr std::uint16_t kFirstComposite = 1434;
constexpr std::uint16_t kTreatmentMotion = 1334;
constexpr std::uint16_t kComingOnMotion = 1434;
constexpr std::uint8_t kRoleKeeper = 0;
// Beside the pitch, where treatment is given, and where a returning player
// waits to come on.
constexpr float kTreatmentX = 4488.3335f;
constexpr float kTreatmentZ = kTouchLineZ + 512.0f;
constexpr float kComingOnZ = kTouchLineZ + 128.0f;
constexpr std::uint16_t kFacingOntoPitch = 0x4000;
constexpr float kReplacedZ = kTouchLineZ;
// Injury levels of the stoppage: 1 taken off for treatment, 2 carried off.
constexpr std::uint8_t kLevelTreatment = 1;
constexpr std::uint8_t kLevelCarried = 2;
constexpr int kFadeSpeedAt60 = 32;

std::uint8_t fps() { return g_sim_rate.sim_fps; }
bool fade(int kind) { return request_screen_fade(kind, kFadeSpeedAt60 * 60 / fps()) != 0; }

SquadPlayer& squad_of(const MatchPlayer& p) { return g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize]; }

MatchPlayer* focus_player() {
  const InjuryStoppage& s = g_injury_stoppage;
  std::uint8_t id = s.collapsing_player ? s.collapsing_player : g_match_players.state.injured_player;
  if (!is_player_id(id) || id > 22) return nullptr;
  return &g_match_players.slots[id];
}

void set_standing(MatchPlayer& p) {
  if (MotionPlayer* mp = motion_player_of(p)) {
    set_motion(mp, kStanding, 0);
    mp->motion_changed = 0;
  }
}

void show(MatchPlayer& p, bool shown) {
  if (MotionPlayer* mp = motion_player_of(p)) {
    mp->active = shown ? 1 : 0;
    mp->model_visible = shown ? 1 : 0;
  }
}

bool team_has_no_blocked_player(const MatchPlayer& p) {
  for (const SquadPlayer& q : g_team_data.squads[p.team & 1])
    if (q.blocked) return false;
  return true;
}

// Whether the injury needs the stretcher; an injury of level 1 on a field
// player whose team has nobody else off for treatment takes him off the
// sheet here.
bool injury_needs_stretcher() {
  InjuryStoppage& s = g_injury_stoppage;
  std::uint8_t& level = g_stoppage_scene.injury_level;
  if (s.collapsing_player) {
    level = 0;
    return false;
  }
  MatchPlayer* f = focus_player();
  if (!f || level == 0) {
    level = 0;
    return false;
  }
  if (level == kLevelCarried) return true;
  SquadPlayer& q = squad_of(*f);
  if (level == kLevelTreatment && team_has_no_blocked_player(*f) && f->role != kRoleKeeper) {
    q.on_sheet = 0;
    q.blocked = 1;
    s.taken_off = 1;
    return true;
  }
  if (injury_class(q, true) == 2) {
    level = kLevelCarried;
    return true;
  }
  level = 0;
  return false;
}

// The stoppage's level from the injured player's record when nothing drew
// it before (the stoppage entered by the restart checks); a level drawn by
// the foul or the players-down scene stands, 0 too.
void set_injury_level() {
  const MatchPlayer* f = focus_player();
  if (!f || g_stoppage_scene.injury_level_drawn || g_match_settings.injuries == 0) return;
  draw_injury_level(*f);
}

void place_beside_pitch(MatchPlayer& p, float z) {
  p.x = (p.team & 1) ? kTreatmentX : -kTreatmentX;
  p.z = z;
  p.y = 0.0f;
  p.facing = p.move_angle = kFacingOntoPitch;
  p.vx = p.vy = p.vz = 0.0f;
  p.speed = 0;
}

// Every figure back to its restart walk; the models of players on the
// sheet (or off for treatment) shown, the others hidden.
void release_figures(const MatchPlayer* injured) {
  for (int id = 0; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    const SquadPlayer& q = squad_of(p);
    if (&p == injured) {
      if (!q.blocked) {
        const MotionPlayer* mp = motion_player_of(p);
        if (mp && mp->motion_id >= kFirstComposite) set_standing(p);
        p.action_state = kStateWalkToRestart;
        p.sub_state = kSubEntry;
      }
    } else if (id == 0) {
      set_standing(p);
      p.action_state = kStateRefereeWalk;
      p.sub_state = kSubEntry;
    } else {
      set_standing(p);
      if (q.on_sheet && !q.blocked) {
        p.action_state = kStateWalkToRestart;
        p.sub_state = kSubEntry;
      }
    }
    if (id != 0) show(p, q.on_sheet || q.blocked);
  }
}

// Where play goes on after the stoppage: the restart step that stopped for
// it, or after a foul the free kick (the referee's restart for kind 10).
void resume_play() {
  InjuryStoppage& s = g_injury_stoppage;
  std::uint8_t situation = kSituationFreeKick, step = 0;
  if (s.restart_setup && s.return_situation != 255) {
    situation = s.return_situation;
    step = s.return_step;
  } else if (g_match_flow.restart_kind == kRestartKindPlayerDown) {
    situation = kSituationRestartKind9;
  } else {
    g_match_flow.restart_kind = kRestartKindFreeKick;
  }
  s.restart_setup = 0;
  s.return_situation = 255;
  set_game_state(1, situation);
  set_game_state(2, step);
}

void resume_after_injury() {
  send_injured_off_for_treatment();
  if (MatchPlayer* f = focus_player()) {
    const SquadPlayer& q = squad_of(*f);
    if (!q.on_sheet && !q.blocked) {
      show(*f, false);
      f->x = kOffPitchX;
      f->z = kReplacedZ;
      f->vx = f->vy = f->vz = 0.0f;
      f->speed = 0;
    }
  }
  resume_play();
}

void end_injury_stoppage() {
  InjuryStoppage& s = g_injury_stoppage;
  MatchPlayer* f = focus_player();
  if (f && !s.taken_off) request_substitution_if_long_injury(*f);
  release_figures(f);
  g_stoppage_scene.injury_level = 0;
  g_stoppage_scene.injury_level_drawn = 0;
  resume_after_injury();
  if (f) squad_of(*f).injury_flag = 0;
  MatchStateRecord& r = g_match_players.state;
  r.injury_pending = 0;
  // The stoppage took the injured player over: his injury stands.
  confirm_marked_injury();
  s.collapsing_player = 0;
  s.taken_off = 0;
}

}  // namespace

int take_over_marked_injury() {
  const InjuryMarker& m = g_match_injuries.down;
  MatchStateRecord& r = g_match_players.state;
  if (r.injury_pending || !m.active || !is_player_id(m.player_id) || m.player_id > 22) return 0;
  const MatchPlayer& p = g_match_players.slots[m.player_id];
  r.injured_player = p.id;
  r.injured_team = p.team;
  r.injured_slot = p.squad_slot;
  r.injury_pending = 1;
  g_stoppage_scene.injury_level = 0;
  if (g_match_settings.injuries) draw_injury_level(p);
  g_stoppage_scene.injury_level_drawn = 1;
  return 1;
}

void draw_injury_level(const MatchPlayer& p) {
  g_stoppage_scene.injury_level = static_cast<std::uint8_t>(injury_outcome(squad_of(p), p.team & 1));
  g_stoppage_scene.injury_level_drawn = 1;
}

std::uint8_t treatment_seconds(std::uint8_t setting, int injury_class) {
  static constexpr std::uint8_t kSecondsByLength[6][3] = {{5, 10, 15},  {10, 20, 30}, {15, 30, 45},
                                                          {20, 40, 60}, {25, 50, 75}, {30, 60, 90}};
  const int c = injury_class < 0 ? 0 : (injury_class > 2 ? 2 : injury_class);
  return kSecondsByLength[setting < 6 ? setting : 1][c];
}

void send_injured_off_for_treatment() {
  InjuryStoppage& s = g_injury_stoppage;
  if (!s.taken_off) {
    for (int id = 1; id <= 22; ++id) {
      MatchPlayer& p = g_match_players.slots[id];
      if (!squad_of(p).blocked) continue;
      if (MotionPlayer* mp = motion_player_of(p)) set_motion(mp, kTreatmentMotion, 0);
      place_beside_pitch(p, kTreatmentZ);
    }
    return;
  }
  MatchPlayer* f = focus_player();
  if (!f) return;
  SquadPlayer& q = squad_of(*f);
  advance_match_clock(5);
  q.injury_recovery = 0;
  if (MotionPlayer* mp = motion_player_of(*f)) {
    set_motion(mp, kTreatmentMotion, 0);
    mp->active = 1;
  }
  const int slot = f->id % kMatchPlayerSlots;
  s.treatment_countdown[slot] = fps();
  s.treatment_seconds[slot] = treatment_seconds(g_match_settings.match_length, injury_class(q, false));
  place_beside_pitch(*f, kTreatmentZ);
  f->action_state = kActPlayerDown;
  f->sub_state = sub_code(PlayerDownStep::kTreatment);
  s.taken_off = 0;
}

void bring_on_at_touch_line(MatchPlayer& p, std::uint16_t motion) {
  if (MotionPlayer* mp = motion_player_of(p)) set_motion(mp, motion, 0);
  place_beside_pitch(p, kComingOnZ);
  p.job = 0;
  p.action_state = kStateWalkToRestart;
  p.sub_state = kSubEntry;
  show(p, true);
}

void situation_16_update() {
  InjuryStoppage& s = g_injury_stoppage;
  switch (get_game_state(2)) {
    case 0:
      s.frames = 0;
      s.taken_off = 0;
      set_injury_level();
      injury_needs_stretcher();
      advance_game_state(2);
      return;
    case 1:
      if (!fade(kFadeKindOut)) return;
      end_injury_stoppage();
      return;
    default:
      end_injury_stoppage();
      return;
  }
}

void situation_15_update() {
  MatchStateRecord& r = g_match_players.state;
  switch (get_game_state(2)) {
    case 0: {
      g_injury_stoppage.frames = 0;
      if (!is_player_id(r.returning_player) || r.returning_player > 22) {
        set_game_state(2, 2);
        return;
      }
      MatchPlayer& p = g_match_players.slots[r.returning_player];
      SquadPlayer& q = squad_of(p);
      q.on_sheet = 1;
      q.blocked = 0;
      bring_on_at_touch_line(p, static_cast<std::uint16_t>(kComingOnMotion + (match_random_below(2) ? 1 : 0)));
      advance_game_state(2);
      return;
    }
    case 1:
      if (!fade(kFadeKindOut)) return;
      advance_game_state(2);
      return;
    default:
      for (int id = 1; id <= 22; ++id) {
        MatchPlayer& p = g_match_players.slots[id];
        const SquadPlayer& q = squad_of(p);
        show(p, q.on_sheet || q.blocked);
      }
      r.returning_player = kNoPlayer;
      g_injury_stoppage.restart_setup = 1;
      resume_play();
      return;
  }
}

void install_injury_stoppage_handlers() {
  reset_injury_stoppage();
  g_match_phase_handlers.slot[kInjurySlot] = situation_16_update;
  g_match_phase_handlers.slot[kReturningSlot] = situation_15_update;
  install_player_down_scenes();
}

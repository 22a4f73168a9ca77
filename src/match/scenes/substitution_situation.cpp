#include "match/scenes/substitution_situation.h"

#include <algorithm>
#include <cmath>

#include "core/fade.h"
#include "graphics/characters/model_instance.h"
#include "match/actions/shared/all_players.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/net_cloth.h"
#include "match/core/play_modes.h"
#include "match/core/player_models.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/scenes/injury_stoppage.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/scene_hook.h"
#include "match/scenes/shootout_scenes.h"
#include "match/setpieces/restarts.h"
#include "platform/math_constants.h"

void reset_substitution_situation() { g_substitution_situation = SubstitutionSituation{}; }

namespace {
namespace sf = substitution_flag;

// Slot of situation 17 in the situation handler table.
constexpr int kSubstitutionSlot = 8;
// Steps of situation 17 at level 2.
constexpr std::uint8_t kStepStart = 0, kStepLoad = 1, kStepRun = 2, kStepEnd = 3;
constexpr int kStartFadeSpeed = 32;
constexpr int kEndSoundCue = 13;
// The play modes in which the examined side's featured request cannot be
// displaced by the other side's.
constexpr std::uint32_t kPlayModeFixedFocus = 14;
constexpr int kFixedInterest = 99;
constexpr int kLeaveInterest = 6;
constexpr int kArriveInterest = 5;
constexpr int kStatisticInterest = 4;
constexpr int kMannerInterest = 3;
constexpr std::uint8_t kBoardBlank = 100;
constexpr std::uint8_t kNoKind = 255;
constexpr std::uint8_t kNoVariant = 160;
// The scene's figure states start at their first phase.
constexpr std::uint16_t kFirstSubState = 0;
// A scene figure's step, once his placement's motion is through.
constexpr std::uint16_t kFigureFollowUp = 1;

SquadPlayer& squad_of(int side, std::uint8_t value) { return g_team_data.squads[side & 1][value % kSquadSize]; }

// The squad records keep no arrive or leave flags, no scene manner, no
// state word and no per-match substitution statistics yet: each reads 0, so
// every request has the interest of its (equal) scene manners.
int arrive_flag(const SquadPlayer&) { return 0; }
int leave_flag(const SquadPlayer&) { return 0; }
int scene_manner(const SquadPlayer&) { return 0; }
std::uint32_t state_word(const SquadPlayer&) { return 0; }
int goal_statistic(int, std::uint8_t) { return 0; }
int lineup_statistic(int, std::uint8_t) { return 0; }

bool unavailable(const SquadPlayer& p) { return !p.on_sheet || p.blocked; }
bool busy_state(const SquadPlayer& p) { return state_word(p) > 2; }

// Whether the outgoing player's statistic passes its threshold.
bool statistic_passes(int side, std::uint8_t out) {
  const int threshold = goal_statistic(side, out) > 0 ? 10 : 50;
  return lineup_statistic(side, out) > threshold;
}

bool fixed_focus_mode() {
  const std::uint32_t m = g_match_settings.play_mode;
  return m == kPlayModeCareer || m == kPlayModeFixedFocus;
}

// MatchPlayer id of a sheet position (0-10) of a side.
std::uint8_t figure_of_position(int side, int position) {
  return static_cast<std::uint8_t>(((side + g_match_frame.period) & 1) * kLineupSize + position + 1);
}

// The referee's figure plays the fourth official.
constexpr int kOfficialSlot = 0;

// The duty byte of the sheet whose player never lends his figure.
constexpr int kLeaderDutyByte = 5;

// The team-mate on the pitch who lends his figure to the outgoing player:
// the first squad value 1..31 at a pitch position with a role other than
// the keeper's, taking no part in the substitutions shown (the taken
// masks), not the leader, on the sheet and not blocked; kNoSlot when none.
std::uint8_t choose_lender(int side, std::uint32_t taken) {
  const TeamSheet& sh = g_team_data.sheets[side & 1];
  const SideMatchSetup& setup = g_team_data.setups[side & 1];
  for (int j = 1; j < kSheetSlots; ++j) {
    const std::uint8_t value = static_cast<std::uint8_t>(j);
    const std::uint8_t pos = line_up_position(side, value);
    if (pos >= kLineupSize || ((taken >> j) & 1u) || value == sh.takers[kLeaderDutyByte]) continue;
    const SquadPlayer& p = squad_of(side, value);
    if (!p.on_sheet || p.blocked || setup.roles[setup.formation % kFormationCount][pos] == 0) continue;
    return value;
  }
  return kNoSlot;
}

// Swaps two squad values on the side's sheet.
void swap_sheet_values(int side, std::uint8_t a, std::uint8_t b) {
  TeamSheet& sh = g_team_data.sheets[side & 1];
  const std::uint8_t pa = line_up_position(side, a), pb = line_up_position(side, b);
  if (pa >= kSheetSlots || pb >= kSheetSlots) return;
  std::swap(sh.line_up[pa], sh.line_up[pb]);
}

// Every lender takes his own place on the sheet and his figure back; a
// second call finds nothing to do. 1 when a lender was given back.
int restore_lenders() {
  SubstitutionSituation& s = g_substitution_situation;
  int restored = 0;
  for (int i = 0; i < 2; ++i) {
    if (s.lender_value[i] == kNoSlot) continue;
    const int side = s.lender_side[i] & 1;
    swap_sheet_values(side, s.lender_value[i], s.lent_to_value[i]);
    const std::uint8_t pos = line_up_position(side, s.lender_value[i]);
    if (pos < kLineupSize) g_match_players.slots[figure_of_position(side, pos)].squad_slot = s.lender_value[i];
    s.lender_value[i] = s.lent_to_value[i] = s.lender_side[i] = kNoSlot;
    restored = 1;
  }
  return restored;
}

void show_board_numbers(std::uint8_t first, std::uint8_t second) {
  g_substitution_situation.board_shown[0] = first;
  g_substitution_situation.board_shown[1] = second;
}
void show_board_numbers_blank() { show_board_numbers(kBoardBlank, kBoardBlank); }

struct Pick {
  int side = -1;
  int k = -1;
  int interest = -1;
};

// The caption of the substitutions shown: per entry the side, the squad
// slot of the outgoing figure (without one, the outgoing player's when he is
// off the sheet or blocked, else 0) and that of the incoming figure.
void post_substitution_caption() {
  const SubstitutionSituation& s = g_substitution_situation;
  const SubstitutionState& st = g_substitution_state;
  std::int32_t sides[2] = {}, outs[2] = {}, ins[2] = {};
  int n = 0;
  for (int i = 0; i < 2; ++i) {
    const ShownSubstitution& e = s.shown[i];
    if (e.interest < 0 || e.side > 1) continue;
    const SubstitutionRequest& r = g_team_data.sheets[e.side].requests[(st.subs_shown[e.side] + e.request) % kRequestEntries];
    sides[n] = e.side;
    ins[n] = s.in_figure[i] < kMatchPlayerSlots ? g_match_players.slots[s.in_figure[i]].squad_slot : r.in_slot;
    if (s.out_figure[i] < kMatchPlayerSlots) outs[n] = g_match_players.slots[s.out_figure[i]].squad_slot;
    else outs[n] = unavailable(squad_of(e.side, r.out_slot)) ? r.out_slot : 0;
    ++n;
  }
  match_output().hud_substitution_notice(n, sides, outs, ins);
}

void start_substitution_scene() {
  SubstitutionSituation& s = g_substitution_situation;
  request_screen_fade(kFadeKindOut, kStartFadeSpeed);
  call_scene_hook(true);
  request_net_reset();
  set_model_rendering(0);
  s.loader_step = 0;
  s.run_step = 0;
  s.scene_frames = 0;
  scene_skip_pads_all();
  advance_game_state(2);
}

// The contact kind of a figure that takes no part in the body contacts.
constexpr std::uint8_t kNoContactKind = 255;

std::uint8_t fps() { return g_sim_rate.sim_fps; }
std::int32_t scene_end_frame() { return fps() * kSubstitutionSceneSeconds; }
// The fade-in runs over the scene's first frames only.
constexpr std::int32_t kFadeInFrames = 39;
// The caption comes up this far into the scene.
constexpr int kCaptionSeconds = 3;
// The closing fade is waited for at most two seconds (a screen that draws
// no fade never reports it done).
constexpr int kFadeWaitSeconds = 2;

void load_substitution_scene() {
  SubstitutionSituation& s = g_substitution_situation;
  if (s.loader_step == 0) {
    if (!prepare_substitutions()) return;
    if (get_game_state(2) != kStepLoad) return;  // nothing to show
    s.loader_step = 1;
  }
  if (s.loader_step == 1) {
    choose_scene_kinds();
    s.loader_step = 2;
  }
  // The scene's props, motion bank and scene files are not part of the
  // data set: the board starts blank and the scene runs on the match's own
  // motions.
  show_board_numbers_blank();
  set_model_rendering(1);
  s.loader_step = 0;
  advance_game_state(2);
}

void run_substitution_scene() {
  SubstitutionState& st = g_substitution_state;
  SubstitutionSituation& s = g_substitution_situation;
  switch (s.run_step) {
    case 0:
      place_scene_figures();
      post_substitution_caption();
      st.subs_shown[0] = st.subs_done[0];
      st.subs_shown[1] = st.subs_done[1];
      st.board_step = 0;
      s.scene_frames = 0;
      s.board_phase += 1;
      s.camera_step += 1;
      s.run_step = 1;
      [[fallthrough]];
    case 1: {
      if (s.scene_frames < kFadeInFrames && request_screen_fade(kFadeKindIn, fps() * 16 / 60)) s.scene_visible = 1;
      if (scene_skip_pressed() & kSceneSkipButtons) s.scene_frames = std::max(s.scene_frames, scene_end_frame() + 1);
      update_all_players();
      step_scene_figures();
      step_board();
      substitution_camera_step();
      if (s.scene_frames == fps() * kCaptionSeconds) match_output().hud_substitution_notice_show();
      s.scene_frames += 1;
      if (scene_end_frame() - 9 < s.scene_frames &&
          (request_screen_fade(kFadeKindOut, 960 / fps()) ||
           s.scene_frames > scene_end_frame() + kFadeWaitSeconds * fps()))
        s.run_step = 2;
      return;
    }
    default:
      set_model_rendering(0);
      match_output().hud_substitution_notice(0, nullptr, nullptr, nullptr);
      s.loader_step = 0;
      s.run_step = 0;
      set_game_state(2, kStepEnd);
      return;
  }
}

// The official stands again where he stood, his state put back; the
// incoming players walk on to their places from where the scene left them.
void restore_scene_figures() {
  SubstitutionSituation& s = g_substitution_situation;
  MatchPlayer& o = g_match_players.slots[kOfficialSlot];
  o.action_state = s.official_state;
  o.sub_state = s.official_sub_state;
  o.x = s.official_x;
  o.y = 0;
  o.z = s.official_z;
  o.vx = s.official_vx;
  o.vy = 0;
  o.vz = s.official_vz;
  o.facing = s.official_facing;
  o.move_angle = s.official_move_angle;
  o.speed = s.official_speed;
  for (const std::uint8_t id : s.in_figure) {
    if (id == kNoPlayer || id >= kMatchPlayerSlots) continue;
    MatchPlayer& p = g_match_players.slots[id];
    p.y = 0;
    p.action_state = kActWalkToRestart;
    p.sub_state = kFirstSubState;
  }
  // Back into the body contacts as they were.
  auto contact_back = [](std::uint8_t id, std::uint8_t& saved) {
    if (id < kMatchPlayerSlots && saved != kNoContactKind) g_match_players.slots[id].collision_class = saved;
    saved = kNoContactKind;
  };
  for (int i = 0; i < 2; ++i) {
    contact_back(s.in_figure[i], s.in_saved_contact[i]);
    contact_back(s.out_figure[i], s.out_saved_contact[i]);
  }
  // The lenders stand where they stood, as they stood.
  for (int i = 0; i < 2; ++i) {
    const std::uint8_t id = s.out_figure[i];
    if (id == kNoPlayer || id >= kMatchPlayerSlots) continue;
    MatchPlayer& p = g_match_players.slots[id];
    p.x = s.out_saved_x[i];
    p.y = 0;
    p.z = s.out_saved_z[i];
    p.vx = s.out_saved_vx[i];
    p.vy = 0;
    p.vz = s.out_saved_vz[i];
    p.facing = s.out_saved_facing[i];
    p.move_angle = s.out_saved_move_angle[i];
    p.speed = s.out_saved_speed[i];
    p.action_state = s.out_saved_state[i];
    p.sub_state = s.out_saved_sub_state[i];
  }
  if (restore_lenders()) rebuild_player_models();
}

void end_substitution_scene() {
  SubstitutionSituation& s = g_substitution_situation;
  if (s.loader_step == 0) {
    restore_scene_figures();
    s.loader_step = 1;
  }
  // The match camera takes over again from the scene's shots.
  if (g_substitution_situation.camera_step != 0) {
    match_output().camera_kind(0);
    match_output().clear_camera_cues();
    end_scene_shot();
  }
  match_output().match_sound_cue(kEndSoundCue);
  reset_substitution_scene();
  clear_substitution_board();
  set_model_rendering(1);
  call_scene_hook(false);
  resume_substitution_state();
}
}  // namespace

int substitution_interest(int side, int k, std::uint8_t* focus_hint) {
  const SubstitutionRequest& r = g_team_data.sheets[side & 1].requests[k];
  const SquadPlayer& in = squad_of(side, r.in_slot);
  const SquadPlayer& out = squad_of(side, r.out_slot);
  std::uint8_t hint = 0;
  int m = 0;
  if (leave_flag(out)) {
    m = kLeaveInterest;
    hint = 1;
  } else if (statistic_passes(side, r.out_slot)) {
    m = arrive_flag(in) ? kArriveInterest : kStatisticInterest;
    hint = arrive_flag(in) ? 0 : 1;
  } else if (arrive_flag(in)) {
    m = kArriveInterest;
    hint = 0;
  } else {
    const int a = scene_manner(in), b = scene_manner(out);
    m = std::max(a, b);
    hint = a > b ? 0 : (b > a ? 1 : 2);
  }
  if (focus_hint) *focus_hint = hint;
  return m;
}

int build_substitution_summary() {
  SubstitutionSituation& s = g_substitution_situation;
  const SubstitutionState& st = g_substitution_state;
  s.summary = SubstitutionSummary{};
  s.summary_present = 1;
  s.scene_visible = 0;
  SubstitutionSummary& sum = s.summary;
  sum.pending[0] = st.subs_pending[0];
  sum.pending[1] = st.subs_pending[1];
  std::uint16_t& f = sum.flags;
  // The controller assignment keeps no side byte of its own: side 0 is
  // examined first.
  const int h = 0;
  const int o = h ^ 1;
  Pick featured, other;
  bool at5 = false;
  auto feature = [&](int side, int k, int interest) {
    if (featured.k >= 0) other = featured;
    featured = {side, k, interest};
    at5 = interest == kArriveInterest;
  };
  auto requests = [&](int side) {
    const int first = std::min<int>(st.subs_done[side], kRequestUsable);
    const int last = std::min<int>(first + st.subs_pending[side], kRequestUsable);
    return std::pair<int, int>{first, last};
  };
  if (st.subs_pending[h]) {
    f |= static_cast<std::uint16_t>(1u << (1 + h));
    const auto [first, last] = requests(h);
    for (int k = first; k < last; ++k) {
      const SubstitutionRequest& r = g_team_data.sheets[h].requests[k];
      if (r.in_slot == kNoSlot) break;
      const SquadPlayer& in = squad_of(h, r.in_slot);
      const SquadPlayer& out = squad_of(h, r.out_slot);
      if (leave_flag(out)) {
        f |= sf::kLeaving;
        feature(h, k, kLeaveInterest);
        break;
      }
      if (statistic_passes(h, r.out_slot)) {
        f |= sf::kStatisticPassed;
        if (arrive_flag(in)) f |= sf::kArriving;
        feature(h, k, arrive_flag(in) ? kArriveInterest : kStatisticInterest);
      } else if (arrive_flag(in)) {
        f |= sf::kArriving;
        if (featured.interest > kStatisticInterest) other = {h, k, kArriveInterest};
        else feature(h, k, kArriveInterest);
      } else {
        const int m = std::max(scene_manner(in), scene_manner(out));
        if (featured.k < 0 || m > featured.interest) feature(h, k, m);
        else other = {h, k, m};
      }
    }
  }
  if (fixed_focus_mode() && featured.side == h) featured.interest = kFixedInterest;
  if (st.subs_pending[o]) {
    f |= static_cast<std::uint16_t>(1u << (1 + o));
    if (!(f & (sf::kLeaving | sf::kStatisticPassed | sf::kArriving))) {
      const auto [first, last] = requests(o);
      for (int k = first; k < last; ++k) {
        const SubstitutionRequest& r = g_team_data.sheets[o].requests[k];
        if (r.in_slot == kNoSlot) break;
        if (statistic_passes(o, r.out_slot)) {
          f |= sf::kStatisticPassed;
          if (featured.interest < kStatisticInterest) {
            feature(o, k, kStatisticInterest);
            break;
          }
          other = {o, k, kStatisticInterest};
          continue;
        }
        const int m = std::max(scene_manner(squad_of(o, r.in_slot)), scene_manner(squad_of(o, r.out_slot)));
        if (featured.k < 0 || m > featured.interest) feature(o, k, m);
        else other = {o, k, m};
      }
    }
  }
  if (featured.k >= 0) {
    const SubstitutionRequest& r = g_team_data.sheets[featured.side].requests[featured.k];
    const SquadPlayer& in = squad_of(featured.side, r.in_slot);
    const SquadPlayer& out = squad_of(featured.side, r.out_slot);
    sum.out_value = r.out_slot;
    sum.in_value = r.in_slot;
    sum.out_nibble = static_cast<std::uint8_t>((out.ability[0] >> 12) & 0xf);
    sum.in_nibble = static_cast<std::uint8_t>((in.ability[0] >> 12) & 0xf);
    if (featured.side == 1) f |= sf::kFeaturedSide1;
    if (!unavailable(out)) {
      if (busy_state(out)) f |= sf::kOutStateBusy;
    } else {
      f |= sf::kOutUnavailable;
    }
    if (team_score(featured.side, 1) > team_score(featured.side ^ 1, 1)) f |= sf::kFeaturedLeads;
    if (arrive_flag(out)) f |= sf::kOutArrives;
    if (at5) f |= sf::kFeaturedInterest5;
    const int side = featured.side;
    const bool show = side == h || st.subs_shown[side] == 0 ||
                      (st.subs_pending[side] == 1 && featured.interest >= kMannerInterest);
    if (show) f |= sf::kShow;
  }
  const int total = st.subs_pending[0] + st.subs_pending[1];
  if (total > 2) {
    f &= static_cast<std::uint16_t>(~sf::kShow);
  } else if (total == 2 && other.k >= 0) {
    const SubstitutionRequest& r = g_team_data.sheets[other.side].requests[other.k];
    const SquadPlayer& oo = squad_of(other.side, r.out_slot);
    const bool off = unavailable(oo);
    const bool clear = ((f & sf::kOutUnavailable) && off) ||
                       ((f & sf::kLeaving) && !(f & sf::kOutUnavailable) && off) ||
                       ((f & sf::kOutStateBusy) && !(f & (sf::kLeaving | sf::kOutUnavailable | sf::kArriving)) &&
                        !off && busy_state(oo));
    if (clear) f &= static_cast<std::uint16_t>(~sf::kShow);
  }
  s.saved_situation = get_game_state(1);
  return (f & sf::kShow) ? 1 : 0;
}

int prepare_substitutions() {
  SubstitutionState& st = g_substitution_state;
  SubstitutionSituation& s = g_substitution_situation;
  if (st.subs_pending[0] || st.subs_pending[1]) apply_pending_substitutions();
  // The match marks applied requests that no scene or board has shown yet.
  if (st.board_step == 0) {
    s.loader_step = 1;
    s.run_step = 0;
    set_game_state(2, kStepEnd);
    return 1;
  }
  st.board_step = 0;
  process_substitutions();
  for (ShownSubstitution& e : s.shown) e = ShownSubstitution{};
  restore_lenders();
  std::uint32_t taken[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    s.in_figure[i] = s.out_figure[i] = kNoPlayer;
    std::fill(std::begin(s.in_values[i]), std::end(s.in_values[i]), kNoSlot);
    std::fill(std::begin(s.out_values[i]), std::end(s.out_values[i]), kNoSlot);
  }
  for (int side = 0; side < 2; ++side) {
    ShownSubstitution& es = s.shown[side];
    ShownSubstitution& eo = s.shown[side ^ 1];
    const int first = st.subs_shown[side];
    const int last = std::min<int>(st.subs_done[side], kRequestUsable);
    for (int k = first; k < last; ++k) {
      const SubstitutionRequest& r = g_team_data.sheets[side].requests[k];
      taken[side] |= (1u << (r.in_slot % kSheetSlots)) | (1u << (r.out_slot % kSheetSlots));
      if (k - first < 4) {
        s.in_values[side][k - first] = r.in_slot;
        s.out_values[side][k - first] = r.out_slot;
      }
      std::uint8_t hint = 0;
      const int m = substitution_interest(side, k, &hint);
      const ShownSubstitution mine{m, static_cast<std::uint8_t>(side), static_cast<std::uint8_t>(k - first), hint};
      if (es.interest < 0 || es.side != side) {
        es = mine;
        continue;
      }
      const int held = es.interest;
      const bool better = m > held || (m == kMannerInterest && held == kMannerInterest && hint == 0);
      if (better) {
        if (eo.interest < 0 || (eo.side == side && eo.interest < held)) eo = es;
        es = mine;
      } else if (eo.interest < 0 || (eo.side == side && eo.interest < m)) {
        eo = mine;
      }
    }
  }
  if (s.summary_present && s.shown[0].interest >= 0 && s.shown[1].interest >= 0) {
    const int side = (s.summary.flags & sf::kFeaturedSide1) ? 1 : 0;
    int a = s.shown[0].interest, b = s.shown[1].interest;
    if (fixed_focus_mode() && s.shown[0].side != s.shown[1].side) {
      if (s.shown[0].side == side) a = kFixedInterest;
      else b = kFixedInterest;
    }
    if ((side == 0 && a < b) || (side == 1 && a <= b)) std::swap(s.shown[0], s.shown[1]);
  }
  s.figure_mask = 1;
  for (int i = 0; i < 2; ++i) {
    const ShownSubstitution& e = s.shown[i];
    if (e.interest < 0) continue;
    const SubstitutionRequest& r = g_team_data.sheets[e.side].requests[st.subs_shown[e.side] + e.request];
    const std::uint8_t pos = line_up_position(e.side, r.in_slot);
    if (pos < kLineupSize) {
      s.in_figure[i] = figure_of_position(e.side, pos);
      s.figure_mask |= 1u << s.in_figure[i];
      const std::uint8_t now = g_match_players.slots[s.in_figure[i]].squad_slot;
      s.board_numbers[i][0] = static_cast<std::uint8_t>(squad_of(e.side, now).number + 1);
    }
    s.board_numbers[i][1] = static_cast<std::uint8_t>(squad_of(e.side, r.out_slot).number + 1);
    // A team-mate's figure shows the outgoing player walking off.
    const std::uint8_t lender = choose_lender(e.side, taken[e.side]);
    if (lender == kNoSlot) continue;
    taken[e.side] |= 1u << lender;
    if (unavailable(squad_of(e.side, r.out_slot))) continue;
    const std::uint8_t lender_pos = line_up_position(e.side, lender);
    s.out_figure[i] = figure_of_position(e.side, lender_pos);
    swap_sheet_values(e.side, lender, r.out_slot);
    g_match_players.slots[s.out_figure[i]].squad_slot = r.out_slot;
    s.lender_value[i] = lender;
    s.lent_to_value[i] = r.out_slot;
    s.lender_side[i] = e.side;
    s.figure_mask |= 1u << s.out_figure[i];
  }
  if (s.out_figure[0] != kNoPlayer || s.out_figure[1] != kNoPlayer) rebuild_player_models();
  return 1;
}

void reset_substitution_scene() {
  SubstitutionSituation& s = g_substitution_situation;
  // However the scene ended, the lenders have their places back.
  if (restore_lenders()) rebuild_player_models();
  if (s.ball_hidden) {
    g_ball.m.y = s.ball_saved_y;
    s.ball_hidden = 0;
  }
  s.summary_present = 0;
  s.summary = SubstitutionSummary{};
  s.scene_visible = 0;
  s.kinds[0] = s.kinds[1] = kNoKind;
  s.bank_variant = kNoVariant;
  s.shot_code = 0;
  s.board_phase = 0;
  s.camera_step = 0;
  s.shot_index = 0;
}

ResumePoint substitution_resume_point(std::uint8_t restart_kind, std::uint8_t saved_situation) {
  switch (restart_kind) {
    case 0: return {kSituationFreeKick, 10};
    case 1: return {kSituationThrowIn, 10};
    case 2: return {kSituationCorner, 11};
    case 3: return {kSituationPenalty, 10};
    case 5: return {kSituationGoalKick, 13};
    case 9: return {kSituationRestartKind9, 7};
    default: break;
  }
  switch (saved_situation) {
    case kSituationKickOff: return {kSituationFreeKick, 10};
    case kSituationCorner: return {kSituationCorner, 11};
    case 5: return {kSituationGoalKick, 13};
    case 9: return {kSituationRestartKind9, 7};
    case kSituationPenalty: return {kSituationPenalty, 10};
    default: return {kSituationThrowIn, 10};
  }
}

void resume_substitution_state() {
  const ResumePoint r = substitution_resume_point(g_match_flow.restart_kind, g_substitution_situation.saved_situation);
  set_game_state(1, r.situation);
  set_game_state(2, r.step);
}

void situation_17_update() {
  switch (get_game_state(2)) {
    case kStepStart: start_substitution_scene(); return;
    case kStepLoad: load_substitution_scene(); return;
    case kStepRun: run_substitution_scene(); return;
    case kStepEnd: end_substitution_scene(); return;
    default: return;
  }
}

void install_substitution_handler() { g_match_phase_handlers.slot[kSubstitutionSlot] = situation_17_update; }

// --- staging ---

namespace {
// The kinds each bank variant holds (bit k for kind k).
constexpr std::uint16_t kVariantKinds[17] = {0,   81,  82,  7,   11,  28,  76,  131, 140,
                                             208, 259, 268, 336, 35,  44,  112, 416};
// Per variant the offset of the motion pair of kinds 1, 3, 5, 6 and 7/8
// from the official's motion.
constexpr std::uint8_t kPairOffsets[17][5] = {
    {0, 0, 0, 0, 0}, {0, 0, 0, 3, 0}, {1, 0, 0, 3, 0}, {5, 0, 0, 0, 0}, {5, 3, 0, 0, 0}, {0, 1, 0, 0, 0},
    {0, 1, 0, 5, 0}, {3, 0, 0, 0, 5}, {0, 5, 0, 0, 1}, {0, 0, 0, 3, 1}, {3, 0, 0, 0, 5}, {0, 5, 0, 0, 1},
    {0, 0, 0, 3, 1}, {3, 0, 5, 0, 0}, {0, 5, 1, 0, 0}, {0, 0, 1, 3, 0}, {0, 0, 5, 0, 1}};
constexpr std::uint16_t kOfficialMotion = 1434;
constexpr std::uint16_t kAssistantMotionA = 1441, kAssistantMotionB = 1442;
constexpr int kSceneFiles[9] = {143, 144, 145, 146, 147, 148, 142, 149, 150};
constexpr int kKindCount = 9;

// The official's mark on the near touchline and his facing.
constexpr float kOfficialX = 0.0f, kOfficialZ = 8990.0f;
constexpr std::uint16_t kOfficialFacing = 0x4000;
// The incoming player's place beside the official, by kind (x; z -20,
// facing relative to the official's).
constexpr float kIncomingX[kKindCount] = {350, 350, 350, 350, 350, 350, 350, 550, 550};
constexpr float kIncomingZ = -20.0f;
constexpr std::uint16_t kIncomingFacing[kKindCount] = {0, 0, 0, 0, 0, 0, 0, 0xd548, 0xc000};
// The outgoing player's place beside his incoming player, by kind, and the
// shift of a side-1 entry after mirroring.
constexpr float kOutgoingX[kKindCount] = {-51.4f, -43.1f, -34.4f, -6.4f, -20.8f, -91.1f, -33.9f, -172.8f, -115.8f};
constexpr float kOutgoingZ[kKindCount] = {2143.0f, 2634.2f, 1531.6f, 1329.3f, 2121.9f, 2359.7f, 1183.5f, 96.5f, 198.3f};
constexpr std::uint16_t kOutgoingFacing[kKindCount] = {0x8000, 0x8000, 0x8000, 0x8000, 0x8000,
                                                       0x8000, 0x8000, 0x3d27, 0x4000};
constexpr float kSide1OutgoingDx[kKindCount] = {0, -35, -10, -10, -18, -10, -20, 0, 0};
constexpr float kSide1OutgoingDz[kKindCount] = {10, 5, 0, 5, -10, 0, -5, 0, 0};
constexpr int kTurnSteps = 65536;
// The ball's height while the scene hides it.
constexpr float kBallHiddenHeight = -50000.0f;
// The scene's motion bank is not in our data: the outgoing players start in
// the scene walk their own walk-off motion runs into, the other figures in
// the scene stand.
constexpr std::uint16_t kSceneWalk = 1166, kSceneStand = 1161;
// The walk-off's and run-on's speeds and the walk-off's step a frame.
constexpr std::int32_t kWalkOffSpeed = 1280, kWalkOffStep = 32;
constexpr std::int32_t kRunOnSpeed = 4352, kRunOnJogSpeed = 3328, kRunOnStepExtra = 32;
constexpr std::uint16_t kRunOnMotion = 701, kRunOnJog = 1033, kRunOnFirst = 1034, kRunOnLast = 1036;
// Loops of a held motion (counted up to this, then the count starts again).
constexpr int kHoldLoops = 255;
// Figure steps, by kind: incoming and outgoing.
enum class FigureStep : std::uint8_t { kNone, kRunOn, kWalkOff, kHoldLoop };
constexpr FigureStep kIncomingStep[kKindCount] = {FigureStep::kRunOn, FigureStep::kRunOn, FigureStep::kRunOn,
                                                  FigureStep::kRunOn, FigureStep::kHoldLoop, FigureStep::kRunOn,
                                                  FigureStep::kRunOn, FigureStep::kRunOn, FigureStep::kRunOn};
constexpr FigureStep kOutgoingStep[kKindCount] = {FigureStep::kWalkOff, FigureStep::kWalkOff, FigureStep::kWalkOff,
                                                  FigureStep::kWalkOff, FigureStep::kWalkOff, FigureStep::kWalkOff,
                                                  FigureStep::kHoldLoop, FigureStep::kNone, FigureStep::kNone};

void start_scene_motion(MatchPlayer& p, std::uint16_t motion) {
  if (MotionPlayer* mp = motion_player_of(p)) set_motion(mp, motion, 0);
}

std::uint16_t current_motion(const MatchPlayer& p) {
  const MotionPlayer* mp = motion_player_of(p);
  return mp ? mp->motion_id : 0;
}

// Moves the speed toward a target by a step a 60 Hz frame.
void approach_by_step(MatchPlayer& p, std::int32_t target, std::int32_t step) {
  const std::int32_t d = std::max(1, scale_by_sim_rate(step));
  if (p.speed < target) p.speed = std::min(target, p.speed + d);
  else if (p.speed > target) p.speed = std::max(target, p.speed - d);
}

// Sub-state 0: once the placement's motion is through, its follow-up (the
// scene walk or stand plays on as itself).
void start_follow_up(MatchPlayer& p) {
  MotionPlayer* mp = motion_player_of(p);
  if (!mp || !motion_finished(mp)) return;
  const std::uint16_t next = record_follow_motion(motion_record(mp->motion_id));
  set_motion(mp, next != 0 ? next : mp->motion_id, 0);
  p.sub_state = kFigureFollowUp;
}

void run_on_step(MatchPlayer& p, std::uint8_t& loops) {
  if (p.sub_state == kFirstSubState) {
    start_follow_up(p);
    return;
  }
  loop_motion_window(p, loops, -1, -1, kHoldLoops);
  const std::uint16_t m = current_motion(p);
  const std::int32_t step = p.speed_cap + kRunOnStepExtra;
  if (m == kRunOnMotion || (m >= kRunOnFirst && m <= kRunOnLast)) approach_by_step(p, kRunOnSpeed, step);
  else if (m == kRunOnJog) approach_by_step(p, kRunOnJogSpeed, step);
}

void walk_off_step(MatchPlayer& p, std::uint8_t& loops) {
  if (p.sub_state == kFirstSubState) {
    start_follow_up(p);
    return;
  }
  loop_motion_window(p, loops, -1, -1, kHoldLoops);
  if (current_motion(p) == kSceneWalk) approach_by_step(p, kWalkOffSpeed, kWalkOffStep);
}

void run_figure_step(FigureStep step, MatchPlayer& p, std::uint8_t& loops) {
  switch (step) {
    case FigureStep::kRunOn: run_on_step(p, loops); return;
    case FigureStep::kWalkOff: walk_off_step(p, loops); return;
    case FigureStep::kHoldLoop: loop_motion_window(p, loops, -1, -1, kHoldLoops); return;
    default: return;
  }
}

bool leads(int side) { return team_score(side, 1) > team_score(side ^ 1, 1); }

// Turns an offset (x, z) from an anchor figure into pitch units beside it.
void anchored(float ax, float az, std::uint16_t anchor_facing, float x, float z, float& out_x, float& out_z) {
  const double k = 2.0 * static_cast<double>(kPi) / kTurnSteps;
  const double p = (static_cast<double>(anchor_facing) - 2.0 * kOfficialFacing) * k - static_cast<double>(kPi) / 2;
  out_x = ax + static_cast<float>(x * std::cos(p) + z * std::sin(p));
  out_z = az + static_cast<float>(-x * std::sin(p) + z * std::cos(p));
}
}  // namespace

std::uint8_t scene_bank_variant(std::uint8_t kind0, std::uint8_t kind1) {
  std::uint16_t wanted = 0;
  for (const std::uint8_t k : {kind0, kind1})
    if (k < kKindCount) wanted |= static_cast<std::uint16_t>(1u << k);
  for (int v = 0; v < 17; ++v)
    if ((kVariantKinds[v] & wanted) == wanted) return static_cast<std::uint8_t>(v);
  return kNoVariant;
}

std::uint16_t scene_motion_id(int figure_bit, int variant, int kind) {
  const int bit = figure_bit != 0 ? 1 : 0;
  if (kind == 10) return kAssistantMotionB;
  if (kind == 11) return kAssistantMotionA;
  if (kind < 0 || kind >= kKindCount) return 0xffff;
  if (variant < 1 || variant > 16) return 0;
  switch (kind) {
    case 0: return static_cast<std::uint16_t>(1435 + bit);
    case 2: return static_cast<std::uint16_t>(1437 + bit);
    case 4: return static_cast<std::uint16_t>(1439 + bit);
    default: break;
  }
  const int column = kind == 1 ? 0 : kind == 3 ? 1 : kind == 5 ? 2 : kind == 6 ? 3 : 4;
  return static_cast<std::uint16_t>(kOfficialMotion + kPairOffsets[variant][column] + bit);
}

int scene_file_of_kind(std::uint8_t kind) { return kind < kKindCount ? kSceneFiles[kind] : 0; }

BoardCell board_digit_cell(int digit) {
  if (digit >= 1 && digit <= 6) return {static_cast<std::uint8_t>(digit - 1), 0};
  if (digit >= 7 && digit <= 9) return {static_cast<std::uint8_t>(digit - 6), 1};
  return {4, 1};
}

void board_number_cells(int number, BoardCell& units, BoardCell& tens) {
  constexpr BoardCell kBlank{0, 1};
  if (number < 0 || number >= kBoardBlank) {
    units = tens = kBlank;
    return;
  }
  units = board_digit_cell(number % 10);
  tens = number < 10 ? kBlank : board_digit_cell(number / 10);
}

int choose_scene_kinds() {
  SubstitutionSituation& s = g_substitution_situation;
  // One draw orders every pair of candidates whose order is drawn.
  const bool reversed = (match_random_below(4096) & 1) != 0;
  for (int i = 0; i < 2; ++i) {
    const ShownSubstitution& e = s.shown[i];
    if (e.interest < 0) {
      s.kinds[i] = kNoKind;
      continue;
    }
    const int side = e.side & 1;
    const SubstitutionRequest& r =
        g_team_data.sheets[side].requests[(g_substitution_state.subs_shown[side] + e.request) % kRequestUsable];
    std::uint8_t a = 2, b = 3;
    bool drawn = true;
    if (s.out_figure[i] == kNoPlayer) {
      a = 7, b = 8;
    } else if (e.interest == kLeaveInterest) {
      a = 5, b = 4, drawn = false;
    } else if (busy_state(squad_of(side, r.out_slot))) {
      a = 6, b = 2, drawn = false;
    } else if (!leads(side)) {
      a = 0, b = 1;
    } else if (e.interest == 3 || e.interest == 4) {
      a = 4, b = 2, drawn = false;
    }
    if (drawn && reversed) std::swap(a, b);
    const std::uint8_t taken = i == 0 ? kNoKind : s.kinds[0];
    if (a != taken) s.kinds[i] = a;
    else if (b != taken) s.kinds[i] = b;
  }
  // The shots follow the first shown substitution.
  const ShownSubstitution& lead = s.shown[0].interest >= 0 ? s.shown[0] : s.shown[1];
  s.shot_code = static_cast<std::uint8_t>(120 + (lead.interest >= 0 ? (lead.side & 1) * 4 + (lead.focus_hint % 4) : 0));
  s.bank_variant = scene_bank_variant(s.kinds[0], s.kinds[1]);
  return 1;
}

void place_scene_figures() {
  SubstitutionSituation& s = g_substitution_situation;
  MatchPlayer& o = g_match_players.slots[kOfficialSlot];
  s.official_x = o.x;
  s.official_z = o.z;
  s.official_vx = o.vx;
  s.official_vz = o.vz;
  s.official_facing = o.facing;
  s.official_move_angle = o.move_angle;
  s.official_sub_state = o.sub_state;
  s.official_state = o.action_state;
  s.official_speed = o.speed;
  auto stand = [](MatchPlayer& p, float x, float z, std::uint16_t facing) {
    p.x = x;
    p.y = 0;
    p.z = z;
    p.vx = p.vy = p.vz = 0;
    p.facing = p.move_angle = facing;
    p.speed = 0;
    p.action_state = kActSceneIdle;
    p.sub_state = kFirstSubState;
  };
  stand(o, kOfficialX, kOfficialZ, kOfficialFacing);
  // The lenders' figures as they stand now, for the end of the scene.
  for (int i = 0; i < 2; ++i) {
    const std::uint8_t id = s.out_figure[i];
    if (id == kNoPlayer || id >= kMatchPlayerSlots) continue;
    const MatchPlayer& p = g_match_players.slots[id];
    s.out_saved_x[i] = p.x;
    s.out_saved_z[i] = p.z;
    s.out_saved_vx[i] = p.vx;
    s.out_saved_vz[i] = p.vz;
    s.out_saved_facing[i] = p.facing;
    s.out_saved_move_angle[i] = p.move_angle;
    s.out_saved_sub_state[i] = p.sub_state;
    s.out_saved_state[i] = p.action_state;
    s.out_saved_speed[i] = p.speed;
  }
  const bool same_side = s.shown[0].interest >= 0 && s.shown[1].interest >= 0 && s.shown[0].side == s.shown[1].side;
  float first_x = 0;
  for (int i = 0; i < 2; ++i) {
    const std::uint8_t id = s.in_figure[i];
    const std::uint8_t kind = s.kinds[i];
    if (id == kNoPlayer || id >= kMatchPlayerSlots || kind >= kKindCount) continue;
    float x = kIncomingX[kind];
    std::uint16_t facing = kIncomingFacing[kind];
    if (s.shown[i].side == 1) {
      x = -x;
      facing = static_cast<std::uint16_t>(-facing);
    }
    // A second incoming player of the same side stands beyond the first.
    if (i == 1 && same_side) x += first_x;
    if (i == 0) first_x = x;
    float px = 0, pz = 0;
    anchored(kOfficialX, kOfficialZ, kOfficialFacing, x, kIncomingZ, px, pz);
    MatchPlayer& in = g_match_players.slots[id];
    stand(in, px, pz, static_cast<std::uint16_t>(kOfficialFacing + facing));
    start_scene_motion(in, kSceneStand);
    s.in_saved_contact[i] = in.collision_class;
    in.collision_class = kNoContactKind;
    // The outgoing figure (the lender's) beside his entry's incoming player.
    const std::uint8_t out_id = s.out_figure[i];
    if (out_id == kNoPlayer || out_id >= kMatchPlayerSlots || out_id == id) continue;
    MatchPlayer& out = g_match_players.slots[out_id];
    float ox = kOutgoingX[kind], oz = kOutgoingZ[kind];
    std::uint16_t ofacing = kOutgoingFacing[kind];
    if (s.shown[i].side == 1) {
      ox = -ox + kSide1OutgoingDx[kind];
      oz += kSide1OutgoingDz[kind];
      ofacing = static_cast<std::uint16_t>(-ofacing);
    }
    float qx = 0, qz = 0;
    anchored(in.x, in.z, in.facing, ox, oz, qx, qz);
    stand(out, qx, qz, static_cast<std::uint16_t>(in.facing + ofacing));
    start_scene_motion(out, kOutgoingStep[kind] == FigureStep::kWalkOff ? kSceneWalk : kSceneStand);
    s.out_saved_contact[i] = out.collision_class;
    out.collision_class = kNoContactKind;
  }
  for (std::uint8_t& n : s.figure_loops) n = 0;
  // The ball goes up out of view (negative is up) until the scene ends.
  if (!s.ball_hidden) {
    s.ball_saved_y = g_ball.m.y;
    s.ball_hidden = 1;
  }
  g_ball.m.y = kBallHiddenHeight;
}

void step_board() {
  SubstitutionSituation& s = g_substitution_situation;
  const std::int32_t f = s.scene_frames;
  switch (s.board_phase) {
    case 1:
      if (f != fps() / 5) return;
      if (s.shown[0].interest < 0) {
        show_board_numbers(s.board_numbers[1][0], s.board_numbers[1][1]);
        s.board_phase = 3;
      } else {
        show_board_numbers(s.board_numbers[0][0], s.board_numbers[0][1]);
        s.board_phase = s.shown[1].interest >= 0 ? 2 : 3;
      }
      return;
    case 2:
      if (f != fps() * 3) return;
      show_board_numbers(s.board_numbers[1][0], s.board_numbers[1][1]);
      s.board_phase = 3;
      return;
    case 3:
      // The board comes down with the scene's closing fade.
      if (f < scene_end_frame() - 9) return;
      show_board_numbers_blank();
      s.board_phase = 4;
      return;
    default: return;
  }
}

int loop_motion_window(MatchPlayer& p, std::uint8_t& loops, int end, int start, int count) {
  MotionPlayer* mp = motion_player_of(p);
  if (!mp) return 0;
  const MotionRecord* r = motion_record(mp->motion_id);
  if (end < 0) end = 2 * record_window_end_half(r);
  if (start < 0) start = 2 * record_window_start_half(r);
  const bool through = (end > 0 && mp->frame >= static_cast<float>(end)) || motion_finished(mp);
  if (!through) return 0;
  loops = static_cast<std::uint8_t>(loops + 1);
  if (loops >= count) {
    loops = 0;
    return 1;
  }
  set_motion_at_frame(mp, mp->motion_id, static_cast<float>(start));
  return 0;
}

void step_scene_figures() {
  SubstitutionSituation& s = g_substitution_situation;
  for (int i = 0; i < 2; ++i) {
    const std::uint8_t kind = s.kinds[i];
    if (kind >= kKindCount) continue;
    const std::uint8_t in_id = s.in_figure[i], out_id = s.out_figure[i];
    if (in_id != kNoPlayer && in_id < kMatchPlayerSlots)
      run_figure_step(kIncomingStep[kind], g_match_players.slots[in_id], s.figure_loops[1 + 2 * i]);
    if (out_id != kNoPlayer && out_id < kMatchPlayerSlots && out_id != in_id)
      run_figure_step(kOutgoingStep[kind], g_match_players.slots[out_id], s.figure_loops[2 + 2 * i]);
  }
}

namespace {
// The scene's shot lists: a camera sequence, then a follow shot.
struct ShotList {
  std::uint8_t sequence;
  std::uint8_t follow;
};
constexpr ShotList kShotLists[35] = {
    {1, 104}, {2, 108}, {1, 104}, {2, 108}, {3, 104}, {4, 104}, {5, 108}, {6, 104}, {1, 108},
    {2, 104}, {3, 108}, {4, 108}, {5, 104}, {6, 108}, {1, 104}, {2, 108}, {3, 104}, {4, 108},
    {5, 104}, {6, 108}, {7, 104}, {8, 108}, {1, 104}, {2, 108}, {3, 104}, {4, 108}, {1, 104},
    {2, 108}, {3, 108}, {1, 104}, {2, 108}, {1, 104}, {2, 108}, {1, 104}, {2, 108}};
constexpr std::uint8_t kFreshShotCode = 120;
// The shot that ends a list: nothing more starts, the follow shot holds.
constexpr std::uint16_t kShotListEnd = 100;
constexpr std::uint16_t kFollowNear = 104, kFollowFar = 108;
constexpr std::uint16_t kLastSequenceShot = 8;
// The follow shots: the fixed spot, its view distance and draw range, zoom.
struct FollowShot {
  std::uint8_t spot;
  float distance;
  std::int32_t range;
  float zoom;
};
constexpr FollowShot kNearFollow{11, 1000.0f, 400, 0.8f}, kFarFollow{10, 1200.0f, 200, 0.5f};
constexpr int kFixedSpotCameraKind = 15;
constexpr std::uint8_t kZoomShotFlags = 1;
// The limit bit the follow shots clear.
constexpr std::uint16_t kFollowClearedLimit = 4;
// Whether the second flag of the side's request record is set; the record
// has no such flag in our data.
constexpr bool kRequestFlagB = false;

enum CameraStep : std::uint8_t { kCameraIdle, kCameraChoose, kCameraStart, kCameraRun };

// Starts shot `code`; the camera sequences of the scene's camera table are
// not in our data, so those shots end at once and the follow shot runs.
void start_scene_shot(std::uint16_t code) {
  const SubstitutionSituation& s = g_substitution_situation;
  if (code != kFollowNear && code != kFollowFar) return;
  const FollowShot& f = code == kFollowNear ? kNearFollow : kFarFollow;
  FixedSpotShot shot;
  const std::uint8_t lead = s.shown[0].interest >= 0 ? 0 : 1;
  shot.subject = s.in_figure[lead] < kMatchPlayerSlots ? s.in_figure[lead] : kOfficialSlot;
  shot.spot = f.spot;
  shot.cleared_limits = kFollowClearedLimit;
  shot.zoom = f.zoom;
  shot.view_distance = f.distance + static_cast<float>(match_random_below(f.range));
  shot.flags = kZoomShotFlags;
  match_output().camera_kind(kFixedSpotCameraKind);
  request_fixed_spot_shot(shot);
}

// 1 when a camera sequence shot is through; a follow shot and the list's
// end hold until the scene ends.
int scene_shot_done(std::uint16_t code) { return code >= 1 && code <= kLastSequenceShot ? 1 : 0; }
}  // namespace

int choose_shot_list(std::uint8_t kind, int side, bool same_side, std::uint8_t& c) {
  const bool fresh = c >= kFreshShotCode;
  const int draw = fresh ? match_random_below(100) : c / 8;
  const int side1 = (side & 1) != 0 ? 1 : 0;
  switch (kind) {
    case 0: return draw % 3 + 2 + 3 * side1;
    case 1: return draw % 3 + 8 + 3 * side1;
    case 2:
    case 3: {
      const int low = kind == 2 ? 14 : 22, high = kind == 2 ? 16 : 24;
      int list = fresh ? (kRequestFlagB ? low + draw % 2 : high + draw % 2) : (c / 8) % 4 + low;
      if (same_side && list == low) {
        list = low + 1;
        if (!fresh) c = static_cast<std::uint8_t>(c % 8 + 8);
      }
      return kind == 2 ? list + 4 * side1 : list;
    }
    case 4: return fresh ? (kRequestFlagB ? 26 : 27 + draw % 2) : (c / 8) % 3 + 26;
    case 5:
    case 7:
    case 8: {
      const int first = kind == 5 ? 29 : kind == 7 ? 31 : 33;
      int list = draw % 2 + first;
      if (same_side && list == first + 1) {
        list = first;
        if (kind == 5 && !fresh) c = static_cast<std::uint8_t>(c % 8);
      }
      return list;
    }
    case 6: return draw % 2;
    default: return 0;
  }
}

void substitution_camera_step() {
  SubstitutionSituation& s = g_substitution_situation;
  switch (s.camera_step) {
    case kCameraChoose: {
      const bool same_side = s.shown[1].interest >= 0 && s.shown[0].interest >= 0 && s.shown[1].side == s.shown[0].side;
      const int list = choose_shot_list(s.kinds[0], s.shown[0].side, same_side, s.shot_code);
      s.shots[0] = kShotLists[list].sequence;
      s.shots[1] = kShotLists[list].follow;
      s.shots[2] = kShotListEnd;
      s.shot_index = 0;
      s.camera_step = kCameraStart;
      [[fallthrough]];
    }
    case kCameraStart:
      start_scene_shot(s.shots[s.shot_index]);
      s.camera_step = kCameraRun;
      [[fallthrough]];
    case kCameraRun:
      if (scene_shot_done(s.shots[s.shot_index]) && s.shot_index < 2) {
        s.shot_index += 1;
        s.camera_step = kCameraStart;
      }
      return;
    default: return;
  }
}

void apply_substitution_entrances() {
  const SubstitutionState& st = g_substitution_state;
  constexpr std::uint16_t kEntranceMotion = 1434;
  for (int side = 0; side < 2; ++side) {
    const int last = std::min<int>(st.subs_done[side], kRequestUsable);
    for (int k = st.subs_shown[side]; k < last; ++k) {
      const SubstitutionRequest& r = g_team_data.sheets[side].requests[k];
      // The player coming on has the figure of the one going off, who has
      // none left and so leaves with the line-up change itself.
      for (int id = 1; id <= 22; ++id) {
        MatchPlayer& p = g_match_players.slots[id];
        if ((p.team & 1) != side || p.squad_slot != r.in_slot) continue;
        bring_on_at_touch_line(p, kEntranceMotion);
        break;
      }
    }
  }
}

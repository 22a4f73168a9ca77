#include "match/scenes/substitution_situation.h"

#include <algorithm>

#include "core/fade.h"
#include "graphics/characters/model_instance.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_scores.h"
#include "match/core/net_cloth.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/scene_hook.h"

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

struct Pick {
  int side = -1;
  int k = -1;
  int interest = -1;
};

void start_substitution_scene() {
  SubstitutionSituation& s = g_substitution_situation;
  request_screen_fade(kFadeKindOut, kStartFadeSpeed);
  call_scene_hook(true);
  request_net_reset();
  set_model_rendering(0);
  s.loader_step = 0;
  s.run_step = 0;
  s.scene_frames = 0;
  advance_game_state(2);
}

// The scene cannot be staged: everything a played scene would have marked
// is marked, and the end step starts at its second sub-step.
void drop_scene() {
  SubstitutionState& st = g_substitution_state;
  SubstitutionSituation& s = g_substitution_situation;
  st.subs_shown[0] = st.subs_done[0];
  st.subs_shown[1] = st.subs_done[1];
  s.loader_step = 1;
  s.run_step = 0;
  set_game_state(2, kStepEnd);
}

void load_substitution_scene() {
  SubstitutionSituation& s = g_substitution_situation;
  if (s.loader_step == 0) {
    if (!prepare_substitutions()) return;
    if (get_game_state(2) != kStepLoad) return;  // nothing to show
    s.loader_step = 1;
  }
  drop_scene();
}

void run_substitution_scene() {
  // Never reached while the scene is not staged; hand over to the end.
  g_substitution_situation.loader_step = 0;
  set_game_state(2, kStepEnd);
}

void end_substitution_scene() {
  SubstitutionSituation& s = g_substitution_situation;
  if (s.loader_step == 0) s.loader_step = 1;  // no models were swapped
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
    }
  }
  return 1;
}

void reset_substitution_scene() {
  SubstitutionSituation& s = g_substitution_situation;
  s.summary_present = 0;
  s.summary = SubstitutionSummary{};
  s.scene_visible = 0;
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

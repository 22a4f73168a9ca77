#include "match/harness/injury_watch.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "match/ai/tactics/match_injuries.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/injury_stoppage_records.h"
#include "match/core/match_frame.h"
#include "match/core/match_state.h"
#include "match/core/play_on_watch.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "shell/console/pad_library.h"

namespace kvtest {

namespace {
// The scenes a skip press cuts short, and the button.
bool scene_situation(std::uint8_t s) {
  return s == kSituationFoul || s == kSituationReturning || s == kSituationInjury || s == kSituationSubstitution ||
         s == kSituationPlayerDownScene || s == kSituationPlayersDown;
}
constexpr std::uint32_t kSkipButton = 0x1000;

using Sheet = std::array<std::uint8_t, kSheetSlots>;

// The sheet as the substitutions applied since `from` should have left it:
// each applied request swaps its two squad values.
Sheet expected_sheet(const Sheet& before, int team, int from = 0) {
  Sheet s = before;
  const int done = std::min<int>(g_substitution_state.subs_done[team], kRequestUsable);
  for (int k = from; k < done; ++k) {
    const SubstitutionRequest& r = g_team_data.sheets[team].requests[k];
    auto in = std::find(s.begin(), s.end(), r.in_slot);
    auto out = std::find(s.begin(), s.end(), r.out_slot);
    if (in != s.end() && out != s.end()) std::iter_swap(in, out);
  }
  return s;
}

// The computer manager may move starters between places (a team-mate moves
// over for a substitute): the same eleven in another order, the bench as it
// was.
bool starters_reordered(const Sheet& expected, const Sheet& now) {
  if (!std::equal(expected.begin() + kLineupSize, expected.end(), now.begin() + kLineupSize)) return false;
  return std::is_permutation(expected.begin(), expected.begin() + kLineupSize, now.begin());
}
}  // namespace

InjuryReport watch_injuries(const ObserverOptions& options) {
  InjuryReport r;
  setup_observed_match(options);
  Sheet before[2] = {g_team_data.sheets[0].line_up, g_team_data.sheets[1].line_up};
  // The sheet as it should stand now, and the substitutions applied to it.
  Sheet expected[2] = {before[0], before[1]};
  int applied[2] = {};
  MatchObserver observer(options);
  InjuryMarker last_injury, last_down;
  std::uint8_t last_situation = 0;
  std::array<std::uint8_t, 23> down_step{};
  std::array<std::uint8_t, 23> last_action{};
  bool watching = false;
  int frames_since_watch = 0;
  bool more = true;
  bool carried_this_stoppage = false;
  while (more) {
    const bool skip = options.skip_scenes != 0 && scene_situation(g_match_frame.stack.level[1]);
    if (skip) g_pad_library.states[0].pressed = kSkipButton;
    more = observer.step();
    if (skip) g_pad_library.states[0].pressed = 0;
    const MatchInjuries& m = g_match_injuries;
    if (m.injury.active && !(m.injury == last_injury)) ++r.injuries;
    else if (m.down.active && !m.injury.active && !(m.down == last_down)) ++r.stay_downs;
    if (last_injury.active && !m.injury.active) {
      const SquadPlayer& p = g_team_data.squads[last_injury.team & 1][last_injury.squad_slot % kSquadSize];
      if (p.injury_class == 0) ++r.taken_back;
    }
    last_injury = m.injury;
    last_down = m.down;
    const std::uint8_t situation = g_match_frame.stack.level[1];
    if (situation != last_situation) {
      carried_this_stoppage = false;
      if (options.skip_scenes && scene_situation(situation)) ++r.skipped_scenes;
      if (situation == kSituationInjury) ++r.stoppages;
      if (situation == kSituationPlayerDownScene || situation == kSituationPlayersDown) ++r.down_scenes;
      if (situation == kSituationReturning) ++r.returned;
      last_situation = situation;
    }
    // Taken off the sheet on the stretcher, once the stoppage has staged it.
    constexpr std::uint8_t kStagedStep = 3;
    if (situation == kSituationInjury && g_match_frame.stack.level[2] >= kStagedStep && !carried_this_stoppage &&
        g_injury_stoppage.stretcher &&
        g_injury_stoppage.taken_off) {
      carried_this_stoppage = true;
      ++r.carried_off;
    }
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      const std::uint8_t step = p.action_state == kActPlayerDown ? static_cast<std::uint8_t>(p.sub_state) : 0;
      if (step != down_step[id]) {
        if (step == sub_code(PlayerDownStep::kTreatment)) ++r.treated;
        if (step == sub_code(PlayerDownStep::kRuledOut)) ++r.ruled_out;
        down_step[id] = step;
      }
    }
    // The stand-off while players lie hurt: it lasts while the watch does,
    // and everybody is back in play the frame after it ends.
    const bool watch_now = g_play_on_watch.watch_active != 0 && g_play_on_watch.watch_kind >= 1 &&
                           g_play_on_watch.watch_kind <= 3;
    if (watch_now && !watching) ++r.stand_off_watches;
    watching = watch_now;
    frames_since_watch = g_play_on_watch.watch_active != 0 ? 0 : frames_since_watch + 1;
    for (int id = 1; id <= 22; ++id) {
      const std::uint8_t s = g_match_players.slots[id].action_state;
      if (s == kActStandOff && last_action[id] != kActStandOff) ++r.stood_off;
      if (s == kActStandOff && frames_since_watch > 1) ++r.left_standing;
      last_action[id] = s;
    }
    // While a substitution scene shows an outgoing player in a team-mate's
    // figure, the two stand swapped on the sheet; the sheet is judged again
    // once the scene has given the lender his place back, and so is its
    // count of players.
    const SubstitutionSituation& scene = g_substitution_situation;
    const bool lent = scene.lender_value[0] != kNoSlot || scene.lender_value[1] != kNoSlot;
    for (int team = 0; team < 2; ++team) {
      expected[team] = expected_sheet(expected[team], team, applied[team]);
      applied[team] = std::min<int>(g_substitution_state.subs_done[team], kRequestUsable);
      if (lent) continue;
      r.fewest_on_sheet[team] = std::min(r.fewest_on_sheet[team], side_players_on_sheet(team));
      const Sheet& now = g_team_data.sheets[team].line_up;
      if (now == expected[team]) continue;
      if (starters_reordered(expected[team], now)) {
        ++r.moved_places;
        expected[team] = now;
      } else {
        r.sheets_true = false;
      }
    }
  }
  for (int team = 0; team < 2; ++team) {
    r.substitutions[team] = g_substitution_state.subs_done[team];
    for (int k = 0; k < std::min<int>(r.substitutions[team], kRequestUsable); ++k) {
      const SquadPlayer& off = g_team_data.squads[team][g_team_data.sheets[team].requests[k].out_slot % kSquadSize];
      if (off.injury_class != 0) ++r.injured_replaced;
    }
    if (expected[team] != g_team_data.sheets[team].line_up) r.sheets_true = false;
    for (int k = 0; k < kLineupSize; ++k) {
      const SquadPlayer& p = g_team_data.squads[team][g_team_data.sheets[team].line_up[static_cast<std::size_t>(k)]];
      if (p.injury_class != 0) ++r.committed;
    }
  }
  r.match = observer.report();
  return r;
}

std::string format_injury_report(const InjuryReport& r) {
  char buf[768];
  std::snprintf(buf, sizeof buf,
                "%-22s %d made, %d stay-downs, %d taken back, %d on the record at full time\n"
                "%-22s %d stoppages (%d player-down scenes), %d treated, %d carried off, %d ruled out, %d back on\n"
                "%-22s %d / %d (injured replaced %d, fewest on the sheet %d / %d, starters moved %d)\n"
                "%-22s %s\n"
                "%-22s %d watches with players down, %d players stood off, %d frames left standing after\n"
                "%-22s %d\n",
                "injuries", r.injuries, r.stay_downs, r.taken_back, r.committed, "treatment", r.stoppages, r.down_scenes, r.treated,
                r.carried_off, r.ruled_out, r.returned, "substitutions", r.substitutions[0],
                r.substitutions[1], r.injured_replaced, r.fewest_on_sheet[0], r.fewest_on_sheet[1], r.moved_places, "team sheets",
                r.sheets_true ? "before + changes" : "DIFFER", "stand-offs", r.stand_off_watches, r.stood_off,
                r.left_standing, "scenes skipped", r.skipped_scenes);
  return buf;
}

}  // namespace kvtest

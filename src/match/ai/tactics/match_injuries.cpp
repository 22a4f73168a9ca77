/*
 * Turns hard contacts into injuries and follows them until the player goes off or plays on.
 * injury_from_contact adds up the knocks and passes the harder cases to roll_contact_injury, which
 * writes kind, grade and level into the squad record and names the player in the shared markers. A
 * snapshot taken just before lets undo_unconfirmed_injury take the result back until
 * confirm_marked_injury clears the markers. Kind, grade and level give a number of days, the days
 * give a class from 0 to 2, and the later decisions rest on these. Further functions let hidden
 * injuries flare up, stop play for a player down and keep enough players on the sheet.
 */
#include "match/ai/tactics/match_injuries.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "match/actions/shared/player_predicates.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/injury_stoppage_records.h"
#include "match/core/match_flow.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_random.h"
#include "match/core/match_rules.h"
#include "match/core/match_scores.h"
#include "match/core/play_modes.h"
#include "match/core/sim_rate.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/team_sheet.h"
#include "match/motion/motion_player.h"

namespace {

constexpr int kKinds = 18;
constexpr int kDrawnKinds = 7;
constexpr int kGrades = 6;
constexpr int kLevels = 6;
constexpr std::uint16_t kMinorDays = 20;
// Rows are grades, columns are levels. Levels 0 to 2 cost no days at any grade, so an injury only
// has a length from level 3 up.
constexpr std::uint16_t kInjuryDaysTable[kGrades][kLevels] = {
    {0, 0, 0, 2, 5, 10}, {0, 0, 0, 2, 5, 10}, {0, 0, 0, 5, 15, 30},
    {0, 0, 0, 7, 20, 60}, {0, 0, 0, 10, 30, 90}, {0, 0, 0, 30, 90, 180},
};
constexpr float kInjuryKindFactor[kKinds] = {0.9f, 0.9f, 1.2f, 0.9f, 1.0f, 1.8f, 1.1f, 1.1f, 1.1f,
                                             1.1f, 1.1f, 1.0f, 0.9f, 1.0f, 0.9f, 1.0f, 0.9f, 0.9f};

// The weighted grade lists of the kinds 0..6 (grade, weight), -1 ends one.
struct GradeWeight {
  std::int8_t grade;
  std::uint8_t weight;
};
constexpr GradeWeight kListA[] = {{0, 15}, {2, 6}, {4, 3}, {5, 1}, {-1, 0}};
constexpr GradeWeight kListB[] = {{0, 15}, {1, 15}, {2, 6}, {5, 1}, {-1, 0}};
constexpr GradeWeight kListC[] = {{0, 15}, {1, 15}, {2, 6}, {3, 5}, {-1, 0}};
constexpr GradeWeight kListD[] = {{0, 15}, {1, 15}, {2, 6}, {3, 5}, {5, 1}, {-1, 0}};
constexpr const GradeWeight* kGradeLists[kDrawnKinds] = {kListA, kListB, kListA, kListB, kListC, kListA, kListD};

// The motion that counts as going down for the injury roll.
constexpr std::uint16_t kGoingDownMotion = 682;
// The draws and scale of the contact roll.
constexpr float kRollScale = 0.0016930022f;
constexpr std::int32_t kDiscardedDraw = 10000;
constexpr std::int32_t kStayDownChance = 30;
constexpr std::int32_t kStayDownChanceLeading = 15;
constexpr std::int32_t kStayDownChanceHolding = 10;
constexpr std::uint32_t kHoldsLeadBit = 1u << 30;
constexpr int kFatigueCap = 99;
constexpr int kRoleKeeper = 0;
constexpr int kWordKnockField = 7, kKnockFieldBit = 19;
constexpr int kWordTraits = 9;
// Seconds of match time after which a played-on injury flares up.
constexpr std::int32_t kFlareUpSeconds = 135;

// Out-of-range values go to the nearest end, so a damaged or unset record still reads inside the
// tables.
int clamp_index(std::int32_t v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : static_cast<int>(v)); }

SquadPlayer& squad_of(int team, std::uint8_t slot) { return g_team_data.squads[team & 1][slot % kSquadSize]; }
SquadPlayer& squad_of(const MatchPlayer& p) { return squad_of(p.team, p.squad_slot); }

std::int32_t match_time() { return period_end_frame(g_match_frame.period, g_match_clock.frames_left); }

// The class cache the rest of the match reads follows the record.
void sync_injury_class(SquadPlayer& p) { p.injury_class = static_cast<std::uint8_t>(injury_class(p, false)); }

// The squad records keep no fatigue level: the roll reads none.
int fatigue_level(const SquadPlayer&) { return 0; }

InjuryMarker marker_of(const MatchPlayer& p) {
  return {1, p.id, static_cast<std::uint8_t>(p.team & 1), p.squad_slot};
}
// The squad slot is compared too, so a marker stops matching once another squad player stands
// behind the same id.
bool names(const InjuryMarker& m, const MatchPlayer& p) {
  return m.active && m.player_id == p.id && m.team == (p.team & 1) && m.squad_slot == p.squad_slot;
}
bool still_down(const MatchPlayer& p) {
  return p.action_state == kActContactFall || p.action_state == kActPlayerDown || p.action_state == kActInjured;
}

// Has to run before anything is written to the squad record. There is one snapshot for the whole
// match, so a second injury must not start while the first can still be undone.
void save_injury_snapshot(const MatchPlayer& player) {
  MatchInjuries& m = g_match_injuries;
  m.down_kept = m.down;
  m.injury_kept = m.injury;
  const SquadPlayer& p = squad_of(player);
  m.snapshot = {p.injury_kind, p.injury_grade, p.injury_level, p.injury_recovery, p.injury_class,
                p.injury_minute, p.injury_frame, p.injury_clear_byte, p.down_time};
}

// The down time is not put back here, since a player can be down without an injury; the undo
// handles it with the down marker. The abilities are not recomputed either, which is left to the
// caller.
void restore_injury_snapshot(const MatchPlayer& player) {
  const InjurySnapshot& s = g_match_injuries.snapshot;
  SquadPlayer& p = squad_of(player);
  p.injury_kind = s.kind;
  p.injury_grade = s.grade;
  p.injury_level = s.level;
  p.injury_recovery = s.recovery;
  p.injury_class = s.injury_class;
  p.injury_minute = s.minute;
  p.injury_frame = s.time;
  p.injury_clear_byte = s.clear_byte;
}

bool side_leads(int team) { return team_score(team, 1) > team_score(team ^ 1, 1); }

// A total at the top stays there: 65500 + 100 gives 65535 and does not wrap to a small number that
// would make the player look fresh.
std::uint16_t add_saturated(std::uint16_t a, std::uint32_t b) {
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(0xffffu, a + b));
}
}  // namespace

std::uint16_t injury_days(const SquadPlayer& p, bool use_recovery) {
  int level = p.injury_level;
  // Recovery hides part of the level without changing it: level 5 with recovery 3 counts as level
  // 2, which is 0 days.
  if (use_recovery) level = std::max(0, level - static_cast<int>(p.injury_recovery));
  const std::uint16_t base = kInjuryDaysTable[clamp_index(p.injury_grade, kGrades)][clamp_index(level, kLevels)];
  const double factor = static_cast<double>(kInjuryKindFactor[clamp_index(p.injury_kind, kKinds)]);
  // The cast drops the fraction, and some factors lie just under their written value as floats:
  // 180 days at 1.8 come out as 323, and 10 days at 0.9 as 8.
  return static_cast<std::uint16_t>(static_cast<double>(base) * factor);
}

int injury_class(const SquadPlayer& p, bool use_recovery) {
  const std::uint16_t days = injury_days(p, use_recovery);
  // The limit is inclusive and applies after the kind factor: a base of 20 days is class 1 for
  // kind 4 (20 days) but class 2 for kind 6 (22 days).
  return days == 0 ? 0 : (days <= kMinorDays ? 1 : 2);
}

void draw_injury_grade(SquadPlayer& p) {
  // Only kinds 0 to 6 have a grade list; for the others the grade stays as it was.
  if (p.injury_kind < 0 || p.injury_kind >= kDrawnKinds) return;
  const GradeWeight* list = kGradeLists[p.injury_kind];
  std::int32_t sum = 0;
  for (const GradeWeight* e = list; e->grade >= 0; ++e) sum += e->weight;
  const std::int32_t r = match_random_below(sum);
  std::int32_t run = 0;
  for (const GradeWeight* e = list; e->grade >= 0; ++e) {
    run += e->weight;
    // The first running total above r wins, so a weight is its number of chances. In the first
    // list, with sum 25, r from 0 to 14 gives grade 0, 15 to 20 grade 2, 21 to 23 grade 4, and 24
    // grade 5.
    if (run > r) {
      p.injury_grade = e->grade;
      return;
    }
  }
}

void redraw_injury_kind(int mode, SquadPlayer& p, std::int32_t drawn_kind) {
  if (injury_class(p, false) == 2) return;
  // An injury that already has a level keeps its kind, except that mode 2 may redraw at level 5.
  // The caller must refresh the cached class afterwards, as nothing here does.
  if (p.injury_level != 0 && !(mode == 2 && p.injury_level == 5)) return;
  const std::int32_t kind = p.injury_kind, grade = p.injury_grade;
  const std::uint16_t days = injury_days(p, false);
  for (int i = 0; i < 100; ++i) {
    p.injury_kind = clamp_index(drawn_kind, kDrawnKinds);
    draw_injury_grade(p);
    // A new kind is taken only if it lasts at least as long as the old one. At level 0 the old
    // length is 0 days, so the first draw passes; from level 5 it may take several, and after 100
    // failures the old kind and grade remain.
    if (injury_days(p, false) >= days) return;
    p.injury_kind = kind;
    p.injury_grade = grade;
  }
}

std::uint16_t lower_to_minor_injury(SquadPlayer& p) {
  // A grade draw may keep the injury long; after a bounded number of them
  // the level is lowered instead, which always ends (level 2 lasts 0 days).
  int draws = 0;
  while (injury_days(p, false) > kMinorDays) {
    // Levels 4 and 5 skip the draws and go straight to lowering. Kind 0, grade 4, level 5 goes
    // from 80 days to 26 at level 4 and 8 at level 3, where the loop ends.
    if (p.injury_level < 4 && p.injury_kind >= 0 && p.injury_kind < kDrawnKinds && draws < 100) {
      draw_injury_grade(p);
      ++draws;
    } else if (p.injury_level > 0) {
      --p.injury_level;
    } else {
      break;
    }
  }
  sync_injury_class(p);
  return injury_days(p, false);
}

void reapply_injury_abilities(const MatchPlayer& player) { reapply_injury_abilities_at(player.team, player.squad_slot); }

void reapply_injury_abilities_at(int team, int slot) {
  SquadPlayer& p = squad_of(team, static_cast<std::uint8_t>(slot));
  // Starting from the base values each time keeps the adjustments from piling up when this runs
  // again for the same player.
  std::copy(std::begin(p.base_ability), std::end(p.base_ability), std::begin(p.ability));
  const bool handicap = (team & 1) == 1 && g_match_settings.home_advantage != 0;
  // Level 2 is passed separately because its class is 0, the same as for a healthy player.
  adjust_packed_abilities(p.ability, p.form, injury_class(p, false), p.injury_level == 2, handicap,
                          match_rule_option_on() != 0);
}

int side_players_on_sheet(int team) {
  int n = 0;
  for (int k = 0; k < kLineupSize; ++k)
    if (squad_of(team, g_team_data.sheets[team & 1].line_up[static_cast<std::size_t>(k)]).on_sheet) ++n;
  return n;
}

int roll_contact_injury(MatchPlayer* player, std::int32_t drawn_kind) {
  MatchInjuries& m = g_match_injuries;
  // While a player is still marked as down no new roll is made, which also protects the single
  // snapshot.
  if (m.down.active) return 0;
  m.down = InjuryMarker{};
  m.injury = InjuryMarker{};
  if (!player) return 0;
  const MotionPlayer* mp = motion_player_of(*player);
  const bool going_down = player->action_state == kActContactFall || player->action_state == kActPlayerDown ||
                          (mp && mp->motion_id == kGoingDownMotion);
  if (g_match_settings.play_mode == kPlayModeDrills || side_players_on_sheet(player->team) <= kFewestPlayersOnSheet ||
      g_match_settings.injuries == 0 || !going_down)
    return 0;
  save_injury_snapshot(*player);
  SquadPlayer& p = squad_of(*player);
  const int c = p.injury_class;
  const int q = std::min(fatigue_level(p), kFatigueCap);
  const std::uint32_t field = (p.ability[kWordKnockField] >> kKnockFieldBit) & 3u;
  // The field's value 3 adds nothing.
  const int h = c + (field == 0 ? 2 : (field == 1 ? 1 : 0));
  const float base = h == 0 ? 0.0f : (h == 1 ? 60.0f : 120.0f);
  const std::int32_t sum = c * 300 + p.knock_total / 3 + q + match_random_below(6);
  const float v = (static_cast<float>(sum) + base) * 100.0f * kRollScale;
  // The result is unused, but the call still takes a number from the match's random draws, so
  // removing it would change the rolls that follow.
  match_random_below(kDiscardedDraw);
  const std::int32_t w = match_random_below(static_cast<std::int32_t>(v));
  int level = 0;
  if (w > 5) {
    // The chance and the severity both grow with v. A sum of 0 with base 120 gives v = 20.3: w is
    // below 20 and must exceed 5, then x runs from 0 to 2.02, so level 4 is the worst possible.
    // Level 2 is never rolled.
    const float x = static_cast<float>(match_random_below(static_cast<std::int32_t>(v * 10.0f))) * 0.01f;
    level = x < 0.5f ? 0 : (x < 1.0f ? 1 : (x < 2.0f ? 3 : (x < 3.0f ? 4 : 5)));
  }
  bool injured = false;
  if (level != 0 && (p.injury_level < level || level == 5) && c < 2) {
    // The redraw must come before the new level is stored: it refuses a record whose level is
    // already above 0, unless that level is 5.
    redraw_injury_kind(2, p, drawn_kind);
    p.injury_level = static_cast<std::uint8_t>(level);
    sync_injury_class(p);
    const int now_class = p.injury_class;
    if (c == 0 && now_class > 0 && (player->role != kRoleKeeper || now_class != 2)) {
      // One chance in the number of days that he can play on, so long injuries are rarely hidden.
      // A class above 0 means at least one day, so the range is never empty.
      if (match_random_below(injury_days(p, false)) == 0) {
        p.injury_recovery = static_cast<std::uint8_t>(match_random_below(p.injury_level));
        // Recovery is kept only if it lowers the class; otherwise it is dropped, because a nonzero
        // value marks an injury that is being played on.
        if (injury_class(p, true) == now_class) p.injury_recovery = 0;
      }
    }
    // A goalkeeper with a class 2 injury never plays on, even if an older injury had left him some
    // recovery.
    if (player->role == kRoleKeeper && now_class == 2) p.injury_recovery = 0;
    p.injury_minute = static_cast<std::uint8_t>(std::clamp<std::int32_t>(match_minute(), 0, 255));
    p.injury_frame = match_time();
    p.injury_clear_byte = 0;
    reapply_injury_abilities(*player);
    // Uses the class after recovery: a hidden injury of class 0 leaves both markers empty and the
    // player carries on.
    if (injury_class(p, true) > 0) m.down = m.injury = marker_of(*player);
    injured = true;
  } else if (p.injury_class == 0) {
    std::int32_t chance = kStayDownChance;
    // The chance is one in this number, so a smaller value means staying down more often: 1 in 30
    // normally, 1 in 15 when his side leads, 1 in 10 when he also has the trait bit.
    if (side_leads(player->team & 1))
      chance = (p.ability[kWordTraits] & kHoldsLeadBit) ? kStayDownChanceHolding : kStayDownChanceLeading;
    if (match_random_below(chance) == 0) m.down = marker_of(*player);
  }
  if (m.down.active) p.down_time = match_time();
  return injured || m.down.active ? 1 : 0;
}

int injury_from_contact(MatchPlayer* first, MatchPlayer* second, std::uint16_t first_impact,
                        std::uint16_t second_impact) {
  if (!first || !second || first_impact == 0 || second_impact == 0) return 0;
  ContactInjuryRoll& r = g_match_injuries.roll;
  r.flag = 1;
  r.first_id = first->id;
  r.second_id = second->id;
  // Both kinds are drawn although only the second player is rolled for, and swapping the two draws
  // would change which kind he gets.
  r.drawn_kind[0] = match_random_below(kDrawnKinds);
  r.drawn_kind[1] = match_random_below(kDrawnKinds);
  r.impact[0] = static_cast<std::uint16_t>(first_impact / 5);
  r.impact[1] = second_impact;
  SquadPlayer& a = squad_of(*first);
  SquadPlayer& b = squad_of(*second);
  // The totals grow on light contacts too, so small knocks raise the odds of a later roll. Impacts
  // of 500 and 300 add 100 to the first player and 300 to the second.
  a.knock_total = add_saturated(a.knock_total, r.impact[0]);
  b.knock_total = add_saturated(b.knock_total, r.impact[1]);
  if (second_impact <= kInjuryImpactFloor) return 0;
  return roll_contact_injury(second, r.drawn_kind[1]);
}

bool injury_marked(const MatchPlayer& player) {
  const MatchInjuries& m = g_match_injuries;
  return names(m.down, player) || names(m.injury, player);
}

// Only the markers are cleared. The injury stays in the squad record, and the undo no longer finds
// anyone to restore.
void confirm_marked_injury() {
  MatchInjuries& m = g_match_injuries;
  m.down.active = 0;
  m.injury.active = 0;
}

void undo_unconfirmed_injury(const MatchPlayer& player) {
  MatchInjuries& m = g_match_injuries;
  // Nothing is undone while he is on the ground; only a player who is up again with his marker
  // still set gets his old record back.
  if (still_down(player)) return;
  if (names(m.down, player)) {
    squad_of(player).down_time = m.snapshot.down_time;
    m.down = m.down_kept;
    m.down.active = 0;
  }
  if (names(m.injury, player)) {
    restore_injury_snapshot(player);
    // Must follow the restore, as the abilities are worked out from the injury values just put
    // back.
    reapply_injury_abilities(player);
    m.injury.active = 0;
  }
}

void undo_unconfirmed_injuries() {
  const MatchInjuries& m = g_match_injuries;
  if (!m.down.active && !m.injury.active) return;
  for (int id = 1; id <= 22; ++id) undo_unconfirmed_injury(g_match_players.slots[id]);
}

// A long injury would take him off the sheet, so a side already at the minimum may only send off a
// player with a short one.
bool may_go_off(const MatchPlayer& player) {
  return side_players_on_sheet(player.team) > kFewestPlayersOnSheet ||
         injury_days(squad_of(player), false) <= kMinorDays;
}

void start_going_off(MatchPlayer& player) {
  save_injury_snapshot(player);
  MatchInjuries& m = g_match_injuries;
  m.down = m.injury = marker_of(player);
  player.action_state = kActInjured;
  player.sub_state = kSubEntry;
}

void check_injury_flare_ups() {
  const MatchInjuries& m = g_match_injuries;
  // Scaled by the frame rate because the injury time is kept in frames: at 30 frames a second the
  // wait is 4050 frames.
  const std::int32_t due_after = static_cast<std::int32_t>(g_sim_rate.sim_fps) * kFlareUpSeconds;
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& player = g_match_players.slots[id];
    // m refers to the live markers, so the first player sent off blocks the rest of the loop and
    // at most one injury flares up per call.
    if (player.action_state == kActInjured || m.down.active || m.injury.active) continue;
    const SquadPlayer& p = squad_of(player);
    // Recovery above 0 identifies an injury that was played on; a fully counted one has 0 and is
    // skipped.
    if (p.injury_recovery == 0 || match_time() - p.injury_frame <= due_after) continue;
    if (!may_go_off(player) || player_is_engaged(&player)) continue;
    start_going_off(player);
  }
}

namespace {
// The referee waits this long for a player down, a keeper this long.
constexpr std::int32_t kDownSecondsBeforeStop = 15;
constexpr std::int32_t kKeeperDownSecondsBeforeStop = 1;
// Play is not stopped while the ball is near either goal: beyond this x and
// within this z of the long axis.
constexpr float kNearGoalX = 7961.0f;
constexpr float kNearGoalZ = 6440.0f;
constexpr std::uint8_t kFirstKeeperId = 1, kSecondKeeperId = 12;
}  // namespace

std::int32_t player_down_time(const MatchPlayer& player) {
  // The value -1 stands for not lying injured yet, so such a player cannot be mistaken for one who
  // has been down for 0 frames.
  if (player.action_state != kActPlayerDown || player.sub_state != sub_code(PlayerDownStep::kLyingInjured)) return -1;
  return match_time() - squad_of(player).down_time;
}

int injured_players_check() {
  const std::uint32_t mask = players_down_mask();
  if (mask == 0) return 0;
  // A foul held under advantage is called back by its own watch when a
  // player stays down.
  if (foul_under_watch()) return 0;
  const std::int32_t fps = g_sim_rate.sim_fps;
  std::uint8_t longest = kNoPlayer;
  std::int32_t longest_time = -1;
  bool keeper_down_long = false;
  for (int id = 1; id <= 22; ++id) {
    if (((mask >> (id - 1)) & 1u) == 0) continue;
    const MatchPlayer& p = g_match_players.slots[id];
    const std::int32_t t = player_down_time(p);
    // Starting at -1 with a strict comparison skips players without a down time and keeps the
    // lower id on a tie. If nobody has a time, longest stays kNoPlayer and play goes on.
    if (t > longest_time) {
      longest_time = t;
      longest = static_cast<std::uint8_t>(id);
    }
    if ((id == kFirstKeeperId || id == kSecondKeeperId) && t >= kKeeperDownSecondsBeforeStop * fps)
      keeper_down_long = true;
  }
  if (longest == kNoPlayer) return 0;
  if (longest_time < kDownSecondsBeforeStop * fps && !keeper_down_long) return 0;
  // This only postpones the stoppage: the down time keeps growing, so a later call stops play once
  // the ball has left the area.
  if (std::abs(g_ball.m.x) >= kNearGoalX && std::abs(g_ball.m.z) <= kNearGoalZ) return 0;
  const MatchPlayer& down = g_match_players.slots[longest];
  MatchFlowValues& f = g_match_flow;
  f.restart_x = g_ball.m.x;
  f.restart_y = 0.0f;
  f.restart_z = g_ball.m.z;
  f.restart_kind = kRestartKindPlayerDown;
  f.restart_taker = kNoPlayer;
  f.restart_second = kNoPlayer;
  MatchStateRecord& r = g_match_players.state;
  r.injured_player = down.id;
  r.injured_team = down.team;
  r.injured_slot = down.squad_slot;
  r.injury_pending = 1;
  // Not a restart's set-up: the stoppage ends in the dropped ball.
  g_injury_stoppage.restart_setup = 0;
  // The player-down scene ends in the injury stoppage; without it the
  // injury stoppage takes over at once.
  const bool scene = phase_handler_stand_in(kSituationPlayerDownScene) == nullptr;
  set_game_state(1, scene ? kSituationPlayerDownScene : kSituationInjury);
  return 1;
}

// The tests run in order of priority, so a blocked player gives 1 even if treatment is pending.
// Code 3 needs recovery that really hides a class; level 5 lowered to 4 with both above 20 days
// gives 0. A nonzero flag ignores the spared mark.
int injury_status(const SquadPlayer& p, int flag) {
  if (p.blocked) return 1;
  if (p.treatment_pending) return 2;
  if (p.injury_recovery == 0 || injury_class(p, false) == injury_class(p, true) || (p.injury_spared && flag == 0))
    return 0;
  return 3;
}

void spare_excess_injuries(int skip, int count_substitutes) {
  if (skip) return;
  for (int team = 0; team < 2; ++team) {
    std::uint8_t a[kLineupSize], b[kLineupSize];
    int na = 0, nb = 0;
    for (int k = 0; k < kLineupSize; ++k) {
      const std::uint8_t slot = g_team_data.sheets[team].line_up[static_cast<std::size_t>(k)];
      const SquadPlayer& p = squad_of(team, slot);
      if (injury_days(p, false) <= kMinorDays) continue;
      if (!p.on_sheet && !p.blocked) continue;
      if (!p.blocked && !p.treatment_pending && !p.injury_recovery) continue;
      // List a holds players hiding a long injury, b those with a blocked or pending one. A slot
      // enters one list at most, so neither can overflow.
      if (injury_status(p, 0) == 3) a[na++] = slot;
      else b[nb++] = slot;
    }
    // Counts how many long injuries the side cannot afford. If the minimum were 7, then 3
    // injuries, 1 substitute and 8 on the sheet give 3 - 1 - 8 + 7 = 1: losing three and gaining
    // one would leave six, so one must be spared.
    int n = na + nb - (count_substitutes ? substitutes_available(team) : 0) - side_players_on_sheet(team) +
            kFewestPlayersOnSheet;
    while (n > 0 && (na > 0 || nb > 0)) {
      std::uint8_t* list = na > 0 ? a : b;
      int& count = na > 0 ? na : nb;
      const int i = clamp_index(match_random_below(count), count);
      SquadPlayer& p = squad_of(team, list[i]);
      // Played-on injuries go first and only get the spared mark, leaving the injury itself
      // unchanged. Only when they run out are the others shortened to a minor one.
      if (list == a) p.injury_spared = 1;
      else lower_to_minor_injury(p);
      // Filling the gap with the last entry keeps the list compact, so the same player cannot be
      // picked twice.
      list[i] = list[count - 1];
      --count;
      --n;
    }
  }
}

int injury_outcome(const SquadPlayer& p, int team) {
  // With the sheet at its minimum no random draw is made: classes 0 and 1 then give 0 and class 2
  // gives 2. Otherwise the result is 1 in half the cases for class 0, in four of five for class 1,
  // and in half for class 2, where the rest give 2.
  const bool many = side_players_on_sheet(team) > kFewestPlayersOnSheet;
  switch (injury_class(p, true)) {
    case 0: return many && match_random_below(2) != 0 ? 1 : 0;
    case 1: return many && match_random_below(5) != 0 ? 1 : 0;
    default: return !many || match_random_below(2) != 0 ? 2 : 1;
  }
}

int request_substitution_if_long_injury(MatchPlayer& player) { return carry_off_if_serious_at(player.team, player.squad_slot); }

int carry_off_if_serious_at(int team, int slot) {
  SquadPlayer& p = squad_of(team, static_cast<std::uint8_t>(slot));
  // The class is taken after recovery, so a player hiding a long injury stays on. Once he is off
  // the sheet a repeated call does nothing and returns 0.
  if (injury_class(p, true) != 2 || !p.on_sheet) return 0;
  p.on_sheet = 0;
  check_team_sheet_for_side(team & 1);
  return 1;
}

void reset_injury_flags(int team, int slot, int kind) {
  if (kind < 1 || kind > 3) return;
  SquadPlayer& p = squad_of(team, static_cast<std::uint8_t>(slot));
  p.blocked = 0;
  p.treatment_pending = 0;
  p.injury_flag = 0;
  // Dropping the recovery brings out the full injury, so the last call here may now find class 2
  // and take him off the sheet. A spared player keeps his recovery and with it the lower class.
  if (!p.injury_spared) p.injury_recovery = 0;
  reapply_injury_abilities_at(team, slot);
  carry_off_if_serious_at(team, slot);
}

// The computer team manager of a side that no controller drives.
//
// It works on a copy of the side's line-up (TeamManagerState.working), never
// on the team sheet itself: a turn, at most once a match minute (every three
// seconds in added time), plans substitutions on that copy and queues each
// as a request on the team sheet; at the next stoppage the plan is committed
// (the working line-up written back to the sheet, the set-piece takers
// chosen again) and the requests are carried out by the substitution code.
//
// Every substitution goes through try_substitution, which weighs bringing
// the best substitute straight into the place against a chain: the starter
// who suits the place best moves into it, and the substitute takes his
// place. Injured players come first (injury_substitution_need 2, then 1);
// then, by the manager's mood (the goals the side needs and the minutes
// left), players in poor form are replaced, a player is pushed forward to
// chase the game or the side drops deeper to hold a lead (position changes
// reach the formation at the commit); last, tired players in the second
// half.
//
// The plan keeps its own record of the pairs it queued; when the sheet's
// requests no longer hold them (edited in the pause menus), the plan is
// dropped and the working copy reloaded from the sheet.
#pragma once

#include <cstdint>

#include "match/ai/tactics/role_rating.h"
#include "match/core/team_manager_records.h"

// Both states cleared at a period start and their working copies loaded.
void reset_managers();
// A manager turn for both sides while the ball is in play; true when either
// made a plan (the caller then tidies the request queue).
bool run_team_managers();
// At a stoppage: each side reacts to a place left empty, then commits.
void managers_at_stoppage();
// At the start of the second half: each side plans afresh and commits.
void managers_at_side_change();

int manager_turn(int side, const ManagerPlan& plan);
int manager_active(int side);
int decide_changes(int side, const ManagerPlan& plan);
int react_to_vacancy(int side, const ManagerPlan& plan);
void commit_plan(int side);
void cancel_plan(int side);
void drop_plan(int side);
void load_working_copy(int side);
int queue_substitution(std::uint8_t incoming, int side, std::uint8_t outgoing);
int player_free_for_change(int side, std::uint8_t slot);
int limit_rule_allows(int side, std::uint8_t incoming, std::uint8_t outgoing);
// 0 none, else the class of his injury with what has healed taken off.
int injury_substitution_need(std::uint8_t slot, int side);
void update_fatigue_average(int side);
int plan_fully_requested(int side);
int sheet_matches_reference(int side);

// Substitution decisions.
int replace_injured_players(int side, const ManagerPlan& plan);
// A place left by a starter off the sheet (sent off, or hurt with no
// substitute free) taken by a team-mate: a centre back's by the midfielder
// (else forward) best there, a wide back's likewise while two backs or fewer
// stand, a forward's by the best midfielder when no forward is left, the
// keeper's by a substitute keeper for the weakest forward (else midfielder)
// while one is free, else by the team-mate who keeps goal best. 1 when a
// place was filled.
int fill_vacancies(int side, const ManagerPlan& plan);
// By the manager's mood: 1 replaces players in poor form, 2 answers where
// the opponents defend least, 3 pushes a player forward and then replaces
// players in poor form, 4 drops a player back and then answers the
// opponents; then tired players. 1 when something was planned.
int mood_changes(const ManagerPlan& plan, int side);
// 0 content, 1 own form, 2 the opponents' play, 3 chase the game, 4 hold
// the lead; from the goals the side needs, the minutes left and the plan.
int manager_mood(int side, const ManagerPlan& plan);
// The goals the side needs under the match rules; kNoGoalTarget when no
// target applies.
inline constexpr std::int32_t kNoGoalTarget = 32767;
std::int32_t goals_needed(int side);
int own_performance_substitutions(const ManagerPlan& plan, int side);
int opponent_based_substitutions(const ManagerPlan& plan, int side);

// A side's match events by kind of play and by cell of the pitch (rows
// along, columns across).
inline constexpr int kEventGridRows = 8;
inline constexpr int kEventGridColumns = 6;
inline constexpr int kSideEventsRead = 20;
struct SideEventGrid {
  std::uint8_t attack_count = 0;
  std::uint8_t defence_count = 0;
  std::uint8_t attack_cells[kEventGridRows][kEventGridColumns] = {};
  std::uint8_t defence_cells[kEventGridRows][kEventGridColumns] = {};
};
void collect_side_events(SideEventGrid& grid, int side);
// The working starter's form (0 when he is off the sheet, substituted, not
// of the class or going off).
std::int32_t poor_form_score(int pos, int side, const ManagerPlan& plan, int cls);
// The working position of the class whose player rates lowest there; -1
// when none.
int weakest_in_class(const ManagerPlan& plan, int side, int cls, std::int32_t* out_rating);

// Position changes on the working line-up.
int attack_change(const ManagerPlan& plan, int side);
int defence_change(const ManagerPlan& plan, int side);
// Moves position 1..10 into the class (3, 5, 7, 9 or 12), spreading the
// class's places across the pitch; 1 when moved.
int change_player_class(const ManagerPlan& plan, int side, int pos, int cls);
// Working positions in the line minus those of the formation the side
// started the match with (0 for the keeper's line).
int line_count_delta(int side, int line);
void set_working_position(int side, int pos, std::uint8_t role, std::uint8_t width);
int stamina_substitutions(int side, const ManagerPlan& plan);
// Substitutions to keep in reserve, or -1 when the draw or the count says
// no; minutes (a row of seven per change level) may be null.
int change_reserve(const ManagerPlan& plan, int side, const std::uint8_t (*minutes)[7], const std::uint8_t* chances);
int try_substitution(const ManagerPlan& plan, int side, int pos, const RoleMasks& masks);
// Ratings by squad slot of every free squad player for the role.
void rate_candidates(int side, const ManagerPlan& plan, std::int32_t scores[kManagerLineupSlots], const RoleMasks& masks,
                     std::uint8_t role);
void starter_stamina_need(int side, const ManagerPlan& plan, std::int32_t values[kManagerPositions]);
void working_lineup_masks(int side, const ManagerPlan& plan, RoleMasks out[kManagerPositions]);

// How well a squad player suits a formation role, outside the running match:
// the position-suitability flags of his ability words and the fit level taken
// from them, the two per-side records the line-up tests read (the sheet
// state and the manager plan), and the one-number rating the line-up builder
// and the settings screens use.
//
// The rating sums up to 25 role conditions (small formulas over the packed
// ability words) in three aspects, general, attack and defence; a mask set
// per position class says which conditions count in which aspect, the
// manager plan shifts the attack and defence weights, low stamina scales the
// aspects down, and the position-fit level multiplies the whole.
//
// Abilities are the ten packed u32 words of a squad player; W n[a-b] is the
// unsigned field of bits a..b of word n.
#pragma once

#include <cstdint>

inline constexpr int kPositionClasses = 13;
inline constexpr int kRoleConditions = 25;
inline constexpr int kAbilityWords = 10;

// The three condition masks of a role (general, attack, defence), bit n for
// condition n.
struct RoleMasks {
  std::uint32_t aspect[3] = {};
};

// Two records by side. check bits 0..2 of check_byte; bits 6..7 of record
// 0's check byte are the shared mode. Lifetime: per match; reset_side_sheets.
struct SideSheetState {
  std::uint8_t check_byte = 3;
  std::uint8_t value_a = 1, value_b = 1, value_c = 1, value_d = 0;
  std::uint8_t player_a = 255, player_b = 255;
};
struct SideSheets {
  SideSheetState side[2];
};
extern SideSheets g_side_sheets;
void reset_side_sheets();
int sheet_check_ok(int side);
int sheet_value_a(int side);
int sheet_value_b(int side);
int sheet_value_c(int side);
int sheet_value_d(int side);
int sheet_player_a(int side);
int sheet_player_b(int side);

// Sixteen levels 0..4 per side: attack bias first, defence bias second.
// Lifetime: per match; set at the match set-up (reset_manager_plans: all 2).
struct ManagerPlan {
  std::uint8_t level[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  std::uint8_t attack_bias() const { return level[0]; }
  std::uint8_t defence_bias() const { return level[1]; }
  // How readily the team manager makes changes, and how much he minds
  // tired players (the seventh and fifteenth levels).
  std::uint8_t change_level() const { return level[6]; }
  std::uint8_t fatigue_care() const { return level[14]; }
};
struct ManagerPlans {
  ManagerPlan side[2];
};
extern ManagerPlans g_manager_plans;
void reset_manager_plans();
// The side's plan; side outside 0..1 gives the plan of all twos.
const ManagerPlan& manager_plan(int side);
void set_manager_plan(int side, const ManagerPlan& source);
// The first fifteen levels 2; nothing for a null record.
void fill_with_twos(ManagerPlan* plan);

// The position-suitability flag of a player (his ability words) for a
// position class 0..12; false for class 1, other classes and absent words.
bool can_play_position(const std::uint32_t* abilities, int cls);
// Sets the flag can_play_position reads for the class (nothing for class 1,
// which no flag stands for, other classes and absent words).
void set_can_play_position(std::uint32_t* abilities, int cls);
// 9 when he can play the class, else the level of the first alternative he
// can play, 0 when none; classes above 12 give 9.
int position_fit_level(const std::uint32_t* abilities, int cls);
// position_fit_level for the role's class; for the side-specific roles (8,
// 15, 22, 29 on the left, 9, 16, 23, 30 on the right) halved when the
// player's side bits (word 3 bits 30-31 with word 0 bit 0) do not suit
// that side. 0..9.
int role_fit_level(const std::uint32_t* abilities, std::uint8_t role);
// position_fit_level, lifted to 4 for a player of the class's group and to
// 9 + relation for a natural player of a related class.
int position_fit(const std::uint32_t* abilities, int cls);
// 1 when the player plays side 1 (left) or 2 (right).
int plays_side(const std::uint32_t* abilities, int side);
int side_factor(const std::uint32_t* abilities, std::uint8_t role, int condition);
int count_conditions(std::uint32_t mask);
// The masks of the role's position class.
RoleMasks role_class_masks(std::uint8_t role);

std::int32_t rate_player_for_role(const ManagerPlan& plan, const std::uint32_t* abilities, std::uint8_t role,
                                  const RoleMasks& masks, int stamina);
std::int32_t rate_player_in_role(const ManagerPlan& plan, const std::uint32_t* abilities, std::uint8_t role,
                                 int stamina);
std::int32_t rate_player_in_role_full(const ManagerPlan& plan, const std::uint32_t* abilities, std::uint8_t role);
// The rating for the representative role of a class (the right-sided role
// for the wide classes when he does not play the left).
std::int32_t rate_player_for_class(int cls, const std::uint32_t* abilities, const ManagerPlan& plan, int stamina);
std::int32_t rate_player_for_class_full(const ManagerPlan& plan, const std::uint32_t* abilities, int cls);
// The allowed class (13 flags) with the best full rating, the first on a
// tie; -1 in best_score and class 0 when none is allowed.
int best_class_for_player(const std::uint32_t* abilities, const ManagerPlan& plan, const std::uint8_t* allowed,
                          std::int32_t* best_score);
// The mask sets of a line-up's eleven places (depth: positions 1..10).
void build_lineup_masks(RoleMasks out[11], const std::uint8_t eligible[11], const std::uint8_t roles[11],
                        const std::uint8_t depth[10]);

// Controlled-player switching. Up to eight controllers take part in a
// match, each through one ControllerSlot row naming the team it plays for
// and the figure it drives. This module decides which figure each row
// drives: it moves the cursor to the best-placed team-mate when the player
// presses the switch button or the game asks (after a pass, a lost ball, a
// restart), follows the ball in the assisted modes, hands set-piece takers
// to the right row, marks every figure's control kind and keeps each side's
// ActivePlayerPair in step.
//
// Row modes: 0 a fixed player, 1 switching only on request, 2 and above
// assisted switching (a controller-8 row gets 9). Requests: 1 nearest to
// the aim point, 2 full re-ranking, 255 suppressed this turn.
#pragma once

#include <cstdint>

struct MatchPlayer;

constexpr std::uint32_t kSwitchButton = 0x400;
constexpr std::uint32_t kHoldBit = 0x10000;

enum ControlKind : std::uint8_t { kControlPad = 0, kControlComputerTeam = 1, kControlComputerMate = 2 };

// The block after the eight rows. Lifetime: per match; reset by
// reset_controller_switch_state; begin_restart clears the delays.
struct ControllerSwitchState {
  std::uint8_t next_row[2] = {255, 255};
  std::uint8_t taker_row = 255;
  std::uint8_t position_delay[2][11] = {};
  std::uint8_t switch_count[2] = {};
  std::uint8_t target_row[2][11] = {{255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
                                    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}};
  std::uint32_t frame = 0;
  bool operator==(const ControllerSwitchState&) const = default;
};
extern ControllerSwitchState& g_switch_state;  // in g_match_state
void reset_controller_switch_state();

// Queries.
bool is_active_or_controlled(const MatchPlayer* player);
bool is_pad_controlled(const MatchPlayer* player);
// The figure is on screen: its character model was not culled by the view
// (a figure without a model counts as on screen).
bool figure_on_screen(const MatchPlayer* player);
bool is_pad_controlled_live(const MatchPlayer* player);
std::uint8_t find_controller_of_player(const MatchPlayer* player);
std::uint8_t find_row_or_next(const MatchPlayer* player);
bool player_row_differs(const MatchPlayer* player, std::uint8_t row);
int player_control_level(const MatchPlayer* player);
bool row_mode_is_1(const MatchPlayer* player);
bool controller_row_flag_clear(const MatchPlayer* player);
bool control_switch_allowed(const MatchPlayer* player);
int count_team_rows(int team, int with_assist);
int restart_role_of_player(const MatchPlayer* player);
bool player_can_act(const MatchPlayer* player);
bool player_engaged_for_switch(const MatchPlayer* player);

// Operations.
void update_controlled_players(MatchPlayer* player, int kind);
void auto_switch_players();
void rebind_controllers();
void refresh_control_kinds();
void link_controller_rows();
void find_team_next_rows();
void refresh_controller_rows();
void assign_player_to_row(MatchPlayer* player);
void claim_row_for_player(MatchPlayer* player);
void make_row_next_for_team(MatchPlayer* player);
void next_row_from_foul_victim(MatchPlayer* player);
void remember_taker_row();
void restore_rows_after_set_piece();
void save_controller_rows();
void set_switch_delay(MatchPlayer* player, int kind);
// Frames before the player may be taken as his side's new active player.
std::uint8_t switch_delay_of(const MatchPlayer* player);

// The substitution stoppage (situation 17): the summary that decides whether
// the substitutions just asked for are worth a scene, the application of the
// requests, the choice of the (at most two) substitutions shown, and how play
// resumes afterwards; and the scene's staging: the scene kind of each shown
// substitution, the official and the incoming players placed on the
// touchline, the number board and the scene's clock.
#pragma once

#include <cstdint>

#include "match/core/substitution_scene_records.h"

struct MatchPlayer;
#include "match/scenes/phase_handlers.h"

// build_substitution_summary (phase_handlers.h) fills the summary.
// The handler of situation 17, by the step at level 2: 0 start, 1 load,
// 2 run, 3 end.
void situation_17_update();
// Applies the pending requests and chooses the substitutions shown; 1 when
// done (always, the model loads it would wait for are not made).
int prepare_substitutions();
// Drops the summary and the scene state.
void reset_substitution_scene();
// Where play resumes after the stoppage: the situation and its step, by the
// restart kind and, for other kinds, by the situation saved with the summary.
struct ResumePoint {
  std::uint8_t situation;
  std::uint8_t step;
};
ResumePoint substitution_resume_point(std::uint8_t restart_kind, std::uint8_t saved_situation);
// Play resumes where the substitution stoppage saved it (its situation and
// step by the restart kind).
void resume_substitution_state();
// Interest (0..6) of request k of a side and its focus hint.
int substitution_interest(int side, int k, std::uint8_t* focus_hint);
// Puts situation 17's handler into its slot of the situation handler table.
void install_substitution_handler();

// --- staging ---
// The motion bank variant (0..16, 160 none) that holds both scene kinds
// (255: no kind).
std::uint8_t scene_bank_variant(std::uint8_t kind0, std::uint8_t kind1);
// The motion a figure plays in a scene kind: figure bit 0 the incoming
// player, 1 the outgoing one; kinds 10 and 11 are the assistants'.
std::uint16_t scene_motion_id(int figure_bit, int variant, int kind);
// The scene file of a scene kind (0..8); 0 for none.
int scene_file_of_kind(std::uint8_t kind);
// Where a digit sits in the board's digit sheet.
struct BoardCell {
  std::uint8_t column;
  std::uint8_t row;
  bool operator==(const BoardCell&) const = default;
};
BoardCell board_digit_cell(int digit);
// The units and tens cells of a board number (below 10: a blank tens cell;
// 100 or more: both blank).
void board_number_cells(int number, BoardCell& units, BoardCell& tens);
// Chooses the scene kinds, the bank variant and the shot code; 1.
int choose_scene_kinds();
// Puts the official and the incoming players where the scene starts them.
void place_scene_figures();
// The board's step, once a scene frame.
void step_board();
// The per-frame step of the scene's figures: the incoming players run on,
// the outgoing players walk off, held motions loop.
void step_scene_figures();
// Plays the figure's motion between start and end frames (-1: the motion's
// own loop window) count times; 1 once the count is reached.
int loop_motion_window(MatchPlayer& p, std::uint8_t& loops, int end, int start, int count);
// The camera's shot list (0..34) for the first shown substitution's kind and
// side, whether a second one of the same side is shown, and the shot code (a
// code of 120 or more is fresh and draws; a kept code may be rewritten).
int choose_shot_list(std::uint8_t kind, int side, bool same_side, std::uint8_t& shot_code);
// The scene camera's step, once a scene frame.
void substitution_camera_step();
// The scene length in seconds.
inline constexpr int kSubstitutionSceneSeconds = 15;

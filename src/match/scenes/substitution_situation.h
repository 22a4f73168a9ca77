// The substitution stoppage (situation 17): the summary that decides whether
// the substitutions just asked for are worth a scene, the application of the
// requests, the choice of the (at most two) substitutions shown, and how play
// resumes afterwards. The scene's staging (figure placements, motions, the
// number board and the camera) is not built: where it would be loaded the
// scene is dropped and play resumes at once, with the substitutions applied.
#pragma once

#include <cstdint>

#include "match/core/substitution_scene_records.h"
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

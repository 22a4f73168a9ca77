// The figures' character models as the match keeps them: the injury marks
// stamped on a squad player and shown on his model, and the rebuild of all
// player models after line-up changes.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Stamps a treated injury's mark of kind 1..3 with the current match-timeline
// frame; only for a player who came into the match injured, and only once
// per kind.
void stamp_injury_mark(MatchPlayer* player, int kind);
// The figure's mark bits (kinds 1 and 2) and third-mark flag from his stamps
// below the limit (unsigned), cleared first and set only while he is injured.
void apply_squad_model_flags(MatchPlayer* player, std::uint32_t limit);
void apply_all_model_marks();
// Every stamp of the 64 squad members -1 and the 22 figures' marks cleared
// (match start).
void reset_injury_marks();

// Model drawing off, then the body shapes, body and head models, face
// textures and the players' kit textures of all figures are bound again and
// their marks copied to the models; a rebuild is pending.
void rebuild_player_models();
// While a rebuild is pending: 1 while loads are busy; else the instances are
// built and refreshed, each player's kit texture grade set from his
// contact-frame count, the rebuild done (0). 0 at once when none is pending.
int finish_player_model_rebuild();
// A wait on the rebuild, polled once a frame: true once it is done, or when
// it has been waited on for two seconds (a load queue that never settles);
// the players then keep the models they have and the rebuild stays pending.
bool player_model_rebuild_settled();
inline constexpr int kModelRebuildWaitSeconds = 2;

// Frees the preview models of the players waiting to come on (the
// substitution board then shows none).
void release_preview_models();

/*
 * Applying a body shape ignores the id and changes no model here; it only passes its own name to
 * note_neighbour_call.
 */
#include "graphics/characters/body_shape.h"

#include "match/core/neighbour_calls.h"

void apply_player_body_shape(std::uint8_t) { note_neighbour_call("apply_player_body_shape"); }

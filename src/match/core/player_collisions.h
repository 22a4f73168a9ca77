// Body collisions between the figures after they have moved. Least
// behaviour so far: figures pass through each other.
#pragma once

void resolve_player_collisions();

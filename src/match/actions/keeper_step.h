// The goalkeeper's control step: the computer's decisions for a keeper, run
// by the per-player update for every keeper whatever drives him. Least
// behaviour so far: no decision is taken.
#pragma once

struct MatchPlayer;

void player_cpu_step(MatchPlayer* player);

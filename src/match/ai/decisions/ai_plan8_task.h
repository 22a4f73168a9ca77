// The task of the side's switch-of-play plan: the long-ball task looking
// for a switch of play.
#pragma once

struct MatchPlayer;

void ai_plan8_task(MatchPlayer* player);

// The computer ball player's runs with the ball at his feet.
//
// choose_dribble_kind classifies the situation into one of six run kinds
// (0 none): 1 a straight run (or toward goal, or cutting in), 2 a run
// outside the opposing active player, 3 a run past him along the line, 4 a
// turn back, 5 a run along the facing into space, 6 toward goal.
// plan_dribble_run turns the kind into a wanted direction with or without
// dash and keeps the run going over the next frames through the side's
// run byte (high nibble the kind, low nibble the frames; the computer input
// counts it up). True when it set the wanted direction.
#pragma once

struct MatchPlayer;

int choose_dribble_kind(MatchPlayer* player);
bool plan_dribble_run(MatchPlayer* player);

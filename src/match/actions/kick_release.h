// The release of the kick states: at the kick motion's contact frame the
// kicker's wish (kick kind, aim, target point, receiver) becomes a ball
// flight, spread by his abilities and circumstances.
#pragma once

struct MatchPlayer;

void kick_release(MatchPlayer* kicker);

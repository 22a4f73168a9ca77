// Action states 16 and 20: playing out a contact reaction. State 16 is the
// short reaction (bumped, barged, shoved, hit by the ball, sidestepping):
// the reaction motion plays, the player may break off to chase the ball once
// the motion allows it, then returns to play. State 20 is the heavier one
// (stagger, trip, knock-back, tackle) that usually ends on the ground. Both
// cost stamina and knock the ball off a player who has it.
#pragma once

struct MatchPlayer;

void contact_reaction_update(MatchPlayer* player);  // state 16
void contact_fall_update(MatchPlayer* player);      // state 20
void contact_fall_body(MatchPlayer* player);
void end_contact_reaction(MatchPlayer* player);
int break_off_to_chase(MatchPlayer* player, int from_frame);
void end_fall(MatchPlayer* player);

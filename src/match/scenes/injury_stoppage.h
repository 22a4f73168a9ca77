// The stoppages for an injured player.
//
// Situation 16 stops play for the injured player, takes him off the sheet
// for treatment when his injury needs it and sends him to the side of the
// pitch (state 70, treatment); situation 15 brings a treated player back on
// at the touch line. Each ends by resuming the restart step that stopped for
// it (saved in InjuryStoppage by the restart checks); a stoppage entered
// from a foul goes on to the free kick or the referee's restart.
//
// The scenes before it, around a player who stays down, are in
// player_down_scenes.h.
//
// Situation 16 shows the injured player alone for five seconds (a skip ends
// it) with his caption; when his injury needs the stretcher, the four
// bearers (scene-script figures 0..3) stand around him on their motions,
// carrying him off when he is taken off for treatment. Situation 15 shows
// the returning player at the touch line for four seconds. Every load and
// fade of both is bounded: what the data has not got is done without. The
// stretcher, a scene prop, is put on the injured player as the bearers are
// staged and then goes with the first bearer where his motion takes him.
#pragma once

#include <cstdint>

struct CharacterModel;
struct MatchPlayer;
struct ScenePropSlot;
struct SceneScriptFigure;

// The stretcher's prop slot (empty while no stretcher scene is staged).
const ScenePropSlot& stretcher_prop();
// Where a bearer stands on the pitch: his entry's place moved by the root
// of his posed model (the bearers' motions carry their path in it); his
// entry's place while he has no built model.
void bearer_place(const SceneScriptFigure* e, float& x, float& z);
// Moves (x, z) by the root of a built model as it is posed, turned to
// `facing`: where a figure whose motion carries his path stands.
void posed_root_place(const CharacterModel* m, std::uint16_t facing, float& x, float& z);

void situation_16_update();
void situation_15_update();
// Treatment beside the pitch: the player taken off in this stoppage goes to
// state 70 (treatment) with seconds by the match length and his injury
// class; without one, every blocked player is placed beside the pitch.
void send_injured_off_for_treatment();
// A player coming on (back from treatment or as a substitute): shown beside
// the pitch at his side's end of the near touch line with the given motion,
// walking to his restart place.
void bring_on_at_touch_line(MatchPlayer& p, std::uint16_t motion);
// A foul called on the contact that left a player down (marked by the
// contact's injury roll and waiting for the stoppage) stops play for him
// too: his injury becomes the pending one the foul stoppage and the injury
// stoppage act on, with the level the stoppage gives it (0 none, 1
// treatment, 2 carried off), drawn here once. Nothing when an injury is
// already pending or nobody is marked; 1 when it took him over.
int take_over_marked_injury();
// Draws the stoppage level of the pending injury of the player (0 none, 1
// treatment, 2 carried off) into the stoppage scene, marked as drawn: each
// injury's level is drawn once, by the stoppage that first takes it over.
void draw_injury_level(const MatchPlayer& p);
// Treatment seconds by the match-length setting and the injury class (0-2).
std::uint8_t treatment_seconds(std::uint8_t match_length_setting, int injury_class);
// The injury scene's game-start byte (5 turns the foul scene's injured
// victim and steps the card-showing referee further back).
void set_injury_scene_byte(std::uint8_t value);
std::uint8_t injury_scene_byte();
// Clears the stoppage state.
void reset_injury_stoppage();
// Puts the handlers (and the player-down scenes) into their slots of the situation handler table.
void install_injury_stoppage_handlers();

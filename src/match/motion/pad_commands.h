// The command words of a controller-driven player for this frame.
#pragma once

struct MatchPlayer;

// Reads the player's controller into his command bits and newly pressed
// bits. While his command-hold timer runs he keeps his held command bits.
void load_pad_commands(MatchPlayer* player);

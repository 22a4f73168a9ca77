// Match-side sound: the sound-layer hook and the sound frame callback the
// match frame runs after its logic steps, and the choice and loading of the
// sound-bank set.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"

constexpr FileId kBootSoundBankFile = 74499;

void sound_layer_hook();
void sound_frame_callback();
// A referee cue (5 the whistle for a penalty, 6 the end of a shoot-out).
void referee_cue(int cue);

// Bank sets: 100 the start-up set (the only one that loads anything).
int sound_bank_load_step();
void load_boot_sound_bank();
void boot_sound_bank_loaded(LoadCompletionRecord* record);
void free_boot_sound_bank();
void select_menu_sound_bank();
int current_bank_set();
// Raises a match sound cue.
void match_sound_cue(int cue);

// Stops the attract stream the title plays behind it.
void stop_attract_stream();

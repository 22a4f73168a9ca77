#include "sound/match_sound.h"

#include "match/core/neighbour_calls.h"
#include "core/memory_area.h"
#include "sound/sound.h"
#include "sound/sound_banks.h"

namespace {

// Lifetime: the whole run.
struct BankSetState {
  int set = 0;
  std::uint32_t boot_block = 0;  // arena address of the loaded start-up block
};
BankSetState g_bank_set;

}  // namespace

void sound_frame_callback() { note_neighbour_call("sound_frame_callback"); }
void sound_layer_hook() { note_neighbour_call("sound_layer_hook"); }
void referee_cue(int) { note_neighbour_call("referee_cue"); }

int sound_bank_load_step() { return run_sound_bank_load() != 0 ? 1 : 0; }

void load_boot_sound_bank() {
  LoadOptions options;
  options.flags = kLoadRaw;
  if (!request_file_load(kBootSoundBankFile, boot_sound_bank_loaded, nullptr, 0, &options))
    start_sound_bank_load(100);  // the queue is full: the banks load without the block
  g_bank_set.set = 100;
}

void boot_sound_bank_loaded(LoadCompletionRecord* record) {
  g_bank_set.boot_block = record->words[kCompletionDataWord];
  set_bank_set_item(100, 0, g_bank_set.boot_block ? arena_ptr(g_bank_set.boot_block, 1) : nullptr);
  start_sound_bank_load(100);
}

void free_boot_sound_bank() {
  if (g_bank_set.boot_block) heap_free(arena_ptr(g_bank_set.boot_block, 1));
  g_bank_set.boot_block = 0;
}

void select_menu_sound_bank() {
  start_sound_bank_load(101);
  g_bank_set.set = 101;
}

int current_bank_set() { return g_bank_set.set; }
void match_sound_cue(int) { note_neighbour_call("match_sound_cue"); }

// Nothing starts the attract stream yet, so there is nothing to stop.
void stop_attract_stream() {}

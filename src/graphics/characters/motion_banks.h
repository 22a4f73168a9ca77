// Motion banks: the archive files holding the motion records of all
// figures, each loaded whole into a memory area of its own, fixed up and
// registered by motion id.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"
#include "core/memory_area.h"

inline constexpr int kMotionBankSlots = 9;
inline constexpr int kMotionBankStaging = 6;

struct MotionBankSlot {
  std::uint32_t group = 0;
  FileId file = 0;
  void* data = nullptr;
  std::uint32_t first_motion = 0;
  std::uint32_t spare[2] = {};
  // Registered: the record table (arena addresses, one per motion) and the
  // travel-step offsets (relative to that table), with the bank's motion
  // count and block size.
  ArenaAddr records = 0;
  ArenaAddr per_frame = 0;
  std::uint32_t count = 0;
  std::uint32_t size = 0;
};

// Lifetime: the table is set up at start and changes with the match;
// reset_motion_banks (tests) restores the start table without freeing.
struct MotionBankState {
  MotionBankSlot slots[kMotionBankSlots];
  // The motion key of the bank in the extra motion bank slot (160 none).
  std::uint8_t extra_key = 160;
  void (*loaded_hook)(int group) = nullptr;
  int refused = 0;
  // One bit per slot whose last load ended without data (the file could
  // not be queued, did not arrive or was refused); cleared when the slot's
  // next load starts.
  std::uint16_t given_up = 0;
};
extern MotionBankState g_motion_banks;
void reset_motion_banks();
// One slot back to its start row, without freeing (tests).
void reset_motion_bank_slot(int slot);

// The memory area a slot's bank is read into (0: the load queue's default).
int motion_bank_area(int slot);
void set_motion_bank_file(int slot, FileId file);
FileId motion_bank_file(int slot);
int motion_bank_loaded(int slot);
// True when the slot's last load has ended without its data: nothing more
// will arrive, and a caller waiting for it goes on without the bank.
bool motion_bank_given_up(int slot);
void free_motion_bank(int slot);
// Returns 1 when a load was queued; 0 when the slot is kept, unknown, or its
// file is larger than the slot's memory area (reported).
int load_motion_bank(int slot);
void commit_staged_motion_bank();
void set_motion_bank_loaded_hook(void (*hook)(int group));
// The completion on a bank block already in the slot's hands (fuzz, tests):
// strips the header, fixes up, checks and registers; false for a bad block.
bool motion_bank_register(int slot, void* block, std::uint32_t size);
// Fills the motion table from the slot's registered bank: record, length
// (clip duration in 60 Hz frames, to the nearest frame) and travel steps of
// each motion. A record outside the bank, with a broken clip, a follow-up id
// past the table or travel steps that do not cover it is reported and
// replaced by the standing motion; a null record takes the standing motion
// silently; ids past the table are dropped and reported.
void register_motion_bank(int slot);

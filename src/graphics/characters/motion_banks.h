// Motion banks: the archive files holding the motion records of all
// figures, each loaded whole into a memory area of its own, fixed up and
// registered by motion id.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"
#include "shell/memory_area.h"

inline constexpr int kMotionBankSlots = 9;
inline constexpr int kMotionBankStaging = 6;

struct MotionBankSlot {
  std::uint32_t group = 0;
  FileId file = 0;
  void* data = nullptr;
  std::uint32_t first_motion = 0;
  std::uint32_t spare[2] = {};
  // Registered: the record table (arena addresses, one per motion) and the
  // per-2-frame data table, with the bank's motion count and block size.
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
};
extern MotionBankState g_motion_banks;
void reset_motion_banks();

// The memory area a slot's bank is read into (0: the load queue's default).
int motion_bank_area(int slot);
void set_motion_bank_file(int slot, FileId file);
FileId motion_bank_file(int slot);
int motion_bank_loaded(int slot);
void free_motion_bank(int slot);
// Returns 1 when a load was queued; 0 when the slot is kept, unknown, or its
// file is larger than the slot's memory area (reported).
int load_motion_bank(int slot);
void commit_staged_motion_bank();
void set_motion_bank_loaded_hook(void (*hook)(int group));
// The completion on a bank block already in the slot's hands (fuzz, tests):
// strips the header, fixes up, checks and registers; false for a bad block.
bool motion_bank_register(int slot, void* block, std::uint32_t size);
// The record of a motion id from the registered banks (arena address), 0
// when none holds it.
ArenaAddr motion_bank_record(std::uint32_t motion_id);

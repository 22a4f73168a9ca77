// The fields of a SoundId (the 32-bit value every sound request carries):
//
//   31-29 route    0 at once, 1 at once with a result, 2-4 queue A, B, C
//   28-25 kind     1 command, 2-9 driver sounds, 10-13 streams
//   24-21 packet count (0 in an id)
//   20-18 sound table, 17-15 sound group, 14-10 slot, 9-0 number
#pragma once

#include <cstdint>

using SoundId = std::uint32_t;

constexpr int sound_route(SoundId id) { return static_cast<int>(id >> 29); }
constexpr int sound_kind(SoundId id) { return static_cast<int>((id >> 25) & 15); }
constexpr int sound_table(SoundId id) { return static_cast<int>((id >> 18) & 7); }
constexpr int sound_group(SoundId id) { return static_cast<int>((id >> 15) & 7); }
constexpr int sound_slot(SoundId id) { return static_cast<int>((id >> 10) & 31); }
constexpr int sound_number(SoundId id) { return static_cast<int>(id & 0x3ff); }
constexpr SoundId sound_without_slot(SoundId id) { return id & ~(31u << 10); }
constexpr SoundId make_sound_id(int kind, int table, int group, int slot, int number) {
  return 0x80000000u + (static_cast<SoundId>(kind) << 25) + (static_cast<SoundId>(table) << 18) +
         (static_cast<SoundId>(group) << 15) + (static_cast<SoundId>(slot) << 10) + static_cast<SoundId>(number);
}
// Held kinds are remembered so that a global stop can end them.
constexpr bool sound_kind_held(int kind) { return kind == 3 || kind == 5 || kind == 7 || kind == 9; }
constexpr bool sound_kind_driver(int kind) { return kind >= 2 && kind <= 9; }
constexpr bool sound_kind_stream(int kind) { return kind >= 10 && kind <= 13; }

constexpr int kStreamChannelCount = 4;
constexpr int kSoundGroups = 8;
constexpr int kSoundTables = 8;

// The memory slots kept between runs: both sides' ten team records go to
// "setups.dat" in the user's folder, beside "system.dat".
//
// The file is a 12-byte header (the tag "KVTS", a u16 version, a u16 sum of
// the body's bytes, the u32 body size) and the body: the 20 records, side 0's
// ten then side 1's, each read field by field (the u16 team id, the four
// bytes of the short name, the line-up order, the player ids, the team
// bytes, the takers and the three formation blocks). A file of another
// size, tag, version or sum is ignored and the slots stay empty. A record
// whose line-up order is not a whole order of the 32 squad slots, whose
// takers are not squad slots or whose formation values are out of range is
// read as an empty slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::size_t kMemorySlotFileHeader = 12;
inline constexpr std::uint16_t kMemorySlotFileVersion = 1;

std::string memory_slot_file_path();
// The file's bytes for the live slots.
std::vector<std::uint8_t> encode_memory_slots();
// Reads a file's bytes into the live slots: false, with the slots
// untouched, for a file that is not a memory slot file.
bool read_memory_slots(const std::uint8_t* data, std::size_t size);
// Reads "setups.dat" into the slots; false when there was no usable file.
// Either way the slots as they then stand count as saved.
bool load_memory_slots();
// Writes the slots when they differ from what was last read or written
// (nothing before the first load); false when the write failed (it is tried
// again next time).
bool save_memory_slots();
// Test support: forgets the last written bytes.
void reset_memory_slot_file();

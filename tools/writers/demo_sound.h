// The generated sound data: the eleven sound-bank files (effect blocks,
// instrument-bank headers and wave files, with every wave synthesised: menu
// clicks and chimes, a pea whistle, kicks, a post, crowd beds, swells,
// claps and boos from shaped noise), the note-trigger file, the start-up
// bank block and the streams (short music loops composed from simple
// instruments, crowd and stadium recordings from shaped noise).
#pragma once

#include <cstdint>
#include <vector>

#include "writers/demo_manifest.h"

namespace writers {

// Bank entry 0-10 in the game's load order (00_SYSTEM.tx .. bank01.bx).
std::vector<std::uint8_t> demo_sound_bank_file(int entry, std::uint32_t seed);
std::vector<std::uint8_t> demo_note_trigger_file(const DemoContext& context);
std::vector<std::uint8_t> demo_boot_sound_bank(const DemoContext& context);
// A stream of the common sound archive by file index (or the default stream
// for any other value).
std::vector<std::uint8_t> demo_stream_file(int file, std::uint32_t seed);
std::vector<std::uint8_t> demo_default_stream(const DemoContext& context);

template <int Entry>
std::vector<std::uint8_t> demo_sound_bank(const DemoContext& context) {
  return demo_sound_bank_file(Entry, context.seed);
}
template <int File>
std::vector<std::uint8_t> demo_stream(const DemoContext& context) {
  return demo_stream_file(File, context.seed);
}

}  // namespace writers

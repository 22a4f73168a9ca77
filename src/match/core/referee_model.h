// The referee's model (the figure in slot 0): its appearance from the
// official's placement block, its face, head and body data, and the two
// kit textures of the referee kit. Scene and menu starts set it up, load it,
// wait for the load queue and finish it; leaving the match releases it.
#pragma once

#include <cstdint>

struct ImageBuffer;
struct MatchPlayer;

constexpr std::int32_t kRefereeModelKind = 2;
constexpr std::uint32_t kRefereeKitTexture = 36120;
constexpr std::uint32_t kRefereeKitImageTexture = 36121;
// Kit entries index and index + 8 of the referee kit file table.
constexpr std::uint32_t kRefereeKits = 8;

// Lifetime: from load_referee_model to release_referee_model (the images
// this code registered); reset_referee_model (tests) releases them.
struct RefereeModelData {
  ImageBuffer* kit = nullptr;        // registered as kRefereeKitTexture
  ImageBuffer* kit_image = nullptr;  // registered as kRefereeKitImageTexture
  // The match's referee flag: a referee takes part (his model is built).
  std::uint8_t in_use = 0;
};
extern RefereeModelData g_referee_model;
void reset_referee_model();

void setup_referee_model(MatchPlayer* referee);
void load_referee_model(MatchPlayer* referee);
// Builds and refreshes the model instance; the image of texture 36121.
ImageBuffer* finish_referee_model(MatchPlayer* referee);
// Only when the model instance is built (state 2).
void release_referee_model(MatchPlayer* referee);
// True while a referee takes part in the match: without one he stays
// inactive and hidden.
bool referee_in_use();
// Shows or hides the referee's character model (its visible flag).
void show_referee_model(bool shown);
// The referee out of view: his motion player inactive, his model hidden
// (his figure is reset to its entry state).
void hide_referee();
// The completion of a kit file for texture number (36120 or 36121): data
// of size bytes from the load queue, registered or freed here.
void referee_kit_loaded(std::uint32_t number, void* data, std::uint32_t size);

// Crowd reactions: handlers of the crowd director that answer single moments
// of a match (a roar at the kick-off, applause for a pass that splits the
// defence, a groan at a miss, boos at a foul, a song at the final whistle).
// Each watches for its kind of moment, plays one crowd sound while the moment
// lasts or for a fixed hold, and watches again. A reaction whose sound is
// already held by another does nothing on that tick (the shared test).
#pragma once

#include <cstdint>

#include "sound/sound_commands.h"

constexpr std::int32_t kReactionNone = 255;
constexpr int kReactionTags = 27;

// The record of one reaction (the data of its handler node).
struct ReactionRecord {
  std::int32_t index = kReactionNone;
  std::int32_t hold = 0;
  std::int32_t held = -1;   // crowd sound index held since the last detection
  std::int32_t extra = -1;  // the extra sound played with it
  std::uint8_t player = 0;  // the player whose ball win is rated (tag 14)
  std::int32_t ticks = 0;   // ticks since the detection (tags 0, 5, 28, 41)
  std::uint16_t tag = 0;
};

// Lifetime: cleared by each reaction's first step at every director start.
struct CrowdReactionsState {
  ReactionRecord records[kReactionTags];
};
extern CrowdReactionsState g_crowd_reactions;

// Registers the reactions in their order (tags 0, 5, 6, 14, 15, 16..25, 4,
// 26..31, 34..37, 41).
void register_crowd_reactions();
// The node is a reaction that holds crowd sound `index` now.
bool reaction_holds_sound(const SoundEventNode* node, int index);
// The record of a reaction by tag (tests).
ReactionRecord* reaction_record(int tag);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_crowd_reactions_state();

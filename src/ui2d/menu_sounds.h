// The fixed sounds of the menus.
#pragma once

#include "sound/sound_ids.h"

constexpr SoundId kSoundMenuCursor = 0x8400F802;   // cursor moved
constexpr SoundId kSoundMenuValue = 0x8400F803;    // value changed, page turned
constexpr SoundId kSoundMenuDecide = 0x84028400;   // confirmed
constexpr SoundId kSoundMenuBack = 0x84008401;     // backed out
constexpr SoundId kSoundMenuRefused = 0x8C008005;  // refused
constexpr SoundId kMenuMusic = 0x9A080400;
constexpr SoundId kMenuMusicGallery = 0x9A088407;
// The stream channel the menu musics share.
constexpr SoundId kMenuMusicChannel = 0x9A08852C;

// Sound banks: seven effect blocks ("tx": what each sound number plays, one
// note or a sequence), two instrument-bank headers ("hx": programs, key and
// velocity splits, sample sets, samples with envelopes) and two wave files
// ("bx": our wave table and the 16-bit mono samples). Loaded one after
// another at start-up; install checks every field against the loaded size,
// builds the tone tables and downloads waves and instruments to the sampler.
// A bank that fails a check is refused and plays nothing. Also the SoundId
// table with each named sound's volume, play time and release time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filesys/load_queue.h"
#include "sound/sound_ids.h"

constexpr int kSoundBankEntries = 11;
constexpr int kEffectBlocks = 8;
constexpr int kInstrumentBanks = 2;
constexpr int kToneSlots = 512;
constexpr int kTonesPerSlot = 32;
constexpr std::uint32_t kBankHeaderBytes = 128;
constexpr int kSoundIdRows = 279;

struct SoundBankEntry {
  std::uint32_t data = 0;  // arena address of the loaded file
  const char* name = "";
  FileId file = 0;
  std::int32_t word = 0;
  std::int32_t loaded = 0;
  std::uint32_t size = 0;
  std::uint32_t nominal = 0;
};

struct BankSplit {
  int sample_set = 0;
  int low_key = 0;
  int high_key = 0;
  int bend_down = 0;
  int bend_up = 0;
  int volume = 0;
  int pan = 0;
  int transpose = 0;
  int detune = 0;
};

struct BankProgram {
  std::vector<BankSplit> splits;
  int volume = 0;
  int pan = 0;
  int transpose = 0;
  int detune = 0;
};

struct BankSampleSet {
  int low_velocity = 0;
  int high_velocity = 0;
  std::vector<int> samples;
};

struct BankSample {
  int wave = 0;
  int low_velocity = 0;
  int high_velocity = 0;
  int base_note = 0;
  int detune = 0;
  int pan = 0;
  int volume = 0;
  std::uint16_t envelope1 = 0;
  std::uint16_t envelope2 = 0;
  std::uint8_t attributes = 0;
};

struct BankWave {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::uint32_t rate = 0;
  std::uint32_t loop = 0;
  std::int32_t loop_start = -1;
  std::int32_t loop_length = -1;
};

// One tone: what plays one sample of one split of one program.
struct Tone {
  int program = 0;
  int split = 0;
  int sample_set = 0;
  int sample = 0;
  int set_position = 0;
  int wave = -1;
  std::int32_t attack = 0;  // DLS time cents
  std::int32_t decay = 0;
  std::int32_t sustain = 0;  // 0.1 % units x 65536
  std::int32_t release = 0;
  int unity_note = 60;
  int fine_tune = 0;
  int pan = 64;
  int volume = 127;
  int bend_down = 0;
  int bend_up = 0;
  int reverb = 0;
  std::uint32_t patch = 0;
};

struct InstrumentBank {
  bool installed = false;
  std::vector<BankProgram> programs;
  std::vector<BankSampleSet> sets;
  std::vector<BankSample> samples;
  std::vector<int> wave_rates;
  std::vector<int> wave_loops;
  std::vector<BankWave> waves;         // from the wave file
  std::vector<int> downloaded_waves;  // sampler wave per wave index (-1 none)
  std::vector<Tone> tones;            // kToneSlots x kTonesPerSlot
  int tone_count = 0;
};

struct EffectBlock {
  const std::uint8_t* data = nullptr;  // the block after its 128-byte header
  std::uint32_t size = 0;
};

// Lifetime: the whole run; the load runs once at start-up.
struct SoundBankState {
  SoundBankEntry entries[kSoundBankEntries];
  std::int32_t index = 0;
  std::int32_t count = 0;
  std::int32_t state = 0;
  EffectBlock blocks[kEffectBlocks];
  InstrumentBank banks[kInstrumentBanks];
  std::uint32_t patch_counter = 0;
};
extern SoundBankState g_sound_banks;

struct EffectLookup {
  int kind = 0;  // 0 none, 1 a note, 2 a sequence
  int program = 0;
  int note = 0;
  int velocity = 0;
  const std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
  int volume = 0;
};

struct SoundIdRow {
  SoundId id;
  std::string name;
  int volume;
  int play;
  int release;
};

void begin_sound_bank_load();
int run_sound_bank_load();
void install_sound_banks();
const std::uint8_t* sound_bank_data(int n, std::uint32_t* size);
EffectLookup find_effect(int block, int number);
const std::vector<SoundIdRow>& sound_id_table();
int sound_release_time(SoundId id);
int sound_play_time(SoundId id);
int sound_volume(SoundId id);

// Checks and installs one instrument bank from its header and wave file
// (each without the 128-byte file header); false refuses it.
bool install_instrument_bank(int bank, const std::uint8_t* header, std::uint32_t header_size,
                             const std::uint8_t* waves, std::uint32_t waves_size);
// Checks one effect block (without its file header); false refuses it.
bool effect_block_valid(const std::uint8_t* block, std::uint32_t size);
// The tone of a voice: slot of the wave, then program, split and set position.
const Tone* find_tone(int bank, int wave, int program, int split, int set_position);
// Tests: everything unloaded and the sampler's downloads removed.
void reset_sound_banks();

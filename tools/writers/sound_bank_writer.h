// Writers for the sound formats: effect blocks ("tx"), instrument-bank
// headers ("hx"), wave files ("bx"), "QDT1" sequences, the note-trigger file
// and the stream files (16-bit PCM in a RIFF WAVE container, which the
// stream players decode with FFmpeg). Pure bytes out; every bank file starts
// with the 128-byte header the game skips.
#pragma once

#include <cstdint>
#include <vector>

namespace writers {

using Bytes = std::vector<std::uint8_t>;

// ---- sequences ----
// Builds one track's event bytes.
class QdtTrack {
 public:
  QdtTrack& delta(std::uint32_t steps);  // variable-length delta time
  QdtTrack& channel(int ch);             // 0xC6
  QdtTrack& program(int p);              // 0xC9
  QdtTrack& controller(int number, int value);
  QdtTrack& note(int note, int velocity);  // velocity 0 = note off
  QdtTrack& note_off_last();               // 0xCA, ends the group
  QdtTrack& loop_start() { return controller(99, 20); }
  QdtTrack& loop_end() { return controller(99, 30); }
  QdtTrack& end();  // 0xFF
  // Raw bytes (for malformed fixtures).
  QdtTrack& raw(std::uint8_t b);
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};
// "QDT1": timing base, track count, track lengths, the tracks.
Bytes write_qdt1(const std::vector<QdtTrack>& tracks, int timing_base = 480);

// ---- effect blocks ----
struct EffectChunkDesc {
  bool sequence = false;
  std::uint32_t number = 0;
  int program = 0;
  int note = 60;
  int velocity = 100;
  int volume = 127;  // sequences
  Bytes data;        // sequences: QDT1 bytes
};
Bytes write_effect_block(const std::vector<EffectChunkDesc>& chunks);

// ---- instrument banks ----
struct SampleDesc {
  int wave = 0;
  int low_velocity = 0;
  int high_velocity = 127;
  int base_note = 60;
  int detune = 0;
  int pan = 64;
  int volume = 127;
  std::uint16_t envelope1 = 0;
  std::uint16_t envelope2 = 0;
  std::uint8_t attributes = 0;
};
struct SplitDesc {
  int sample_set = 0;
  int low_key = 0;
  int high_key = 127;
  int bend_range = 2;
  int volume = 127;
  int pan = 64;
  int transpose = 0;
  int detune = 0;
};
struct ProgramDesc {
  std::vector<SplitDesc> splits;
  int volume = 127;
  int pan = 64;
  int transpose = 0;
  int detune = 0;
};
struct SampleSetDesc {
  int low_velocity = 0;
  int high_velocity = 127;
  std::vector<int> samples;
};
struct WaveInfoDesc {
  int rate = 22050;
  int loop = 0;
};
struct InstrumentBankDesc {
  std::vector<ProgramDesc> programs;
  std::vector<SampleSetDesc> sets;
  std::vector<SampleDesc> samples;
  std::vector<WaveInfoDesc> waves;
};
Bytes write_instrument_header(const InstrumentBankDesc& bank);
// A bank in which program n plays wave n over every key and velocity
// (sample n, sample set n, one split), unity note 60.
InstrumentBankDesc one_program_per_wave(int waves, int rate = 22050);
// Envelope words: attack rate 0-127, decay rate 0-15, sustain mode 0-7 and
// rate 0-127, release mode 0-1 and rate 0-31.
std::uint16_t envelope_word1(int attack_mode, int attack_rate, int decay_rate);
std::uint16_t envelope_word2(int sustain_mode, int sustain_rate, int release_mode, int release_rate);

// ---- wave files ----
struct WaveDesc {
  std::vector<std::int16_t> samples;
  std::uint32_t rate = 22050;
  bool loop = false;
  std::int32_t loop_start = -1;
  std::int32_t loop_length = -1;
};
Bytes write_wave_file(const std::vector<WaveDesc>& waves);

// ---- note triggers ----
struct NoteTriggerDesc {
  int probability = 100;
  int program = 0;
  int note = 60;
  int base_volume = 127;
  int pitch_range = 0;
  int volume_variation = 0;
  int pan_variation = 0;
  std::vector<std::uint32_t> ids;
};
struct NoteTriggerRecordDesc {
  std::uint32_t key = 7;
  std::vector<NoteTriggerDesc> triggers;
};
// 36 records of 584 bytes; records not given are empty (key 7).
Bytes write_note_trigger_file(const std::vector<NoteTriggerRecordDesc>& records);

// ---- streams ----
Bytes write_wav(const std::vector<std::int16_t>& interleaved, int channels, int rate);

}  // namespace writers

// Stream players on FFmpeg. See audio_stream.h for the status machine.
//
// Each player has a request (start or stop, under a short lock taken by the
// game and the worker), a decoder owned by the worker, and a ring of 48 kHz
// stereo floats written by the worker and read by the renderer. Status and
// the mix parameters are atomics; the renderer consumes the ring only in
// statuses 3 and 4, and the worker clears the ring only while holding the
// render lock (audio_stream_reset_ring below).
#include "platform/audio_stream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/audio.h"

namespace plat {

namespace {

// A frame is two floats, left then right. The ring counters run freely over 32 bits and are
// reduced modulo this size, so it must stay a power of two; with another size the ring index would
// jump when a counter wraps.
constexpr std::uint32_t kRingFrames = 16384;  // about 0.34 s
// Playback begins once this much is buffered, 4096 / 48000 or about 85 ms, or sooner when the
// whole stream is shorter than that.
constexpr std::uint32_t kPrefillFrames = 4096;
constexpr int kIoBufferBytes = 4096;

enum RequestKind : int { kRequestNone = 0, kRequestStart = 1, kRequestStop = 2 };

// The bytes FFmpeg reads through the two callbacks below: a range of an open file when `file` is
// set, otherwise `memory`. `position` counts from `base` and stays within 0..`length`, so the
// demuxer sees the range as a complete file.
struct Source {
  std::vector<std::uint8_t> memory;
  std::FILE* file = nullptr;
  std::int64_t base = 0;
  std::int64_t length = 0;
  std::int64_t position = 0;
};

// `io` keeps a pointer to `source`, so an open Decoder must not be moved or copied. service_player
// takes a non-null `codec` as the sign that the decoder is open.
struct Decoder {
  Source source;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* resampler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream_index = -1;
  bool input_ended = false;
  std::vector<float> pending;  // converted frames that did not fit the ring
  // Index in floats, not frames, of the first value in `pending` that has not reached the ring.
  std::size_t pending_at = 0;
};

struct Player {
  std::mutex request_lock;
  // One slot, not a queue: a later start or stop replaces a request the worker has not picked up
  // yet.
  int request = kRequestNone;
  std::string path;
  std::int64_t offset = 0;
  std::int64_t length = -1;
  std::vector<std::uint8_t> memory;
  bool from_memory = false;

  // Start, stop and reset store it under request_lock. The worker and the renderer advance it by
  // compare-exchange, so a late transition cannot overwrite a stop or a new start.
  std::atomic<int> status{kAudioStreamStopped};
  std::atomic<std::int64_t> samples{0};
  std::atomic<int> volume{0};
  std::atomic<int> pan[2] = {0, 0};
  std::atomic<int> balance{0};
  std::atomic<bool> paused{false};

  std::vector<float> ring = std::vector<float>(kRingFrames * 2);
  // Free-running frame counts. Their unsigned difference is the fill, which stays right across the
  // 32-bit wrap and tells a full ring (16384) from an empty one (0) without a spare slot.
  std::atomic<std::uint32_t> ring_write{0};
  std::atomic<std::uint32_t> ring_read{0};

  Decoder decoder;
};

struct StreamState {
  std::array<Player, kAudioStreams> players;
  std::atomic<bool> mono{false};
  // Held for a whole service pass or reset, so the decoders have one user at a time. It is taken
  // before a player's request_lock; keep that order or the two can deadlock.
  std::mutex service;
};

StreamState& streams() {
  static StreamState s;
  return s;
}

bool valid(int h) { return h >= 0 && h < kAudioStreams; }

// AVIO read callback. With 100 bytes left and 4096 asked for, it returns 100 and then AVERROR_EOF;
// the end has to be reported by that code, not by a count of 0.
int read_packet(void* opaque, std::uint8_t* buffer, int size) {
  Source& s = *static_cast<Source*>(opaque);
  std::int64_t left = s.length - s.position;
  if (left <= 0) return AVERROR_EOF;
  int n = static_cast<int>(std::min<std::int64_t>(left, size));
  if (s.file) {
    // seek_packet changes just `position`, so the file itself has to be placed before each read.
    if (std::fseek(s.file, static_cast<long>(s.base + s.position), SEEK_SET) != 0) return AVERROR(EIO);
    n = static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(n), s.file));
    if (n <= 0) return AVERROR_EOF;
  } else {
    std::memcpy(buffer, s.memory.data() + s.position, static_cast<std::size_t>(n));
  }
  s.position += n;
  return n;
}

// AVIO seek callback. AVSEEK_SIZE asks for the length and moves nothing. AVSEEK_FORCE is a flag
// mixed into `whence`, so it is masked off before the switch. A target equal to the length is
// accepted, and the next read then reports the end.
std::int64_t seek_packet(void* opaque, std::int64_t offset, int whence) {
  Source& s = *static_cast<Source*>(opaque);
  if (whence & AVSEEK_SIZE) return s.length;
  std::int64_t target = offset;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: break;
    case SEEK_CUR: target = s.position + offset; break;
    case SEEK_END: target = s.length + offset; break;
    default: return -1;
  }
  if (target < 0 || target > s.length) return -1;
  s.position = target;
  return target;
}

// Works on a closed or half-opened decoder too, which the failure path of open_decoder relies on.
// The format context goes before `io`, because it still points to it and, with custom I/O, leaves
// it for us to free.
void close_decoder(Decoder& d) {
  if (d.resampler) swr_free(&d.resampler);
  if (d.codec) avcodec_free_context(&d.codec);
  if (d.format) avformat_close_input(&d.format);
  if (d.io) {
    // FFmpeg may have replaced the buffer passed to avio_alloc_context, so the one the context
    // holds now is freed. avio_context_free does not do this itself.
    av_freep(&d.io->buffer);
    avio_context_free(&d.io);
  }
  if (d.packet) av_packet_free(&d.packet);
  if (d.frame) av_frame_free(&d.frame);
  if (d.source.file) std::fclose(d.source.file);
  d.source = Source{};
  d.stream_index = -1;
  d.input_ended = false;
  d.pending.clear();
  d.pending_at = 0;
}

// Needs request_lock held, since it reads the path and range and moves the memory copy out of `p`,
// and needs `d` freshly closed. On false, whatever was opened stays in `d` for the caller to
// close.
bool open_decoder(Player& p, Decoder& d, std::int64_t* samples) {
  if (p.from_memory) {
    d.source.memory = std::move(p.memory);
    d.source.length = static_cast<std::int64_t>(d.source.memory.size());
  } else {
    d.source.file = std::fopen(p.path.c_str(), "rb");
    if (!d.source.file) return false;
    std::fseek(d.source.file, 0, SEEK_END);
    std::int64_t size = std::ftell(d.source.file);
    if (p.offset < 0 || p.offset > size) return false;
    d.source.base = p.offset;
    // The range is cut at the end of the file: offset 900 and length 200 in a 1000-byte file give
    // 100 bytes.
    d.source.length = p.length < 0 ? size - p.offset : std::min(p.length, size - p.offset);
  }
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
  if (!buffer) return false;
  d.io = avio_alloc_context(buffer, kIoBufferBytes, 0, &d.source, read_packet, nullptr, seek_packet);
  if (!d.io) {
    // The buffer belongs to the context only once that exists; before that, close_decoder cannot
    // reach it.
    av_free(buffer);
    return false;
  }
  d.format = avformat_alloc_context();
  if (!d.format) return false;
  d.format->pb = d.io;
  d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (avformat_open_input(&d.format, nullptr, nullptr, nullptr) < 0) return false;  // frees format on failure
  if (avformat_find_stream_info(d.format, nullptr) < 0) return false;
  const AVCodec* codec = nullptr;
  d.stream_index = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (d.stream_index < 0 || !codec) return false;
  AVStream* stream = d.format->streams[d.stream_index];
  d.codec = avcodec_alloc_context3(codec);
  if (!d.codec || avcodec_parameters_to_context(d.codec, stream->codecpar) < 0) return false;
  if (avcodec_open2(d.codec, codec, nullptr) < 0) return false;
  if (d.codec->sample_rate <= 0) return false;
  AVChannelLayout out_layout = AV_CHANNEL_LAYOUT_STEREO;
  AVChannelLayout in_layout;
  // Some streams give a channel count but no layout; the resampler needs one, so the default
  // layout for that count is used.
  if (d.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&in_layout, d.codec->ch_layout.nb_channels);
  else if (av_channel_layout_copy(&in_layout, &d.codec->ch_layout) < 0)
    return false;
  int rc = swr_alloc_set_opts2(&d.resampler, &out_layout, AV_SAMPLE_FMT_FLT, kAudioRate, &in_layout,
                               d.codec->sample_fmt, d.codec->sample_rate, 0, nullptr);
  av_channel_layout_uninit(&in_layout);
  if (rc < 0 || swr_init(d.resampler) < 0) return false;
  d.packet = av_packet_alloc();
  d.frame = av_frame_alloc();
  if (!d.packet || !d.frame) return false;
  std::int64_t count = 0;
  // The stream's own duration is preferred; the container's, in microseconds, is the fallback.
  // 10,000,000 at 44100 Hz gives 441000 samples. With neither, the count stays 0.
  if (stream->duration > 0 && stream->time_base.den > 0)
    count = av_rescale_q(stream->duration, stream->time_base, AVRational{1, d.codec->sample_rate});
  else if (d.format->duration > 0)
    count = av_rescale(d.format->duration, d.codec->sample_rate, AV_TIME_BASE);
  *samples = count;
  return true;
}

// For the writing side: the acquire load pairs with the renderer's release store, so a slot counts
// as free only after its samples were read.
std::uint32_t ring_space(const Player& p) {
  return kRingFrames - (p.ring_write.load(std::memory_order_relaxed) - p.ring_read.load(std::memory_order_acquire));
}

std::uint32_t ring_fill(const Player& p) {
  return p.ring_write.load(std::memory_order_acquire) - p.ring_read.load(std::memory_order_relaxed);
}

// Moves pending converted frames into the ring; true when none are left.
bool flush_pending(Player& p, Decoder& d) {
  std::size_t frames = (d.pending.size() - d.pending_at) / 2;
  std::uint32_t space = ring_space(p);
  std::size_t n = std::min<std::size_t>(frames, space);
  std::uint32_t w = p.ring_write.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < n; ++i) {
    // With w = 16382 and n = 4 the frames land in slots 16382, 16383, 0 and 1.
    std::uint32_t at = (w + static_cast<std::uint32_t>(i)) % kRingFrames;
    p.ring[at * 2] = d.pending[d.pending_at + i * 2];
    p.ring[at * 2 + 1] = d.pending[d.pending_at + i * 2 + 1];
  }
  // Published after the samples are written; the release order keeps the renderer from seeing the
  // count before the data.
  p.ring_write.store(w + static_cast<std::uint32_t>(n), std::memory_order_release);
  d.pending_at += n * 2;
  if (d.pending_at >= d.pending.size()) {
    d.pending.clear();
    d.pending_at = 0;
    return true;
  }
  return false;
}

// Appends the resampled frame to `pending`. The vector is grown to the resampler's upper bound and
// then trimmed to what it really produced. A null frame feeds nothing and draws out the samples
// still held inside the resampler.
void convert(Decoder& d, const AVFrame* frame) {
  int in = frame ? frame->nb_samples : 0;
  int out_max = swr_get_out_samples(d.resampler, in);
  if (out_max <= 0) return;
  std::size_t base = d.pending.size();
  d.pending.resize(base + static_cast<std::size_t>(out_max) * 2);
  std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(d.pending.data() + base)};
  int got = swr_convert(d.resampler, out, out_max, frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr, in);
  d.pending.resize(base + static_cast<std::size_t>(std::max(got, 0)) * 2);
}

// Decodes until the ring is full or the stream ends; false on a decode error.
bool decode_some(Player& p, Decoder& d) {
  while (true) {
    // Flushing comes first, so another frame is decoded only once `pending` is empty, and no more
    // than one conversion waits outside the ring.
    if (!flush_pending(p, d)) return true;
    if (d.input_ended) return true;
    int rc = avcodec_receive_frame(d.codec, d.frame);
    if (rc == 0) {
      convert(d, d.frame);
      av_frame_unref(d.frame);
      continue;
    }
    if (rc == AVERROR_EOF) {
      convert(d, nullptr);  // the resampler's tail
      d.input_ended = true;
      continue;
    }
    // EAGAIN means the codec needs another packet before it can give a frame; other codes are real
    // errors.
    if (rc != AVERROR(EAGAIN)) return false;
    rc = av_read_frame(d.format, d.packet);
    if (rc < 0) {
      // No more packets, whether by end or read error. The null packet puts the codec into
      // draining, so the next receives give its delayed frames and then AVERROR_EOF.
      avcodec_send_packet(d.codec, nullptr);
      continue;
    }
    if (d.packet->stream_index == d.stream_index) {
      int sent = avcodec_send_packet(d.codec, d.packet);
      if (sent < 0 && sent != AVERROR(EAGAIN)) {
        av_packet_unref(d.packet);
        return false;
      }
    }
    av_packet_unref(d.packet);
  }
}

// Empties the ring while the renderer is held off.
void reset_ring(Player& p) {
  audio_lock_render();
  // The read count catches up with the write count; neither goes back to 0, and the old samples
  // simply count as consumed.
  p.ring_read.store(p.ring_write.load());
  audio_unlock_render();
}

void set_status_if(Player& p, int expected, int value) { p.status.compare_exchange_strong(expected, value); }

// One worker step for a player: take the request, reopen or close the decoder, then decode and
// advance the status. A stop needs no more than the closing and clearing below.
void service_player(Player& p) {
  int request;
  {
    // Stays held through open_decoder, so a start call cannot change the path or memory in use;
    // that call waits until the open is done.
    std::lock_guard<std::mutex> lock(p.request_lock);
    request = p.request;
    p.request = kRequestNone;
    if (request != kRequestNone) {
      close_decoder(p.decoder);
      reset_ring(p);
    }
    if (request == kRequestStart) {
      std::int64_t samples = 0;
      if (!open_decoder(p, p.decoder, &samples)) {
        close_decoder(p.decoder);
        set_status_if(p, kAudioStreamOpening, kAudioStreamPlayEnd);
        return;
      }
      p.samples.store(samples);
      set_status_if(p, kAudioStreamOpening, kAudioStreamPrefill);
    }
  }
  int status = p.status.load();
  if (!p.decoder.codec || (status != kAudioStreamPrefill && status != kAudioStreamPlaying)) return;
  if (!decode_some(p, p.decoder)) {
    // A decode error is treated as the end of the stream: what is already in the ring still plays,
    // and the status goes on to play end.
    p.decoder.input_ended = true;
    p.decoder.pending.clear();
    p.decoder.pending_at = 0;
  }
  bool ended = p.decoder.input_ended && p.decoder.pending.empty();
  // A very short stream can pass from 2 to 3 here and on to 4 just below in the same pass.
  if (status == kAudioStreamPrefill && (ended || ring_fill(p) >= kPrefillFrames))
    set_status_if(p, kAudioStreamPrefill, kAudioStreamPlaying);
  if (ended) {
    // Set only after the last frame is in the ring, since the renderer takes an empty ring in this
    // status as the end of playback.
    set_status_if(p, kAudioStreamPlaying, kAudioStreamDecodeEnd);
    close_decoder(p.decoder);
  }
}

// At 0 both sides are at 1.0; at 0.4 the left drops to 0.6 and the right stays at 1.0.
float pan_gain(float position, bool right) {
  // position -1 (left) .. +1 (right); the near side keeps full level.
  return right ? std::min(1.0f, 1.0f + position) : std::min(1.0f, 1.0f - position);
}

}  // namespace

// Returns before the file is opened, so a bad path shows up later as play end. Volume, pan,
// balance and pause keep their values from the previous stream.
void audio_stream_start_file(int h, const std::string& path, std::int64_t offset, std::int64_t length) {
  if (!valid(h)) return;
  Player& p = streams().players[h];
  std::lock_guard<std::mutex> lock(p.request_lock);
  p.request = kRequestStart;
  p.from_memory = false;
  p.path = path;
  p.offset = offset;
  p.length = length;
  p.memory.clear();
  p.samples = 0;
  p.status = kAudioStreamOpening;
}

// The bytes are copied before returning, so the caller may free them. Null data gives an empty
// stream.
void audio_stream_start_memory(int h, const void* data, std::size_t size) {
  if (!valid(h)) return;
  Player& p = streams().players[h];
  std::lock_guard<std::mutex> lock(p.request_lock);
  p.request = kRequestStart;
  p.from_memory = true;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (bytes)
    p.memory.assign(bytes, bytes + size);
  else
    p.memory.clear();
  p.samples = 0;
  p.status = kAudioStreamOpening;
}

// The status changes at once, which silences the player from the next mix; its decoder is closed
// in the next service pass.
void audio_stream_stop(int h) {
  if (!valid(h)) return;
  Player& p = streams().players[h];
  std::lock_guard<std::mutex> lock(p.request_lock);
  p.request = kRequestStop;
  p.status = kAudioStreamStopped;
}

int audio_stream_status(int h) { return valid(h) ? streams().players[h].status.load() : kAudioStreamStopped; }
std::int64_t audio_stream_sample_count(int h) { return valid(h) ? streams().players[h].samples.load() : 0; }

void audio_stream_set_volume(int h, int volume) {
  if (valid(h)) streams().players[h].volume = std::clamp(volume, kStreamVolumeSilent, 0);
}
int audio_stream_volume(int h) { return valid(h) ? streams().players[h].volume.load() : kStreamVolumeSilent; }

void audio_stream_set_pan(int h, int channel, int pan) {
  if (valid(h) && channel >= 0 && channel < 2)
    streams().players[h].pan[channel] = std::clamp(pan, -kStreamPanLimit, kStreamPanLimit);
}
int audio_stream_pan(int h, int channel) {
  return valid(h) && channel >= 0 && channel < 2 ? streams().players[h].pan[channel].load() : 0;
}
void audio_stream_set_balance(int h, int balance) {
  if (valid(h)) streams().players[h].balance = std::clamp(balance, -kStreamPanLimit, kStreamPanLimit);
}
int audio_stream_balance(int h) { return valid(h) ? streams().players[h].balance.load() : 0; }
void audio_stream_pause(int h, bool on) {
  if (valid(h)) streams().players[h].paused = on;
}
void audio_stream_set_mono(bool on) { streams().mono = on; }

// Adds to `out` instead of overwriting it, so the buffer must already hold silence or other sound.
void audio_stream_mix(float* out, int frames) {
  StreamState& s = streams();
  bool mono = s.mono.load(std::memory_order_relaxed);
  for (Player& p : s.players) {
    int status = p.status.load(std::memory_order_acquire);
    if (status != kAudioStreamPlaying && status != kAudioStreamDecodeEnd) continue;
    if (p.paused.load(std::memory_order_relaxed)) continue;
    int volume = p.volume.load(std::memory_order_relaxed);
    // Tenths of a decibel to a linear factor: -60 is -6 dB, 10^(-0.3), about 0.5. The lowest
    // volume is made exactly 0.
    float gain = volume <= kStreamVolumeSilent ? 0.0f : std::pow(10.0f, volume / 200.0f);
    // Pan 3 and balance 3 give 6 / 15 = 0.4; sums beyond 15 either way are held at the edge.
    float position = std::clamp((p.pan[0].load() + p.balance.load()) / static_cast<float>(kStreamPanLimit), -1.0f, 1.0f);
    float left = gain * pan_gain(position, false);
    float right = gain * pan_gain(position, true);
    std::uint32_t r = p.ring_read.load(std::memory_order_relaxed);
    std::uint32_t available = p.ring_write.load(std::memory_order_acquire) - r;
    // If the ring runs short, the rest of `out` is left as it was, and playback resumes when more
    // is decoded.
    std::uint32_t n = std::min<std::uint32_t>(available, static_cast<std::uint32_t>(frames));
    for (std::uint32_t i = 0; i < n; ++i) {
      std::uint32_t at = (r + i) % kRingFrames;
      float l = p.ring[at * 2];
      float rr = p.ring[at * 2 + 1];
      if (mono) l = rr = (l + rr) * 0.5f;
      out[i * 2] += l * left;
      out[i * 2 + 1] += rr * right;
    }
    p.ring_read.store(r + n, std::memory_order_release);
    // The status was read before the write count, so in status 4 `available` covers all that will
    // ever come. The exchange fails harmlessly if the player was stopped or restarted meanwhile.
    if (n == available && status == kAudioStreamDecodeEnd) {
      int expected = kAudioStreamDecodeEnd;
      p.status.compare_exchange_strong(expected, kAudioStreamPlayEnd);
    }
  }
}

bool audio_stream_service() {
  StreamState& s = streams();
  std::lock_guard<std::mutex> lock(s.service);
  bool busy = false;
  for (Player& p : s.players) {
    service_player(p);
    int status = p.status.load();
    // More than 4096 free frames in an active player asks for another pass.
    if ((status == kAudioStreamPrefill || status == kAudioStreamPlaying) && ring_space(p) > kRingFrames / 4) busy = true;
  }
  return busy;
}

void audio_stream_reset() {
  StreamState& s = streams();
  std::lock_guard<std::mutex> lock(s.service);
  for (Player& p : s.players) {
    std::lock_guard<std::mutex> request(p.request_lock);
    // Drops a start or stop that has not been serviced yet, so it cannot take effect after the
    // reset.
    p.request = kRequestNone;
    p.status = kAudioStreamStopped;
    close_decoder(p.decoder);
    p.ring_read.store(p.ring_write.load());
    p.volume = 0;
    p.pan[0] = p.pan[1] = 0;
    p.balance = 0;
    p.paused = false;
  }
  s.mono = false;
}

}  // namespace plat

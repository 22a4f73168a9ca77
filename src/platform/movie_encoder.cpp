/*
 * Encodes caller-painted pictures and optional stereo sound with FFmpeg and collects the
 * multiplexed bytes in the caller's vector. One call sets up the multiplexer and its output
 * callback, opens the encoders, and writes the header before any packet. For each picture it first
 * sends the sound due by that time. Both encoders drain through one shared packet into the
 * multiplexer, and both are flushed before the trailer. Encoding holds the FFmpeg objects, so an
 * early return at any stage releases what exists so far.
 */
#include "platform/movie_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

constexpr int kMuxBufferSize = 65536;

// Pointers start null and the FFmpeg free calls accept null, so a half-built Encoding can be
// destroyed. `out` is borrowed. The I/O context keeps this object's address, so it must not move.
struct Encoding {
  AVFormatContext* mux = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* video_stream = nullptr;
  AVStream* audio_stream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  std::vector<std::uint8_t>* out = nullptr;

  ~Encoding() {
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_frame_free(&sound);
    av_packet_free(&packet);
    if (mux) avformat_free_context(mux);
    // avformat_free_context leaves a custom I/O context alone, so it is freed here. The buffer
    // goes through io->buffer because libavformat may have replaced the one first allocated.
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  static int write_packet(void* opaque, std::uint8_t* data, int size) {
    auto* self = static_cast<Encoding*>(opaque);
    self->out->insert(self->out->end(), data, data + size);
    return size;
  }

  // Drains every packet the encoder has ready into the multiplexer.
  bool drain(AVCodecContext* ctx, AVStream* stream) {
    for (;;) {
      int rc = avcodec_receive_packet(ctx, packet);
      // EAGAIN means the encoder wants more input and EOF that a flush is complete; both are
      // normal ends of draining.
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) return false;
      // Encoder ticks become stream ticks: at 25 pictures a second, pts 3 becomes 10800 in a
      // 1/90000 time base. The write below takes over the packet's data and leaves it blank for
      // reuse.
      av_packet_rescale_ts(packet, ctx->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(mux, packet) < 0) return false;
    }
  }

  // A null frame starts the flush, after which the encoder takes no more frames. Draining after
  // each send keeps its output from blocking the next one.
  bool send(AVCodecContext* ctx, AVStream* stream, const AVFrame* f) {
    if (avcodec_send_frame(ctx, f) < 0) return false;
    return drain(ctx, stream);
  }
};

bool fail(std::string* error, const char* what) {
  if (error) *error = what;
  return false;
}

}  // namespace

bool encode_mpeg1_system_stream(const MovieEncodeSettings& s, const MovieFramePainter& paint,
                                const std::vector<std::int16_t>& samples, std::vector<std::uint8_t>* out,
                                std::string* error) {
  if (!out || s.width <= 0 || s.height <= 0 || s.width % 16 || s.height % 16 || s.frame_count <= 0)
    return fail(error, "bad settings");
  // Bad settings leave the vector untouched; a failure from here on may leave it empty or partly
  // filled.
  out->clear();
  av_log_set_level(AV_LOG_ERROR);
  Encoding e;
  e.out = out;
  e.frame = av_frame_alloc();
  e.sound = av_frame_alloc();
  e.packet = av_packet_alloc();
  if (!e.frame || !e.sound || !e.packet) return fail(error, "out of memory");
  if (avformat_alloc_output_context2(&e.mux, nullptr, "mpeg", nullptr) < 0 || !e.mux)
    return fail(error, "no MPEG-1 system stream multiplexer");
  e.mux->flags |= AVFMT_FLAG_BITEXACT;
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kMuxBufferSize));
  e.io = buffer ? avio_alloc_context(buffer, kMuxBufferSize, 1, &e, nullptr, Encoding::write_packet, nullptr)
                : nullptr;
  // Until the I/O context exists the buffer belongs to this function, so it is freed here; av_free
  // accepts null.
  if (!e.io) {
    av_free(buffer);
    return fail(error, "out of memory");
  }
  e.mux->pb = e.io;

  const AVCodec* vcodec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
  if (!vcodec) return fail(error, "no MPEG-1 video encoder");
  e.video = avcodec_alloc_context3(vcodec);
  e.video->width = s.width;
  e.video->height = s.height;
  e.video->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick per picture, so a picture's index serves as its pts.
  e.video->time_base = AVRational{1, s.frames_per_second};
  e.video->framerate = AVRational{s.frames_per_second, 1};
  e.video->bit_rate = s.video_bit_rate;
  e.video->gop_size = 12;
  // Without B-frames, packets leave the encoder in display order.
  e.video->max_b_frames = 0;
  e.video->thread_count = 1;
  e.video->flags |= AV_CODEC_FLAG_BITEXACT;
  if (avcodec_open2(e.video, vcodec, nullptr) < 0) return fail(error, "cannot open the MPEG-1 video encoder");
  e.video_stream = avformat_new_stream(e.mux, nullptr);
  if (!e.video_stream || avcodec_parameters_from_context(e.video_stream->codecpar, e.video) < 0)
    return fail(error, "cannot add the video stream");
  // Only a hint: writing the header may choose another time base, which is why drain reads it from
  // the stream each time.
  e.video_stream->time_base = e.video->time_base;

  if (!samples.empty()) {
    const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!acodec) return fail(error, "no MP2 encoder");
    e.audio = avcodec_alloc_context3(acodec);
    e.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    e.audio->sample_rate = s.sample_rate;
    av_channel_layout_default(&e.audio->ch_layout, 2);
    e.audio->bit_rate = s.audio_bit_rate;
    // One tick per stereo pair, so a frame's pts is the index of its first pair.
    e.audio->time_base = AVRational{1, s.sample_rate};
    e.audio->thread_count = 1;
    e.audio->flags |= AV_CODEC_FLAG_BITEXACT;
    if (avcodec_open2(e.audio, acodec, nullptr) < 0) return fail(error, "cannot open the MP2 encoder");
    e.audio_stream = avformat_new_stream(e.mux, nullptr);
    if (!e.audio_stream || avcodec_parameters_from_context(e.audio_stream->codecpar, e.audio) < 0)
      return fail(error, "cannot add the audio stream");
    e.audio_stream->time_base = e.audio->time_base;
  }
  if (avformat_write_header(e.mux, nullptr) < 0) return fail(error, "cannot write the stream header");

  e.scaler = sws_getContext(s.width, s.height, AV_PIX_FMT_BGRA, s.width, s.height, AV_PIX_FMT_YUV420P,
                            SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
  if (!e.scaler) return fail(error, "no colour converter");
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(s.width) * s.height * 4);
  const int pitch = s.width * 4;

  // Audio frames are handed over in the encoder's frame size, interleaved
  // with the pictures by time so the multiplexer never buffers much.
  const int audio_frame = e.audio ? e.audio->frame_size : 0;
  const std::size_t total_pairs = samples.size() / 2;
  std::size_t next_pair = 0;
  // Sends each audio frame that starts at or before `seconds`. At 44100 Hz with 1152-pair frames,
  // time 0 sends the frame at pair 0; time 0.04 sends the one at 1152 (0.026 s) and stops before
  // 2304 (0.052 s).
  auto send_audio_until = [&](double seconds) -> bool {
    if (!e.audio) return true;
    while (next_pair < total_pairs && static_cast<double>(next_pair) / s.sample_rate <= seconds) {
      AVFrame* f = e.sound;
      // The encoder may still hold the previous buffer, so each round drops this reference and
      // allocates anew. Unref also resets the fields, so they are set again.
      av_frame_unref(f);
      f->format = AV_SAMPLE_FMT_S16;
      f->sample_rate = s.sample_rate;
      av_channel_layout_default(&f->ch_layout, 2);
      f->nb_samples = audio_frame;
      if (av_frame_get_buffer(f, 0) < 0) return false;
      auto* dest = reinterpret_cast<std::int16_t*>(f->data[0]);
      // The last frame is padded with silence: of 3000 pairs, the third frame copies 696 and
      // zeroes 456. next_pair then becomes 3456, past the total, and the loop test keeps this
      // subtraction from wrapping.
      std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(audio_frame), total_pairs - next_pair);
      std::memcpy(dest, samples.data() + next_pair * 2, n * 2 * sizeof(std::int16_t));
      std::fill(dest + n * 2, dest + static_cast<std::size_t>(audio_frame) * 2, std::int16_t{0});
      f->pts = static_cast<std::int64_t>(next_pair);
      next_pair += static_cast<std::size_t>(audio_frame);
      if (!e.send(e.audio, e.audio_stream, f)) return false;
    }
    return true;
  };

  for (int i = 0; i < s.frame_count; ++i) {
    // Clearing keeps the previous picture from showing through where the painter draws nothing.
    std::fill(picture.begin(), picture.end(), std::uint8_t{0});
    paint(i, picture.data(), pitch);
    AVFrame* f = e.frame;
    av_frame_unref(f);
    f->format = AV_PIX_FMT_YUV420P;
    f->width = s.width;
    f->height = s.height;
    if (av_frame_get_buffer(f, 0) < 0) return fail(error, "out of memory");
    const std::uint8_t* src[4] = {picture.data(), nullptr, nullptr, nullptr};
    int src_pitch[4] = {pitch, 0, 0, 0};
    sws_scale(e.scaler, src, src_pitch, 0, s.height, f->data, f->linesize);
    f->pts = i;
    if (!send_audio_until(static_cast<double>(i) / s.frames_per_second)) return fail(error, "audio encoding failed");
    if (!e.send(e.video, e.video_stream, f)) return fail(error, "video encoding failed");
  }
  // A time beyond any real one, so only running out of samples ends the loop.
  if (!send_audio_until(1e30)) return fail(error, "audio encoding failed");
  if (!e.send(e.video, e.video_stream, nullptr)) return fail(error, "video encoding failed");
  if (e.audio && !e.send(e.audio, e.audio_stream, nullptr)) return fail(error, "audio encoding failed");
  if (av_write_trailer(e.mux) < 0) return fail(error, "cannot finish the stream");
  // Hands bytes still in the I/O buffer to write_packet before the destructor frees that buffer.
  avio_flush(e.io);
  return true;
}

}  // namespace plat

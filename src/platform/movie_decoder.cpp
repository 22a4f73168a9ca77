/*
 * Plays an MPEG system stream with FFmpeg, handing pictures to a VideoRenderer and sound to an SDL
 * audio device. The caller adds a stream and a renderer, then Render builds the demuxer, decoders
 * and converters, and Run starts one worker thread that reads, decodes, paces and presents.
 * Control reaches the worker through atomics, and one mutex with its condition variable covers the
 * event queue and the worker's waits. At the end of the data the worker queues EC_COMPLETE, which
 * GetEvent collects; Stop joins the worker and has to come before another Run.
 */
#include "platform/movie_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kIoBufferSize = 32768;
// Sound is decoded at most this far ahead of what the device has played.
constexpr double kAudioAheadSeconds = 0.5;
// Longest wait for the last sound to drain after the data ended.
constexpr auto kDrainLimit = std::chrono::seconds(5);
// Every wait of the worker wakes at least this often to look at the stop flag.
constexpr auto kWaitSlice = std::chrono::milliseconds(20);
// Together with 16-bit samples this makes 176400 bytes a second, the figure behind every
// conversion between bytes and seconds of sound.
constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
constexpr int kMaxPictureSide = 4095;

struct GraphEvent {
  long code;
  std::intptr_t param1, param2;
};

// The graph's own audio device: opened while the graph runs, fed with
// SDL_QueueAudio from the worker.
class AudioOut {
 public:
  bool open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // Remembered apart from the device, so that close() gives back the subsystem even when opening
    // the device failed.
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = kOutputChannels;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // No format changes are allowed, so SDL converts for the hardware itself and the queue keeps
    // the byte rate that queued_seconds relies on.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      close();
      return false;
    }
    // SDL opens a device paused; without this the queue would never drain.
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }
  void close() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
  bool is_open() const { return device_ != 0; }
  void queue(const std::int16_t* samples, std::size_t frames) {
    if (device_ != 0) SDL_QueueAudio(device_, samples, static_cast<Uint32>(frames * kOutputChannels * 2));
  }
  // 88200 queued bytes are 0.5 seconds. Without a device the answer is 0, so the loops that wait
  // for the queue to shrink end at once.
  double queued_seconds() const {
    if (device_ == 0) return 0.0;
    return static_cast<double>(SDL_GetQueuedAudioSize(device_)) / (kOutputRate * kOutputChannels * 2);
  }

 private:
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
};

}  // namespace

// The graph's whole state. The stream and the renderer are borrowed and must stay valid as long as
// the graph may use them; the renderer is touched even by the destructor. The decoding chain is
// built on the caller's thread and then used by the worker, so it may be changed only while no
// worker runs.
struct MovieGraphImpl {
  AsyncStream* stream = nullptr;
  MediaType source_type;
  VideoRenderer* renderer = nullptr;

  // Decoding chain (built by Render).
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  // The demuxer's own read position. seek() only changes this number; the stream itself is moved
  // at the next read.
  std::int64_t io_position = 0;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int video_index = -1, audio_index = -1;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  MediaSubtype video_subtype = MediaSubtype::Other;
  VideoInfoHeader video_info;
  std::uint32_t frame_pitch = 0;
  bool rendered = false;

  // Running.
  std::thread worker;
  std::atomic<bool> stop{false};
  std::atomic<bool> running{false};
  std::atomic<long> volume{0};
  std::atomic<bool> use_clock{true};
  std::atomic<std::uint64_t> frames{0};
  Clock::time_point start_time;
  // Timestamp of the first picture of this run, which counts as time zero.
  std::int64_t first_video_pts = AV_NOPTS_VALUE;
  AudioOut audio_out;

  // Events and their notification.
  std::mutex lock;
  // Shared by GetEvent and the worker's waits, so a wake-up may be meant for the other side and
  // each waiter checks its own condition again.
  std::condition_variable wake;
  std::deque<GraphEvent> events;
  WindowHandle notify_window = nullptr;
  std::uint32_t notify_message = 0;
  std::intptr_t notify_instance = 0;

  ~MovieGraphImpl() {
    // The worker uses the chain, so it must be joined before the chain is freed.
    stop_worker();
    close_chain();
  }

  // Also clears up a half-built chain, since the FFmpeg free calls accept null. The format context
  // goes first because it still refers to io, which it does not free itself under
  // AVFMT_FLAG_CUSTOM_IO.
  void close_chain() {
    if (format) avformat_close_input(&format);
    if (io) {
      // Freed through io, as FFmpeg may have replaced the buffer that render() allocated.
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    sws_freeContext(scaler);
    // sws_freeContext takes the pointer by value, so it has to be cleared by hand to prevent a
    // second free.
    scaler = nullptr;
    swr_free(&resampler);
    rendered = false;
  }

  // Custom I/O: every read is a seek and a read of the stream under its lock.
  static int read_packet(void* opaque, std::uint8_t* buffer, int size) {
    auto* self = static_cast<MovieGraphImpl*>(opaque);
    std::uint32_t got = 0;
    self->stream->Lock();
    HRESULT hr = self->stream->SetPointer(self->io_position);
    if (hr == S_OK) hr = self->stream->Read(buffer, static_cast<std::uint32_t>(size), 0, &got);
    self->stream->Unlock();
    // Any result but S_OK, S_FALSE included, is an I/O error to FFmpeg. A read of no bytes must be
    // turned into AVERROR_EOF, which is how FFmpeg expects the end of data.
    if (hr != S_OK) return AVERROR(EIO);
    if (got == 0) return AVERROR_EOF;
    self->io_position += got;
    return static_cast<int>(got);
  }

  static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<MovieGraphImpl*>(opaque);
    std::int64_t available = 0;
    std::int64_t size = self->stream->Size(&available);
    // AVSEEK_FORCE is a flag added to the mode and is masked off first. AVSEEK_SIZE asks for the
    // length and moves nothing; SEEK_END with -128 on 1000 bytes gives position 872.
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE: return size;
      case SEEK_SET: break;
      case SEEK_CUR: offset += self->io_position; break;
      case SEEK_END: offset += size; break;
      default: return -1;
    }
    if (offset < 0) return -1;
    self->io_position = offset;
    return offset;
  }

  // Gives a context the caller owns, or null when the codec is unknown or will not open; render()
  // treats null as a missing stream.
  AVCodecContext* open_decoder(int index) {
    const AVCodecParameters* par = format->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) return nullptr;
    // Must be set before avcodec_open2; it keeps the decoding on the calling thread.
    ctx->thread_count = 1;
    if (avcodec_parameters_to_context(ctx, par) < 0 || avcodec_open2(ctx, codec, nullptr) < 0) {
      avcodec_free_context(&ctx);
      return nullptr;
    }
    return ctx;
  }

  // Offers the renderer the RGB layouts in order of preference.
  bool connect_video() {
    // The picture size and layout come from the data: only sizes MPEG-1 can
    // have and layouts the converter takes are connected.
    if (!renderer || !video || video->width <= 0 || video->height <= 0 || video->width > kMaxPictureSide ||
        video->height > kMaxPictureSide || video->pix_fmt == AV_PIX_FMT_NONE || !sws_isSupportedInput(video->pix_fmt))
      return false;
    static const struct {
      MediaSubtype subtype;
      AVPixelFormat pixels;
      std::uint16_t bits;
    } kOffers[] = {{MediaSubtype::RGB32, AV_PIX_FMT_BGRA, 32},
                   {MediaSubtype::RGB565, AV_PIX_FMT_RGB565LE, 16},
                   {MediaSubtype::RGB555, AV_PIX_FMT_RGB555LE, 16}};
    for (const auto& offer : kOffers) {
      video_info.biWidth = video->width;
      // A positive height declares a bottom-up picture, which is why present_video turns the rows
      // over.
      video_info.biHeight = video->height;
      video_info.biBitCount = offer.bits;
      MediaType type;
      type.major = MediaMajorType::Video;
      type.subtype = offer.subtype;
      type.format_type = MediaFormatType::VideoInfo;
      // The header is a member, so this pointer stays good after the function returns.
      type.format = &video_info;
      // A layout refused here leads to the next offer, whereas a failure to set an accepted one
      // gives up on video.
      if (renderer->CheckMediaType(&type) != S_OK) continue;
      if (renderer->SetMediaType(&type) != S_OK) return false;
      // Source and target have the same size, so only the pixel layout is converted.
      scaler = sws_getContext(video->width, video->height, video->pix_fmt, video->width, video->height, offer.pixels,
                              SWS_BILINEAR, nullptr, nullptr, nullptr);
      if (!scaler) return false;
      video_subtype = offer.subtype;
      // Bytes in one row: a width of 320 gives 1280 for RGB32 and 640 for the 16-bit layouts.
      frame_pitch = static_cast<std::uint32_t>(video->width) * (offer.bits / 8);
      return true;
    }
    return false;
  }

  // Sets up conversion from whatever the decoder delivers to the interleaved 16-bit stereo that
  // AudioOut plays.
  bool connect_audio() {
    if (!audio) return false;
    AVChannelLayout out_layout;
    av_channel_layout_default(&out_layout, kOutputChannels);
    int rc = swr_alloc_set_opts2(&resampler, &out_layout, AV_SAMPLE_FMT_S16, kOutputRate, &audio->ch_layout,
                                 audio->sample_fmt, audio->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&out_layout);
    if (rc < 0 || swr_init(resampler) < 0) {
      swr_free(&resampler);
      return false;
    }
    return true;
  }

  // Builds the chain anew, so it must not be called while the worker runs. One usable stream is
  // enough: the result is then a VFW_S_ code naming the part left out, and only when both fail is
  // the call an error.
  HRESULT render() {
    if (!stream) return VFW_E_NOT_CONNECTED;
    close_chain();
    // Damaged movie data is expected and handled; the decoders need not say so.
    av_log_set_level(AV_LOG_FATAL);
    io_position = 0;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
    io = buffer ? avio_alloc_context(buffer, kIoBufferSize, 0, this, read_packet, nullptr, seek) : nullptr;
    if (!io) {
      // Until avio_alloc_context succeeds the buffer belongs to this function; afterwards it
      // belongs to io.
      av_free(buffer);
      return E_OUTOFMEMORY;
    }
    format = avformat_alloc_context();
    if (!format) return E_OUTOFMEMORY;
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Naming the demuxer makes FFmpeg read the data as an MPEG program stream without probing for
    // other formats.
    const AVInputFormat* system_stream = av_find_input_format("mpeg");
    if (avformat_open_input(&format, nullptr, system_stream, nullptr) < 0) {
      format = nullptr;  // freed by the failed open
      close_chain();
      return VFW_E_CANNOT_RENDER;
    }
    if (avformat_find_stream_info(format, nullptr) < 0) {
      close_chain();
      return VFW_E_CANNOT_RENDER;
    }
    video_index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    audio_index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (video_index >= 0) video = open_decoder(video_index);
    if (audio_index >= 0) audio = open_decoder(audio_index);
    bool video_ok = connect_video();
    bool audio_ok = connect_audio();
    // The worker tests these pointers, so a freed decoder means that packets of that stream are
    // skipped.
    if (!video_ok) avcodec_free_context(&video);
    if (!audio_ok) avcodec_free_context(&audio);
    if (!video_ok && !audio_ok) {
      close_chain();
      return VFW_E_CANNOT_RENDER;
    }
    rendered = true;
    if (!video_ok) return VFW_S_VIDEO_NOT_RENDERED;
    if (!audio_ok) return VFW_S_AUDIO_NOT_RENDERED;
    return S_OK;
  }

  // Waits until `until` or a stop; false on a stop.
  bool wait_until(Clock::time_point until) {
    std::unique_lock<std::mutex> guard(lock);
    while (!stop.load()) {
      if (Clock::now() >= until) return true;
      // The lock is released while waiting. A wait of 50 ms runs in slices of about 20, 20 and 10
      // ms, with the stop flag checked between them.
      wake.wait_until(guard, std::min(until, Clock::now() + kWaitSlice));
    }
    return false;
  }

  // Returns false only when a stop was asked for; a dropped picture still returns true so that
  // decoding goes on.
  bool present_video(AVFrame* frame, std::vector<std::uint8_t>& top_down, std::vector<std::uint8_t>& sample) {
    std::int64_t pts = frame->best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE && first_video_pts == AV_NOPTS_VALUE) first_video_pts = pts;
    if (use_clock.load() && pts != AV_NOPTS_VALUE) {
      // With a time base of 1/90000 and a first timestamp of 9000, a picture stamped 12600 is due
      // 0.04 seconds after the start. A late picture is not dropped: wait_until returns at once
      // and it is shown.
      double seconds = static_cast<double>(pts - first_video_pts) * av_q2d(format->streams[video_index]->time_base);
      auto due = start_time + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
      if (!wait_until(due)) return false;
    }
    // A picture whose size or layout changed from the connected one is dropped.
    if (frame->width != video->width || frame->height != video->height || frame->format != video->pix_fmt) return true;
    std::size_t rows = static_cast<std::size_t>(video->height);
    // The vectors belong to run_worker and are reused, so pictures of the same size need no new
    // allocation.
    top_down.resize(frame_pitch * rows);
    sample.resize(frame_pitch * rows);
    // Packed RGB has a single plane, so the other three entries stay empty.
    std::uint8_t* dest[4] = {top_down.data(), nullptr, nullptr, nullptr};
    int dest_pitch[4] = {static_cast<int>(frame_pitch), 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, video->height, dest, dest_pitch);
    // A DIB is stored bottom row first.
    for (std::size_t r = 0; r < rows; ++r)
      std::memcpy(sample.data() + r * frame_pitch, top_down.data() + (rows - 1 - r) * frame_pitch, frame_pitch);
    MediaSample s{sample.data(), static_cast<std::uint32_t>(sample.size())};
    renderer->DoRenderSample(&s);
    frames.fetch_add(1);
    return !stop.load();
  }

  // Converts, scales and queues one decoded frame. Without an open device, or with nothing
  // converted, it returns true and the movie goes on silent; false means a stop.
  bool play_audio(AVFrame* frame, std::vector<std::int16_t>& out) {
    if (!audio_out.is_open()) return true;
    // An upper bound per channel that includes samples the resampler still holds; swr_convert
    // returns the real number.
    int room = swr_get_out_samples(resampler, frame->nb_samples);
    if (room <= 0) return true;
    out.resize(static_cast<std::size_t>(room) * kOutputChannels);
    auto* dest = reinterpret_cast<std::uint8_t*>(out.data());
    int got = swr_convert(resampler, &dest, room, const_cast<const std::uint8_t**>(frame->extended_data),
                          frame->nb_samples);
    if (got <= 0) return true;
    long v = volume.load();
    if (v < 0) {
      // The volume is in hundredths of a decibel: -2000 gives a gain of 0.1, -600 about 0.5, and
      // -10000 is silence. It is applied before queueing, so a change is heard only after the
      // sound already queued.
      double gain = v <= -10000 ? 0.0 : std::pow(10.0, static_cast<double>(v) / 2000.0);
      for (int i = 0; i < got * kOutputChannels; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(out[static_cast<std::size_t>(i)] * gain);
    }
    // Holds the worker back while more than half a second is queued. Pictures are decoded on the
    // same thread, so this wait must stay short enough for them.
    while (audio_out.queued_seconds() > kAudioAheadSeconds)
      if (!wait_until(Clock::now() + std::chrono::milliseconds(5))) return false;
    audio_out.queue(out.data(), static_cast<std::size_t>(got));
    return true;
  }

  // Sends a packet (null: flush) to a decoder and handles every frame out.
  bool decode(AVCodecContext* ctx, const AVPacket* packet, AVFrame* frame, std::vector<std::uint8_t>& top_down,
              std::vector<std::uint8_t>& sample, std::vector<std::int16_t>& pcm) {
    if (avcodec_send_packet(ctx, packet) < 0) return true;  // a damaged packet is skipped
    for (;;) {
      int rc = avcodec_receive_frame(ctx, frame);
      // Covers a decoder that wants more input, one that is fully flushed and a decoding error
      // alike; in each case the caller carries on with the next packet.
      if (rc < 0) return true;
      bool go = ctx == video ? present_video(frame, top_down, sample) : play_audio(frame, pcm);
      // Comes before the check of go, so the frame's buffers are released on a stop too.
      av_frame_unref(frame);
      if (!go) return false;
    }
  }

  void run_worker() {
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<std::uint8_t> top_down, sample;
    std::vector<std::int16_t> pcm;
    // If either allocation failed, nothing is decoded but EC_COMPLETE is still posted, so a caller
    // waiting for the end is not left hanging.
    bool go = packet && frame;
    while (go && !stop.load()) {
      if (av_read_frame(format, packet) < 0) break;  // end of the data, or data that cannot be read
      if (video && packet->stream_index == video_index)
        go = decode(video, packet, frame, top_down, sample, pcm);
      else if (audio && packet->stream_index == audio_index)
        go = decode(audio, packet, frame, top_down, sample, pcm);
      av_packet_unref(packet);
    }
    // Decoders hold back frames, for instance pictures waiting to be put in order; the null packet
    // brings out the last ones.
    if (go && !stop.load()) {
      if (video) go = decode(video, nullptr, frame, top_down, sample, pcm);
      if (go && audio) go = decode(audio, nullptr, frame, top_down, sample, pcm);
    }
    // Lets the queued sound play out before completion is reported, because Stop closes the device
    // and drops what is left.
    if (go && !stop.load()) {
      auto limit = Clock::now() + kDrainLimit;
      while (audio_out.queued_seconds() > 0.0 && Clock::now() < limit)
        if (!wait_until(Clock::now() + std::chrono::milliseconds(10))) break;
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    // A run ended by Stop posts no completion.
    if (!stop.load()) post_event(EC_COMPLETE);
  }

  // Queues the event before posting the window message, so that GetEvent finds it when the window
  // reacts. The lock also keeps window, message and instance from changing halfway.
  void post_event(long code) {
    std::lock_guard<std::mutex> guard(lock);
    events.push_back(GraphEvent{code, 0, 0});
    wake.notify_all();
    if (notify_window) post_message_from_thread(notify_window, notify_message, 0, notify_instance);
  }

  // Does no harm when no worker was started, but must not be called from the worker, for instance
  // inside DoRenderSample, as a thread cannot join itself. The renderer's flag stays up during the
  // whole join and is lowered once the worker can no longer call it.
  void stop_worker() {
    if (renderer) renderer->stopping_.store(true, std::memory_order_release);
    {
      std::lock_guard<std::mutex> guard(lock);
      // Set under the lock, so the worker cannot miss the wake-up between checking the flag and
      // going to sleep.
      stop.store(true);
      wake.notify_all();
    }
    if (worker.joinable()) worker.join();
    // Only after the join, since the worker queues sound on this device.
    audio_out.close();
    running.store(false);
    if (renderer) renderer->stopping_.store(false, std::memory_order_release);
  }
};

HRESULT MovieGraph::Create(MovieGraph** out) {
  if (!out) return E_POINTER;
  auto* graph = new MovieGraph();
  graph->impl_ = new MovieGraphImpl();
  *out = graph;
  return S_OK;
}

void MovieGraph::Release() { delete this; }

MovieGraph::~MovieGraph() { delete impl_; }

// Accepts only an MPEG-1 system stream. The pointer is kept and read by the I/O callbacks, and is
// not released here.
HRESULT MovieGraph::AddSourceFilter(AsyncStream* stream, const MediaType& type, const char*) {
  if (!stream) return E_POINTER;
  if (type.major != MediaMajorType::Stream || type.subtype != MediaSubtype::MPEG1System) return VFW_E_CANNOT_RENDER;
  impl_->stream = stream;
  impl_->source_type = type;
  return S_OK;
}

HRESULT MovieGraph::AddRenderer(VideoRenderer* renderer, const char*) {
  if (!renderer) return E_POINTER;
  impl_->renderer = renderer;
  return S_OK;
}

HRESULT MovieGraph::Render() { return impl_->render(); }

HRESULT MovieGraph::Run() {
  MovieGraphImpl& g = *impl_;
  if (!g.rendered) return VFW_E_NOT_CONNECTED;
  // Stays set after the data has ended, until Stop. That matters because assigning to a worker
  // that was not joined would terminate the program.
  if (g.running.load()) return S_OK;
  g.stop.store(false);
  g.start_time = Clock::now();
  // Makes the first picture of a new run due at once. Run does not rewind; reading goes on from
  // where the demuxer stands.
  g.first_video_pts = AV_NOPTS_VALUE;
  // No sound device: the movie plays silent. Without the clock the sound is
  // decoded but not played, so nothing holds the frames back.
  if (g.audio && g.use_clock.load()) g.audio_out.open();
  g.running.store(true);
  // Started last, so the worker sees all the fields set above.
  g.worker = std::thread([&g] { g.run_worker(); });
  return S_OK;
}

HRESULT MovieGraph::Stop() {
  impl_->stop_worker();
  return S_OK;
}

// A timeout of 0 only looks at the queue. With no event the answer is E_ABORT and the outputs are
// left alone. Stop does not empty the queue, so an uncollected event of an earlier run is still
// delivered first.
HRESULT MovieGraph::GetEvent(long* code, std::intptr_t* param1, std::intptr_t* param2, std::uint32_t timeout_ms) {
  if (!code || !param1 || !param2) return E_POINTER;
  MovieGraphImpl& g = *impl_;
  std::unique_lock<std::mutex> guard(g.lock);
  if (g.events.empty() && timeout_ms > 0)
    g.wake.wait_for(guard, std::chrono::milliseconds(timeout_ms), [&g] { return !g.events.empty(); });
  if (g.events.empty()) return E_ABORT;
  GraphEvent e = g.events.front();
  g.events.pop_front();
  *code = e.code;
  *param1 = e.param1;
  *param2 = e.param2;
  return S_OK;
}

// Events carry only zeros as parameters, so there is nothing to free.
HRESULT MovieGraph::FreeEventParams(long, std::intptr_t, std::intptr_t) { return S_OK; }

HRESULT MovieGraph::SetNotifyWindow(WindowHandle window, std::uint32_t message, std::intptr_t instance) {
  // The worker reads these three fields in post_event under the same lock.
  std::lock_guard<std::mutex> guard(impl_->lock);
  impl_->notify_window = window;
  impl_->notify_message = message;
  impl_->notify_instance = instance;
  return S_OK;
}

HRESULT MovieGraph::put_Volume(long volume) {
  if (volume > 0 || volume < -10000) return E_INVALIDARG;
  impl_->volume.store(volume);
  return S_OK;
}

// Set this before Run: pictures follow a change at once, but the decision to open the sound device
// is made only when the run starts.
HRESULT MovieGraph::SetSyncSource(bool use_clock) {
  impl_->use_clock.store(use_clock);
  return S_OK;
}

std::uint64_t MovieGraph::frames_rendered() const { return impl_->frames.load(); }

}  // namespace plat

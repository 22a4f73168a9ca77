// Movie graph stand-in on FFmpeg and SDL2 audio.
//
// The game plays movies through a small filter graph shaped like the one it
// expects: a source filter that reads an AsyncStream (the game's own
// random-access stream over a movie file), a video renderer of the game's
// own (VideoRenderer) that receives every decoded frame, and the graph's own
// audio path. Behind it libavformat demultiplexes the MPEG-1 system stream
// read through a custom I/O context, libavcodec decodes MPEG-1 video and MP2
// audio, libswscale turns each picture into a bottom-up RGB frame (the
// layout of a DIB) and libswresample turns the sound into 16-bit samples for
// an SDL audio device of the graph's own, opened only while it runs.
//
// Threads: Render, Run, Stop, GetEvent and the rest are called on the main
// thread. While running, one worker thread reads, decodes, waits for each
// frame's presentation time on the graph's clock (from Run) and calls the
// renderer's DoRenderSample. At the end of the data (or when the data cannot
// be read further) it queues EC_COMPLETE and posts the notification message
// to the notify window. Stop wakes every wait of the worker (the renderer
// sees stopping() and gives up its own waits) and joins it; every wait is
// timed, so Stop never hangs.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/d3d8.h"
#include "platform/input.h"  // S_FALSE
#include "platform/win.h"

namespace plat {

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT VFW_S_VIDEO_NOT_RENDERED = 0x00040257;
constexpr HRESULT VFW_S_AUDIO_NOT_RENDERED = 0x00040258;
constexpr HRESULT VFW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218u);
constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209u);

// Graph events.
constexpr long EC_COMPLETE = 1;
constexpr long EC_USERABORT = 2;

// The asynchronous reader's stream interface (the source filter reads
// through it). Lock and Unlock keep a seek and its read together.
class AsyncStream {
 public:
  virtual ~AsyncStream() = default;
  virtual HRESULT SetPointer(std::int64_t position) = 0;
  virtual HRESULT Read(std::uint8_t* buffer, std::uint32_t count, int align, std::uint32_t* bytes_read) = 0;
  // Total bytes; *available := the bytes that can be read now.
  virtual std::int64_t Size(std::int64_t* available) = 0;
  virtual std::uint32_t Alignment() = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

enum class MediaMajorType : std::uint8_t { Stream, Video, Audio };
enum class MediaSubtype : std::uint8_t { MPEG1System, RGB32, RGB565, RGB555, Other };
enum class MediaFormatType : std::uint8_t { None, VideoInfo };

// The members of the video information header the renderer reads. A
// positive height is a bottom-up frame (row 0 is the bottom row).
struct VideoInfoHeader {
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;
  std::uint16_t biBitCount = 0;
};

struct MediaType {
  MediaMajorType major = MediaMajorType::Stream;
  MediaSubtype subtype = MediaSubtype::Other;
  MediaFormatType format_type = MediaFormatType::None;
  const VideoInfoHeader* format = nullptr;  // null: no format block
};

// One decoded frame handed to the renderer: its bytes in the connected
// type's layout and their count.
struct MediaSample {
  const std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
};

// The base video renderer. The graph calls these on its worker thread
// (CheckMediaType and SetMediaType also from Render on the main thread).
class VideoRenderer {
 public:
  virtual ~VideoRenderer() = default;
  virtual HRESULT CheckMediaType(const MediaType* type) = 0;
  virtual HRESULT SetMediaType(const MediaType* type) = 0;
  virtual HRESULT DoRenderSample(const MediaSample* sample) = 0;
  // True while the graph stops: a renderer waiting for its consumer must
  // give up and return.
  bool stopping() const { return stopping_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> stopping_{false};
  friend struct MovieGraphImpl;
};

struct MovieGraphImpl;

// The filter graph with its media control, media events and basic audio.
class MovieGraph {
 public:
  static HRESULT Create(MovieGraph** out);
  // Stops the graph and frees it (the stream and the renderer stay the
  // caller's).
  void Release();

  // The source filter over `stream` with the given media type (stream /
  // MPEG-1 system) and the video renderer.
  HRESULT AddSourceFilter(AsyncStream* stream, const MediaType& type, const char* name);
  HRESULT AddRenderer(VideoRenderer* renderer, const char* name);
  // Builds the decoding chain from the source's output. S_OK, or
  // VFW_S_AUDIO_NOT_RENDERED / VFW_S_VIDEO_NOT_RENDERED when one of the two
  // is missing or cannot be played; a failure when neither can.
  HRESULT Render();

  HRESULT Run();
  HRESULT Stop();
  // Takes the next event within timeout_ms (0: no wait); E_ABORT when none.
  HRESULT GetEvent(long* code, std::intptr_t* param1, std::intptr_t* param2, std::uint32_t timeout_ms);
  HRESULT FreeEventParams(long code, std::intptr_t param1, std::intptr_t param2);
  // Events are announced by posting `message` (lParam = instance) to the
  // window; a null window stops the notification.
  HRESULT SetNotifyWindow(WindowHandle window, std::uint32_t message, std::intptr_t instance);
  // Hundredths of a decibel, -10000 (silence) to 0.
  HRESULT put_Volume(long volume);
  // Off: frames are handed over as fast as the renderer takes them, without
  // waiting for their presentation time, and the sound is decoded but not
  // played (benchmarks).
  HRESULT SetSyncSource(bool use_clock);

  // Frames the worker has handed to the renderer so far.
  std::uint64_t frames_rendered() const;

 private:
  MovieGraph() = default;
  ~MovieGraph();
  MovieGraphImpl* impl_ = nullptr;
};

}  // namespace plat

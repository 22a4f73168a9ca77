// A sink for the match's outputs: while it lives, every output the match
// hands to presentation and sound is kept as a value (kind and arguments),
// in order, and goes nowhere else; questions are answered by the table
// installed before, which comes back when the recorder ends.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "match/core/match_output.h"

namespace kvtest {

enum class Out : std::uint8_t {
  kMatchSoundCue,
  kRefereeCue,
  kSoundFrame,
  kCameraKind,
  kSceneCamera,
  kDisplayRequest,
  kReplayFrame,
  kReplaySituation,
  kClearReplayBuffer,
  kGoalEffects,
  kHighlightStep,
  kCommentary,
  kCloseHighlightScenes,
  kReplayTriggerBudget,
  kClearReplayTriggers,
  kReplayCrossingMark,
  kSaveReplayTrigger,
  kCatchReplayTrigger,
  kClearReplayFlag,
  kSplash,
  kDust,
  kNetVertices,
  kNetUpdate,
  kHudShow,
  kHudShowRefresh,
  kHudPrompt,
  kHudFadeEnd,
  kHudKickGauge,
  kHudEventBanner,
  kHudEventBannerPost,
  kHudKickDistance,
  kHudKickDistanceValue,
  kHudAimHelp,
  kClearCameraCues,
  kScoreDisplay,
  kHudPlayerCaption,
  kHudCaptionFade,
  kHudCaptionOff,
  kHudElements,
  kFixedSpotShot,  // a: the spot, b: the player framed
  // a: the count; b: the first entry's side x 10000 + slot off x 100 + slot on.
  kHudSubstitutionNotice,
  kHudSubstitutionNoticeShow,
};

// One output: its kind and up to two whole arguments (a splash keeps its
// size in 1/256, the net vertices their count).
struct RecordedOutput {
  Out kind;
  std::int64_t a = 0;
  std::int64_t b = 0;
  bool operator==(const RecordedOutput&) const = default;
};
void PrintTo(const RecordedOutput& out, std::ostream* os);

// A scene camera target point as set.
struct CameraTarget {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

class OutputRecorder {
 public:
  OutputRecorder();
  ~OutputRecorder();
  OutputRecorder(const OutputRecorder&) = delete;
  OutputRecorder& operator=(const OutputRecorder&) = delete;

  const std::vector<RecordedOutput>& outputs() const;
  // Every fixed-spot shot whole, in order.
  const std::vector<FixedSpotShot>& spot_shots() const;
  // Every scene camera target point, in order.
  const std::vector<CameraTarget>& camera_targets() const;
  // The outputs of one kind, in order.
  std::vector<RecordedOutput> of(Out kind) const;
  // Index of the first output equal to out at or after from, or -1.
  int find(const RecordedOutput& out, int from = 0) const;
  void clear();

 private:
  MatchOutputs before_;
};

}  // namespace kvtest

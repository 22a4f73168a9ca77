#include "writers/scene_script_writer.h"

#include "platform/byte_order.h"
#include "writers/packed_block_writer.h"

namespace writers {

namespace {

using Cmd = SceneScriptCommand;

// Opcodes the scripts below use (director_camera.cpp holds their meaning).
enum Op : std::int32_t {
  kEnd = 0, kGoTo = 1, kIfHeld = 2, kBranch = 4, kTakeShot = 5, kAddPriority = 7, kAddScorePriority = 8,
  kZoom = 9, kViewDistance = 10, kProjectionTarget = 11, kDuration = 12, kSubjectCaller1 = 14,
  kPickTopUnshown = 16, kExtraRadius = 18, kExtraWeight = 19, kSecondCaller2 = 22, kDoNotMarkShown = 23,
  kPathFlags6 = 27, kRandomSpot = 30, kPathCaller1 = 35, kCameraAnim = 37, kMirrorFromMotion = 39,
  kNearClip = 40, kShotCount = 42, kScenePhase = 43, kChance = 44,
};

// The director: pick one of the four best players not yet shown, with his
// team-mates and opponents near him in the frame; the first shot opens on
// a wide spot at a set projection, a chance of the scene (phase 2) is shown
// loose or tight at random, anything else close; every shot lasts 2.4 to
// 5 s with the subject's score added to its priority.
enum DirectorNode : std::int32_t { kStop = 0, kStart, kOpening, kChanceNode, kLoose, kTight, kClose, kShoot };
SceneScriptSpec director_script() {
  SceneScriptSpec s;
  s.nodes = {
      {},
      {{kPickTopUnshown, 4, 0}, {kExtraRadius, 899, 3}, {kExtraWeight, 500, 0}, {kShotCount, 0, 0},
       {kIfHeld, kOpening, 0}, {kScenePhase, 2, 0}, {kBranch, kChanceNode, kClose}},
      {{kDoNotMarkShown, 0, 0}, {kRandomSpot, 40, 0}, {kProjectionTarget, 1200, 2200}, {kGoTo, kShoot, 0}},
      {{kChance, 50, 0}, {kBranch, kLoose, kTight}},
      {{kRandomSpot, 40, 0}, {kViewDistance, 4900, 5300}, {kGoTo, kShoot, 0}},
      {{kRandomSpot, 50, 0}, {kViewDistance, 500, 900}, {kGoTo, kShoot, 0}},
      {{kRandomSpot, 0, 0}, {kViewDistance, 500, 900}, {kGoTo, kShoot, 0}},
      {{kZoom, 800, 0}, {kCameraAnim, 1, 0}, {kDuration, 2400, 5000}, {kAddPriority, 300, 300},
       {kAddScorePriority, 0, 100}, {kTakeShot, 0, 0}, {kEnd, 0, 0}},
  };
  return s;
}

// A scripted situation's player close from a near spot.
SceneScriptSpec situation_first_script() {
  SceneScriptSpec s;
  s.nodes = {{},
             {{kSubjectCaller1, 0, 0}, {kRandomSpot, 0, 0}, {kViewDistance, 600, 1000}, {kZoom, 600, 0},
              {kCameraAnim, 1, 0}, {kDuration, 3000, 7000}, {kAddPriority, 1000, 1000}, {kTakeShot, 0, 0},
              {kEnd, 0, 0}}};
  return s;
}

// A scripted situation's player on a camera path named by the caller.
SceneScriptSpec situation_second_script() {
  SceneScriptSpec s;
  s.nodes = {{},
             {{kSubjectCaller1, 0, 0}, {kSecondCaller2, 0, 0}, {kPathFlags6, 0, 0}, {kPathCaller1, 1, 0},
              {kMirrorFromMotion, 0, 0}, {kNearClip, 0, 0}, {kZoom, 400, 0}, {kDuration, 3000, 7000},
              {kAddPriority, 1000, 1000}, {kTakeShot, 0, 0}, {kEnd, 0, 0}}};
  return s;
}

}  // namespace

std::vector<std::uint8_t> write_scene_script_set(const SceneScriptSetSpec& spec) {
  std::uint32_t node_total = 0, command_total = 0;
  for (const SceneScriptSpec& s : spec.scripts) {
    node_total += static_cast<std::uint32_t>(s.nodes.size());
    for (const auto& n : s.nodes) command_total += static_cast<std::uint32_t>(n.size());
  }
  const std::uint32_t entries = kSceneScriptHeaderBytes;
  const std::uint32_t nodes_at = entries + static_cast<std::uint32_t>(spec.scripts.size()) * kSceneScriptEntryBytes;
  const std::uint32_t commands_at = nodes_at + node_total * kSceneScriptNodeBytes;
  std::vector<std::uint8_t> b(commands_at + command_total * kSceneScriptCommandBytes, 0);
  auto put = [&b](std::uint32_t o, std::uint32_t v) { plat::store_u32_le(b.data() + o, v); };
  put(0, kSceneScriptMagic);
  put(4, static_cast<std::uint32_t>(spec.scripts.size()));
  put(8, entries);
  put(12, node_total);
  put(16, nodes_at);
  put(20, command_total);
  put(24, commands_at);
  std::uint32_t node = 0, command = 0;
  for (std::size_t i = 0; i < spec.scripts.size(); ++i) {
    const SceneScriptSpec& s = spec.scripts[i];
    put(entries + static_cast<std::uint32_t>(i) * kSceneScriptEntryBytes, node);
    put(entries + static_cast<std::uint32_t>(i) * kSceneScriptEntryBytes + 4, static_cast<std::uint32_t>(s.nodes.size()));
    for (const auto& n : s.nodes) {
      put(nodes_at + node * kSceneScriptNodeBytes, command);
      put(nodes_at + node * kSceneScriptNodeBytes + 4, static_cast<std::uint32_t>(n.size()));
      ++node;
      for (const Cmd& c : n) {
        const std::uint32_t o = commands_at + command * kSceneScriptCommandBytes;
        put(o, static_cast<std::uint32_t>(c.opcode));
        put(o + 4, static_cast<std::uint32_t>(c.a));
        put(o + 8, static_cast<std::uint32_t>(c.b));
        ++command;
      }
    }
  }
  return b;
}

SceneScriptSetSpec demo_scene_script_spec() {
  SceneScriptSetSpec spec;
  spec.scripts.resize(kSceneScripts);
  spec.scripts[kDirectorScriptId] = director_script();
  spec.scripts[kSituationFirstScriptId] = situation_first_script();
  spec.scripts[kSituationSecondScriptId] = situation_second_script();
  return spec;
}

std::vector<std::uint8_t> demo_scene_script_file(const DemoContext&) {
  return write_packed_block(write_scene_script_set(demo_scene_script_spec()), 1);
}

}  // namespace writers

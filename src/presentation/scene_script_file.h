// The scene-camera scripts: the stored script set the data generator writes
// and the director camera (kind 22) reads. A script proposes the next shot
// of a scripted scene; see director_camera.h for what the commands do.
//
// The file (little-endian, every count, offset and node number checked
// before use):
//   0  u32 magic "KVSC"
//   4  u32 script count (kSceneScripts)
//   8  u32 offset of the script entries: per script u32 first node, u32 node
//        count (node numbers inside a script count from its first node)
//   12 u32 node count (all scripts)
//   16 u32 offset of the nodes: per node u32 first command, u32 command count
//   20 u32 command count (all nodes)
//   24 u32 offset of the commands, 12 bytes each: i32 opcode, i32 a, i32 b
// Node 0 of every script is the end node and has no commands; a run starts
// at node 1. Every other node ends in a command that always ends the node
// (opcodes 0, 1 and 4), and every node a command names lies in its script,
// so a run never walks past a node or out of its script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "filesys/load_queue.h"

inline constexpr FileId kSceneScriptFile = 0x10F81;
inline constexpr std::uint32_t kSceneScriptMagic = 0x4353564B;  // "KVSC"
inline constexpr std::uint32_t kSceneScriptHeaderBytes = 28;
inline constexpr std::uint32_t kSceneScriptEntryBytes = 8;
inline constexpr std::uint32_t kSceneScriptNodeBytes = 8;
inline constexpr std::uint32_t kSceneScriptCommandBytes = 12;
// More nodes in a script, or commands in a node, than these is not a script.
inline constexpr std::uint32_t kSceneScriptNodeLimit = 64;
inline constexpr std::uint32_t kSceneScriptCommandLimit = 64;

// The scripts of the set, by number.
enum SceneScriptId : int {
  kDirectorScriptId = 0,        // the director of the scripted scenes (script A)
  kSituationFirstScriptId = 1,  // a scripted situation without a path value
  kSituationSecondScriptId = 2, // a scripted situation with one
  kSceneScripts = 3,
};

struct SceneScriptCommand {
  std::int32_t opcode, a, b;
};
// A node: a run of the script's commands.
struct SceneScriptNode {
  std::uint32_t first = 0, count = 0;
};
struct SceneScript {
  std::vector<SceneScriptNode> nodes;  // node 0 the end node
  std::vector<SceneScriptCommand> commands;
};
struct SceneScriptSet {
  SceneScript scripts[kSceneScripts];
};

// True for the opcodes that always end their node (end, go to, branch).
bool scene_command_ends_node(std::int32_t opcode);

// Reads a stored script set. False, with a reason, for anything that does
// not fit: a wrong magic or script count, a table outside the file, a
// script whose nodes lie past the node table or that has no node 1, an end
// node with commands, a node without commands or with too many, a node
// whose last command does not end it, a command naming a node outside its
// script.
bool parse_scene_script_file(const std::uint8_t* data, std::size_t size, SceneScriptSet* out, const char** error);

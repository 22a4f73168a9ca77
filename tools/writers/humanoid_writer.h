// The generated humanoid: a skinned footballer on the 19-bone skeleton of
// the character models (hips, spine, thighs, shins, chest, shoulders, upper
// arms, neck, feet, forearms, head, hands), built from rounded pieces with
// smooth normals in shirt, shorts, skin, sock and boot colours, with a
// separate head mesh, the number on the chest and the name and number on
// the back; and the start-up graphics files that carry it.
#pragma once

#include <cstdint>
#include <vector>

#include "writers/clip_writer.h"
#include "writers/demo_manifest.h"
#include "writers/mesh_writer.h"

namespace writers {

enum HumanoidBone : int {
  kBoneHips = 0, kBoneSpine = 1, kBoneThighL = 2, kBoneThighR = 3, kBoneShinL = 4, kBoneShinR = 5,
  kBoneChest = 6, kBoneShoulderL = 7, kBoneShoulderR = 8, kBoneUpperArmL = 9, kBoneUpperArmR = 10,
  kBoneNeck = 11, kBoneFootL = 12, kBoneFootR = 13, kBoneForearmL = 14, kBoneForearmR = 15,
  kBoneHead = 16, kBoneHandL = 17, kBoneHandR = 18, kHumanoidBones = 19,
};

// Render units, y negative upward, feet at 0: the figure at height scale 1.
inline constexpr float kHumanoidHeight = 98.0f;

struct HumanoidOptions {
  // Nodes of the body part: 19 for the near levels, fewer for the far ones
  // (bones past the count are folded into their parents).
  int nodes = kHumanoidBones;
  std::uint8_t shirt[3] = {200, 30, 30};
  std::uint8_t shorts[3] = {235, 235, 235};
  std::uint32_t key = 0x48554d30;
  // The shirt drawn with the kit texture (texture id 104, the whole kit
  // picture on each face) and a number panel on the chest (texture id 106);
  // shirt and socks are then white under their textures.
  bool kit_textured = false;
  // Skin and hair are material colours as the head colour table stores
  // them: 3/5 of the colour seen, since the default light set-up lights a
  // surface turned up to it about twice over (full colours turned white).
  // Shirt and shorts are given as seen and stored at 3/5 the same way.
  std::uint8_t skin[3] = {134, 103, 84};
  std::uint8_t hair[3] = {36, 24, 15};
  // The head's hair style, 0 to kHairStyles - 1 (see make_humanoid_head).
  int hair_style = 0;
  // A plain body with badges on the chest and the back drawn with this
  // texture id (0 none).
  std::uint16_t badge_texture = 0;
};
inline constexpr int kHairStyles = 4;
// Texture ids of the kit-textured body.
inline constexpr std::uint16_t kHumanoidKitTextureId = 104;
inline constexpr std::uint16_t kHumanoidNumberTextureId = 106;
inline constexpr std::uint16_t kHumanoidBackNumberTextureId = 110;
inline constexpr std::uint16_t kHumanoidNameTextureId = 121;
// An id nothing binds: the plain materials draw untextured under it.
inline constexpr std::uint16_t kHumanoidPlainTextureId = 149;

// Rest position of a bone (render units) and its parent (-1 none).
void humanoid_bone_position(int bone, float out[3]);
int humanoid_bone_parent(int bone);
// The rest pose as local rotations and positions (relative to the parent).
std::vector<BonePose> humanoid_rest_pose();
// A packed-pose clip (every bone with its position) from one pose to
// another over `seconds`.
std::vector<std::uint8_t> write_humanoid_pose_clip(const std::vector<BonePose>& from,
                                                   const std::vector<BonePose>& to, float seconds);
// The body without the head, skinned on the skeleton.
MeshDataSpec make_humanoid_body(const HumanoidOptions& options);
// The head, rigid, in the head bone's space.
MeshDataSpec make_humanoid_head(std::uint32_t key = 0x48454144);
// The head in the skin and hair colours of the options (their key too).
MeshDataSpec make_humanoid_head(const HumanoidOptions& options);
// The face plate: a quad on the front of the head in the head bone's
// space, textured by the face picture (texture id 100) over a material of
// the given colour (the colour the face composition recolours).
inline constexpr std::uint16_t kHumanoidFaceTextureId = 100;
MeshDataSpec make_face_plate(std::uint32_t key, const std::uint8_t colour[3]);
// A flat quad under the feet (drop-shadow mesh).
MeshDataSpec make_drop_shadow_mesh(float size, std::uint32_t key);

// The ball: a sphere of the given radius (render units) textured by the
// ball texture (id 140, the number the ball texture is registered under).
inline constexpr std::uint16_t kBallTextureId = 140;
inline constexpr float kBallRadius = 5.5f;
MeshDataSpec make_ball_mesh(float radius, std::uint32_t key);
// The officials' body: the humanoid in a black kit (no kit texture), with
// the referee's cards, notebook and pencil as sub-parts the model switches
// on and off (hidden by the officials' model set-up).
inline constexpr std::uint16_t kRefereePartCardPairYellow = 1;
inline constexpr std::uint16_t kRefereePartCardPairRed = 2;
inline constexpr std::uint16_t kRefereePartRedCard = 3;
inline constexpr std::uint16_t kRefereePartYellowCard = 4;
inline constexpr std::uint16_t kRefereePartNotebook = 9;
inline constexpr std::uint16_t kRefereePartPencil = 10;
MeshDataSpec make_official_body(const HumanoidOptions& options);
std::vector<std::uint8_t> write_official_body_file(const DemoContext&);
std::vector<std::uint8_t> write_ball_mesh_file(const DemoContext&);
// The scene staff's body (body 104; the stretcher bearers): one level of
// detail, a plain green shirt and dark trousers with badges on chest and
// back (texture id 9901, a picture of the scene texture list), and the head
// on the body as sub-parts the staff model set-up switches: 0 the face,
// 1..4 four hair colours, 5 a cap, 6 the hair at the back.
inline constexpr std::uint16_t kSceneStaffBadgeTextureId = 9901;
inline constexpr std::uint16_t kSceneStaffPartHead = 0;
inline constexpr std::uint16_t kSceneStaffPartFirstHair = 1;
inline constexpr int kSceneStaffHairs = 4;
inline constexpr std::uint16_t kSceneStaffPartCap = 5;
inline constexpr std::uint16_t kSceneStaffPartBackHair = 6;
MeshDataSpec make_scene_staff_body(const HumanoidOptions& options);
std::vector<std::uint8_t> write_scene_staff_body_file(const DemoContext&);

// Start-up graphics files, as the load queue reads them (packed blocks).
std::vector<std::uint8_t> write_startup_anim_list(const DemoContext&);
std::vector<std::uint8_t> write_startup_models_a(const DemoContext&);
std::vector<std::uint8_t> write_startup_shadow_models(const DemoContext&);
std::vector<std::uint8_t> write_startup_accessory_models(const DemoContext&);
std::vector<std::uint8_t> write_startup_morph_models(const DemoContext&);
std::vector<std::uint8_t> write_startup_face_blocks(const DemoContext&);
std::vector<std::uint8_t> write_body_shape_file(const DemoContext&);
std::vector<std::uint8_t> write_texture_list(const DemoContext&);
std::vector<std::uint8_t> write_face_anim_table(const DemoContext&);
std::vector<std::uint8_t> write_humanoid_bodies(const DemoContext&);

}  // namespace writers

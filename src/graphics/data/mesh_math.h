// Small vector, quaternion and ray functions used by the animation,
// skeleton and camera code. Vectors are three floats, quaternions
// (x, y, z, w).
#pragma once

#include <cstdint>

#include "platform/d3dx8.h"

// out := v x u (note the order): out.x = u.z v.y - v.z u.y, and so on.
void vec3_cross(const plat::D3DXVECTOR3* u, plat::D3DXVECTOR3* out, const plat::D3DXVECTOR3* v);
// v turned by q: conjugate(q) x ((v, 0) x q), in D3DX multiplication order.
void quat_rotate_vector(plat::D3DXVECTOR3* out, const plat::D3DXQUATERNION* q, const plat::D3DXVECTOR3* v);
// The rotation that takes unit vector a to unit vector b.
void quat_from_to(plat::D3DXQUATERNION* out, const plat::D3DXVECTOR3* a, const plat::D3DXVECTOR3* b);
void quat_from_angles(plat::D3DXQUATERNION* out, float x, float y, float z);
void quat_nlerp(plat::D3DXQUATERNION* out, const plat::D3DXQUATERNION* a, const plat::D3DXQUATERNION* b, float t);
void quat_slerp(plat::D3DXQUATERNION* out, const plat::D3DXQUATERNION* a, const plat::D3DXQUATERNION* b, float t);
// Moller-Trumbore; 1 when the ray meets the triangle at t >= 0. u, v, t
// are written when their pointers are non-null (even without a hit, once
// computed).
int ray_triangle_hit(const plat::D3DXVECTOR3* origin, const plat::D3DXVECTOR3* direction, const plat::D3DXVECTOR3* a,
                     const plat::D3DXVECTOR3* b, const plat::D3DXVECTOR3* c, float* u, float* v, float* t);
struct ImageBuffer;
// Writes the 32-bit texture number field of an image.
void image_set_texture_number(ImageBuffer* image, std::uint32_t number);

// Small vector and quaternion functions shared by the skeleton, camera and
// mesh code. Quaternions are (x, y, z, w) and products follow the D3DX order:
// D3DXQuaternionMultiply (out, a, b) is the rotation a followed by b.
#pragma once

#include "platform/d3dx8.h"

// out := v x u (note the argument order).
plat::D3DXVECTOR3* vec3_cross(const plat::D3DXVECTOR3* u, plat::D3DXVECTOR3* out, const plat::D3DXVECTOR3* v);
// v turned by q: conjugate(q) applied after (v, 0) and q in D3DX order.
plat::D3DXVECTOR3* quat_rotate_vector(plat::D3DXVECTOR3* out, const plat::D3DXQUATERNION* q,
                                      const plat::D3DXVECTOR3* v);
// The shortest rotation taking unit vector a onto unit vector b.
plat::D3DXQUATERNION* quat_from_to(plat::D3DXQUATERNION* out, const plat::D3DXVECTOR3* a,
                                   const plat::D3DXVECTOR3* b);
// Linear blend on the short arc, then normalised.
plat::D3DXQUATERNION* quat_nlerp(plat::D3DXQUATERNION* out, const plat::D3DXQUATERNION* a,
                                 const plat::D3DXQUATERNION* b, float t);
plat::D3DXQUATERNION* quat_slerp(plat::D3DXQUATERNION* out, const plat::D3DXQUATERNION* a,
                                 const plat::D3DXQUATERNION* b, float t);

inline plat::D3DXQUATERNION quat_conjugate(const plat::D3DXQUATERNION& q) { return {-q.x, -q.y, -q.z, q.w}; }

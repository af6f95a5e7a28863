/*
 * Derives world placement from local values on each call by walking up the parents, and turns
 * world values back into local ones when they are set. The tree itself belongs to the owning
 * GameObject, so parent, child and sibling calls are forwarded to it. For a RectTransform the x
 * and y position come from anchors, pivot and the parent's rect, so resizing a parent can move and
 * resize its descendants.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/scene/GameObject.h"

namespace engine {

Transform* Transform::parent() const {
  GameObject* p = owner->parent();
  return p ? p->transform() : nullptr;
}
int Transform::childCount() const { return owner->childCount(); }
Transform* Transform::GetChild(int index) const {
  GameObject* c = owner->GetChild(index);
  return c ? c->transform() : nullptr;
}
void Transform::SetParent(Transform* parent_, bool worldPositionStays) {
  owner->SetParent(parent_ ? parent_->gameObject() : nullptr, worldPositionStays);
}
int Transform::GetSiblingIndex() const { return owner->GetSiblingIndex(); }
void Transform::SetSiblingIndex(int index) { owner->SetSiblingIndex(index); }
void Transform::SetAsFirstSibling() { owner->SetSiblingIndex(0); }
void Transform::SetAsLastSibling() {
  // A root has no parent whose children could be counted, so a very large index stands for the
  // end.
  owner->SetSiblingIndex(owner->parent() ? owner->parent()->childCount() - 1 : 1 << 30);
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 m = localMatrix();
  // Ancestors multiply from the left, so a point passes through its own local matrix first and the
  // root's last.
  for (const Transform* p = parent(); p; p = p->parent()) m = p->localMatrix() * m;
  return m;
}

Vector3 Transform::position() const { return localToWorldMatrix().Translation(); }

void Transform::SetPosition(Vector3 world) {
  const Transform* p = parent();
  if (!p) {
    SetLocalPosition(world);
    return;
  }
  // Under a parent scaled to nothing every local place is the same world
  // point: the object stays where it is.
  if (const std::optional<Matrix4x4> toLocal = p->worldToLocalMatrix()) SetLocalPosition(toLocal->MultiplyPoint(world));
}

Quaternion Transform::rotation() const {
  Quaternion q = localRot;
  for (const Transform* p = parent(); p; p = p->parent()) q = p->localRot * q;
  return q;
}

void Transform::SetRotation(const Quaternion& world) {
  const Transform* p = parent();
  localRot = p ? p->rotation().Inverse() * world : world;
}

// Multiplies scales per axis and ignores rotation, so it is only approximate under a rotated,
// unevenly scaled parent.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScl;
  for (const Transform* p = parent(); p; p = p->parent()) s = Vector3::Scale(s, p->localScl);
  return s;
}

void Transform::CopyFrom(const Transform& other) {
  localPos = other.localPos;
  localRot = other.localRot;
  localScl = other.localScl;
}

// --- RectTransform -------------------------------------------------------------

void RectTransform::SetOffsetMin(Vector2 v) {
  // The offset must be read before the fields change. With pivot 0.5, moving the minimum by 10
  // shrinks the size by 10 and shifts the anchored position by 5, so the opposite edge stays put.
  Vector2 offset = v - offsetMin();
  sizeDel = sizeDel - offset;
  anchoredPos = anchoredPos + Vector2::Scale(offset, Vector2{1, 1} - piv);
}

void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 offset = v - offsetMax();
  sizeDel = sizeDel + offset;
  anchoredPos = anchoredPos + Vector2::Scale(offset, piv);
}

void RectTransform::Stretch() {
  aMin = {0, 0};
  aMax = {1, 1};
  sizeDel = {0, 0};
  anchoredPos = {0, 0};
}

Rect RectTransform::parentRect() const {
  const Transform* p = parent();
  const RectTransform* pr = p ? p->AsRect() : nullptr;
  return pr ? pr->rect() : Rect{};
}

Rect RectTransform::rect() const {
  Rect pr = parentRect();
  // A parent 200 wide, anchors 0.25 to 0.75 and a size delta of 20 give 200 * 0.5 + 20 = 120. With
  // pivot 0.5, x is then -60: the pivot is the local origin.
  Vector2 size = Vector2::Scale(pr.size(), aMax - aMin) + sizeDel;
  return Rect{-piv.x * size.x, -piv.y * size.y, size.x, size.y};
}

Vector2 RectTransform::anchorReference() const {
  Rect pr = parentRect();
  Vector2 a = aMin + Vector2::Scale(aMax - aMin, piv);
  return pr.min() + Vector2::Scale(pr.size(), a);
}

Vector3 RectTransform::localPosition() const {
  Vector2 p = anchorReference() + anchoredPos;
  return {p.x, p.y, localPos.z};
}

void RectTransform::SetLocalPosition(Vector3 p) {
  // Inverts localPosition(), so only z is kept in localPos.
  anchoredPos = Vector2{p.x, p.y} - anchorReference();
  localPos.z = p.z;
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  Rect r = rect();
  Matrix4x4 m = localToWorldMatrix();
  corners[0] = m.MultiplyPoint({r.x, r.y, 0});
  corners[1] = m.MultiplyPoint({r.x, r.y + r.height, 0});
  corners[2] = m.MultiplyPoint({r.x + r.width, r.y + r.height, 0});
  corners[3] = m.MultiplyPoint({r.x + r.width, r.y, 0});
}

// Axis-aligned bounds of the four corners, so a rotated rect yields a larger box than its own
// size.
Rect RectTransform::WorldRect() const {
  Vector3 c[4];
  GetWorldCorners(c);
  float minX = c[0].x, minY = c[0].y, maxX = c[0].x, maxY = c[0].y;
  for (int i = 1; i < 4; ++i) {
    minX = std::min(minX, c[i].x);
    minY = std::min(minY, c[i].y);
    maxX = std::max(maxX, c[i].x);
    maxY = std::max(maxY, c[i].y);
  }
  return Rect{minX, minY, maxX - minX, maxY - minY};
}

void RectTransform::CopyFrom(const Transform& other) {
  Transform::CopyFrom(other);
  // Copying from a plain transform leaves the anchors, pivot, anchored position and size as they
  // were.
  if (const RectTransform* r = other.AsRect()) {
    aMin = r->aMin;
    aMax = r->aMax;
    piv = r->piv;
    anchoredPos = r->anchoredPos;
    sizeDel = r->sizeDel;
  }
}

}  // namespace engine

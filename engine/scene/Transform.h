#pragma once
// Transform: an object's position, rotation and scale relative to its parent.
// RectTransform: the UI form, laid out inside the parent's rectangle by
// anchors, pivot, anchored position and size delta. A RectTransform whose
// parent has no rectangle lays out inside a zero-size rectangle at the
// parent's origin (the canvas root sets its own size).
//
// The tree itself (parent, children, sibling order) belongs to GameObject;
// the tree operations here forward to it.

#include <optional>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"

namespace engine {

class GameObject;
class RectTransform;

class Transform {
 public:
  explicit Transform(GameObject* owner_) : owner(owner_) {}
  virtual ~Transform() = default;
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return owner; }
  Transform* parent() const;
  int childCount() const;
  Transform* GetChild(int index) const;
  void SetParent(Transform* parent_, bool worldPositionStays = false);
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling();
  void SetAsLastSibling();

  virtual Vector3 localPosition() const { return localPos; }
  virtual void SetLocalPosition(Vector3 p) { localPos = p; }
  Quaternion localRotation() const { return localRot; }
  void SetLocalRotation(const Quaternion& q) { localRot = q; }
  Vector3 localEulerAngles() const { return localRot.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { localRot = Quaternion::Euler(degrees); }
  Vector3 localScale() const { return localScl; }
  void SetLocalScale(Vector3 s) { localScl = s; }

  Vector3 position() const;
  void SetPosition(Vector3 world);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& world);
  Vector3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  Vector3 lossyScale() const;

  Matrix4x4 localMatrix() const { return Matrix4x4::TRS(localPosition(), localRot, localScl); }
  Matrix4x4 localToWorldMatrix() const;
  // Nothing where this object or a parent is scaled to nothing: no local
  // point answers to a world point there.
  std::optional<Matrix4x4> worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
  std::optional<Vector3> InverseTransformPoint(Vector3 p) const {
    const std::optional<Matrix4x4> m = worldToLocalMatrix();
    if (!m) return std::nullopt;
    return m->MultiplyPoint(p);
  }
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  void Translate(Vector3 delta) { SetLocalPosition(localPosition() + delta); }

  virtual RectTransform* AsRect() { return nullptr; }
  virtual const RectTransform* AsRect() const { return nullptr; }
  // Copies the local placement (used by Instantiate).
  virtual void CopyFrom(const Transform& other);

 protected:
  GameObject* owner;
  Vector3 localPos{0, 0, 0};
  Quaternion localRot = Quaternion::identity();
  Vector3 localScl{1, 1, 1};
};

class RectTransform final : public Transform {
 public:
  using Transform::Transform;

  Vector2 anchorMin() const { return aMin; }
  void SetAnchorMin(Vector2 v) { aMin = v; }
  Vector2 anchorMax() const { return aMax; }
  void SetAnchorMax(Vector2 v) { aMax = v; }
  Vector2 pivot() const { return piv; }
  void SetPivot(Vector2 v) { piv = v; }
  Vector2 anchoredPosition() const { return anchoredPos; }
  void SetAnchoredPosition(Vector2 v) { anchoredPos = v; }
  Vector2 sizeDelta() const { return sizeDel; }
  void SetSizeDelta(Vector2 v) { sizeDel = v; }
  // Edges relative to the anchors: offsetMin is the lower-left corner's
  // offset from the lower-left anchor, offsetMax the upper-right one's.
  Vector2 offsetMin() const { return anchoredPos - Vector2::Scale(sizeDel, piv); }
  void SetOffsetMin(Vector2 v);
  Vector2 offsetMax() const { return anchoredPos + Vector2::Scale(sizeDel, Vector2{1, 1} - piv); }
  void SetOffsetMax(Vector2 v);
  // Stretches to fill the parent exactly.
  void Stretch();

  // The rectangle in this object's own space (the pivot at the origin).
  Rect rect() const;
  // The parent's rectangle in the parent's space (zero-size if none).
  Rect parentRect() const;
  // Position of the anchor reference point in the parent's space.
  Vector2 anchorReference() const;

  Vector3 localPosition() const override;
  void SetLocalPosition(Vector3 p) override;

  // Corners in world space: lower-left, upper-left, upper-right, lower-right.
  void GetWorldCorners(Vector3 corners[4]) const;
  // The world-space bounding rectangle of the corners.
  Rect WorldRect() const;

  RectTransform* AsRect() override { return this; }
  const RectTransform* AsRect() const override { return this; }
  void CopyFrom(const Transform& other) override;

 private:
  Vector2 aMin{0.5f, 0.5f}, aMax{0.5f, 0.5f}, piv{0.5f, 0.5f};
  Vector2 anchoredPos{0, 0};
  Vector2 sizeDel{100, 100};
};

}  // namespace engine

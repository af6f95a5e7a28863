#pragma once
// Object: the base of everything that lives in the scene (game objects and
// their components). Each object owns a small shared handle; `Ref<T>` holds
// that handle, so a reference never dangles: it reads as empty once the
// object's memory is gone (at the end of the frame in which it was destroyed).

#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object;

namespace detail {
struct ObjectHandle {
  Object* object = nullptr;  // null once the object is freed
};
}  // namespace detail

class Object {
 public:
  Object() : handle(std::make_shared<detail::ObjectHandle>()) { handle->object = this; }
  // A copy is a new object with its own identity.
  Object(const Object&) : Object() {}
  // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): nothing is copied, each keeps its identity
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() { handle->object = nullptr; }

  // True once Destroy was called; the object stops receiving calls at once
  // and is freed at the end of the frame.
  bool IsDestroying() const { return destroying; }

  const std::shared_ptr<detail::ObjectHandle>& Handle() const { return handle; }

 protected:
  friend class Engine;
  friend class GameObject;
  bool destroying = false;

 private:
  std::shared_ptr<detail::ObjectHandle> handle;
};

// Whether `o` is there and not on its way out: an object marked for
// destruction keeps its memory until the frame ends, but takes part in
// nothing any more.
inline bool IsLive(const Object* o) { return o && !o->IsDestroying(); }

// A weak reference to a scene object. `!ref` means missing or freed: an
// object destroyed this frame still answers until the frame ends.
// `ref.Live()` is the one check for "there and not on its way out".
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) handle = static_cast<const Object*>(target)->Handle();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const {
    if (!handle || !handle->object) return nullptr;
    return static_cast<T*>(static_cast<Object*>(handle->object));
  }
  // The target while it is there and not marked for destruction, else null.
  T* Live() const {
    T* t = Get();
    return t && !static_cast<const Object*>(t)->IsDestroying() ? t : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }
  void Reset() { handle.reset(); }

 private:
  std::shared_ptr<detail::ObjectHandle> handle;
};

// Casts a reference to a more specific kind; empty if the target is not one.
template <class To, class From>
Ref<To> RefCast(const Ref<From>& from) {
  return Ref<To>(dynamic_cast<To*>(from.Get()));
}

}  // namespace engine

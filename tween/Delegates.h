#pragma once
// The callback types the small animators take: a parameterless action, and
// one with a single argument of any kind.

#include <any>
#include <functional>

namespace lw {

class Delegates {
 public:
  Delegates() = delete;
  using Simple = std::function<void()>;
  using OneParam = std::function<void(const std::any&)>;
};

}  // namespace lw

#pragma once
// A multicast callback. Subscribe returns a handle; Unsubscribe takes it.
// Raising calls the subscribers in subscription order; subscribing or
// unsubscribing from inside a callback is safe (a callback removed during a
// raise is not called; one added during a raise waits for the next).
// A handler that throws is logged as an error and the later handlers still
// run: one failing subscriber never leaves the others waiting.

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/log/Log.h"

namespace engine {

using EventHandle = int;

template <class... Args>
class Event {
 public:
  EventHandle Subscribe(std::function<void(Args...)> fn) {
    int id = nextId++;
    subscribers.push_back({id, std::move(fn)});
    return id;
  }
  void Unsubscribe(EventHandle handle) {
    for (auto it = subscribers.begin(); it != subscribers.end(); ++it)
      if (it->id == handle) {
        subscribers.erase(it);
        return;
      }
  }
  void Raise(Args... args) {
    auto snapshot = subscribers;
    for (auto& s : snapshot) {
      if (!IsSubscribed(s.id)) continue;
      try {
        s.fn(args...);
      } catch (const std::exception& e) {
        Log::Error(std::string("An event handler failed (the others still run): ") + e.what());
      } catch (...) {
        Log::Error("An event handler failed (the others still run)");
      }
    }
  }
  void Clear() { subscribers.clear(); }
  bool Empty() const { return subscribers.empty(); }
  int Count() const { return static_cast<int>(subscribers.size()); }
  bool IsSubscribed(EventHandle handle) const {
    for (auto& s : subscribers)
      if (s.id == handle) return true;
    return false;
  }

 private:
  struct Subscriber {
    int id;
    std::function<void(Args...)> fn;
  };
  std::vector<Subscriber> subscribers;
  int nextId = 1;
};

}  // namespace engine

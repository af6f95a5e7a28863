/*
 * Turns component hooks into text entries made of a tag and the hook's name, collected in a
 * Journal that several recorders can share so the order across objects is kept; where a hook has a
 * callback, it runs after the entry is written.
 */
#pragma once
// A component that writes every hook it receives into a shared journal, so
// tests can compare whole call sequences.
#include <string>
#include <vector>

#include "engine/scene/Engine.h"

namespace testsupport {

struct Journal {
  std::vector<std::string> lines;
  void Add(const std::string& line) { lines.push_back(line); }
  // Puts one space between entries and none in front: "aAwake" and "aStart" give "aAwake aStart".
  std::string Joined() const {
    std::string out;
    for (auto& l : lines) out += (out.empty() ? "" : " ") + l;
    return out;
  }
  void Clear() { lines.clear(); }
};

class Recorder : public engine::Component {
 public:
  explicit Recorder(Journal* journal_ = nullptr, std::string tag_ = "") : journal(journal_), tag(std::move(tag_)) {}
  // Not owned, so it must outlive the recorder's last hook. Null switches the entries off, but
  // callbacks still run.
  Journal* journal;
  std::string tag;
  std::function<void(Recorder&)> onUpdate;
  std::function<void(Recorder&)> onAwake;
  std::function<void(Recorder&)> onStart;
  std::function<void(Recorder&)> onDestroy;

 protected:
  void Log(const char* hook) {
    if (journal) journal->Add(tag + hook);
  }
  void Awake() override {
    Log("Awake");
    if (onAwake) onAwake(*this);
  }
  void OnEnable() override { Log("OnEnable"); }
  void OnDisable() override { Log("OnDisable"); }
  void Start() override {
    Log("Start");
    if (onStart) onStart(*this);
  }
  void Update() override {
    Log("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Log("LateUpdate"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void OnDestroy() override {
    Log("OnDestroy");
    if (onDestroy) onDestroy(*this);
  }
};

}  // namespace testsupport

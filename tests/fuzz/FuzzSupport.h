#pragma once
// What the fuzz targets share: a quiet log (a target that logs every input
// runs at a fraction of its speed) and a finding that stops the run with a
// line saying what broke.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/log/Log.h"

namespace fuzzsupport {

inline void QuietLog() { engine::Log::SetEchoToStderr(std::getenv("LW_FUZZ_VERBOSE") != nullptr); }

// A broken promise of the code under test: libFuzzer keeps the input.
[[noreturn]] inline void Finding(const std::string& what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzzsupport

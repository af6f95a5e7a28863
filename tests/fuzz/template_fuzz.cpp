// The template parser and builder: any text either is refused with one line
// or builds a tree under a canvas that runs a frame; nothing throws, hangs,
// crashes or runs out of memory. The store holds the templates of content/
// (the real screens and objects a template may include) and those of
// tests/fuzz/store (templates that include each other many times over).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "core/CoreTestSupport.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Engine.h"
#include "engine/templates/Template.h"
#include "engine/ui/Canvas.h"
#include "ui/UiFrameworkSupport.h"

using namespace lw;

namespace {

// Every service's statics as a fresh start has them: the tests' own list,
// so a new service is reset here as soon as the tests reset it.
void ResetStatics() {
  testsupport::ResetCoreStatics();
  testsupport::ResetUiStatics();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  namespace fs = std::filesystem;
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  const fs::path store = base / ("lw-fuzz-store-" + std::to_string(::getpid()));
  fs::remove_all(store);
  for (const char* from : {LW_FUZZ_CONTENT, LW_FUZZ_STORE})
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
      const fs::path to = store / fs::relative(entry.path(), from);
      fs::create_directories(to.parent_path());
      fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing);
    }
  engine::ResourceStore::SetRoot(store);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto source = engine::Template::Parse(std::string(reinterpret_cast<const char*>(data), size), "Fuzz/Input");
  if (!source) return 0;
  ResetStatics();
  {
    engine::Engine engine;
    engine::GameObject* canvas = engine::GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::Instantiate(*source, canvas);
    engine.Step(1.0f / 60.0f);
    engine.Step(1.0f / 60.0f);
  }
  ResetStatics();
  return 0;
}

/*
 * Shows how much of the packs' data is kept on the device and lets the user start keeping the
 * rest. RemoteStore does the keeping and holds the account; this popup polls its change counter
 * and redraws through Show when the counter or the interface language moves. KeepAll draws at once
 * as well, so the button reacts without waiting for the next frame.
 */
#include "menus/OfflinePacksPopup.h"

#include <algorithm>
#include <cstdio>

#include "core/LanguageManager.h"
#include "core/ResourcesManager.h"
#include "engine/log/Log.h"
#include "engine/resources/RemoteStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace lw {

namespace {

// Counts a megabyte as 1,000,000 bytes: 12,340,000 bytes become "12.3".
std::string Megabytes(double bytes) {
  char out[32];
  std::snprintf(out, sizeof out, "%.1f", bytes / 1e6);
  return out;
}

void Replace(std::string& text, const std::string& placeholder, const std::string& value) {
  // Replaces the first occurrence; a text without the placeholder stays as it is.
  if (const std::size_t at = text.find(placeholder); at != std::string::npos)
    text.replace(at, placeholder.size(), value);
}

void SetActive(engine::GameObject* object, bool active) {
  if (object && object->activeSelf() != active) object->SetActive(active);
}

}  // namespace

void OfflinePacksPopup::KeepAll() {
  if (!engine::RemoteStore::KeepAll()) {
    engine::Log::Warning("OfflinePacksPopup: nothing here keeps the packs' files (only a web page does)");
    return;
  }
  Show();
}

void OfflinePacksPopup::Update() {
  // seenChanges starts at -1 and seenLanguage empty, so that the first frame normally draws.
  if (seenChanges != engine::RemoteStore::changes() || seenLanguage != ResourcesManager::currentLanguageCode()) Show();
}

void OfflinePacksPopup::Show() {
  seenChanges = engine::RemoteStore::changes();
  seenLanguage = ResourcesManager::currentLanguageCode();
  const engine::RemoteStore::KeepProgress progress = engine::RemoteStore::keepProgress();
  running = progress.running;
  // A store of zero bytes counts as fully kept, which also avoids dividing by zero. 30 MB kept of
  // 120 MB gives 0.25.
  fraction = progress.storeBytes > 0
                 ? static_cast<float>(std::clamp(progress.keptBytes / progress.storeBytes, 0.0, 1.0))
                 : 1.0f;
  const bool done = fraction >= 1;
  if (engine::GameObject* fill = progressFill.Live())
    if (engine::RectTransform* rect = fill->rectTransform()) rect->SetAnchorMax({fraction, rect->anchorMax().y});
  if (engine::Text* text = sizeText.Live()) {
    // The order matters: done wins over a failure, and a failure wins over the progress text even
    // when some bytes are kept.
    std::string words = LanguageManager::GetWord(done                                ? "offlinepacksdone"
                                                 : progress.failed                   ? "offlinepacksfailed"
                                                 : running || progress.keptBytes > 0 ? "offlinepackskept"
                                                                                     : "offlinepackssize");
    Replace(words, "%kept%", Megabytes(progress.keptBytes));
    Replace(words, "%size%", Megabytes(progress.storeBytes));
    text->text = words;
  }
  // After a keeping stops short, running is false and the fraction is below 1, so the button
  // returns for another try.
  SetActive(keepButton.Live(), !done && !running);
  SetActive(doneLabel.Live(), done);
}

LW_REGISTER_COMPONENT(OfflinePacksPopup) {
  type.Base("UIPopup")
      .Field("sizeText", &OfflinePacksPopup::sizeText)
      .Field("progressFill", &OfflinePacksPopup::progressFill)
      .Field("keepButton", &OfflinePacksPopup::keepButton)
      .Field("doneLabel", &OfflinePacksPopup::doneLabel)
      .Field("fraction", &OfflinePacksPopup::fraction)
      .Field("running", &OfflinePacksPopup::running)
      .Action("KeepAll", &OfflinePacksPopup::KeepAll);
}

}  // namespace lw

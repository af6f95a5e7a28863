#pragma once
// OfflinePacksPopup: for grown-ups (behind the child lock), the popup
// "OfflinePacksPopup" that keeps every pack on the device, so that the game
// plays them all without the network. It shows how many MB every pack's
// pictures and speech take and, while the page keeps them, a bar that fills
// with what is kept (engine::RemoteStore's keepProgress).
//
// What a caller may rely on:
// - Each frame it shows the page's last account: `fraction` of the bytes
//   kept (1 when nothing is left to keep), `sizeText` with the sizes in MB in
//   the UI language, `keepButton` while something is left to keep and no
//   keeping runs, `doneLabel` once everything is kept.
// - KeepAll asks the page to keep every file (once while a keeping runs);
//   without a page that keeps files it warns and does nothing. A keeping cut
//   short (the network went) says so in `sizeText`, and the button comes back.

#include <string>

#include "engine/scene/Object.h"
#include "ui/UIPopup.h"

namespace engine {
class Text;
}  // namespace engine

namespace lw {

class OfflinePacksPopup : public UIPopup {
 public:
  engine::Ref<engine::Text> sizeText;
  // The bar's fill: its right anchor follows `fraction`.
  engine::Ref<engine::GameObject> progressFill;
  engine::Ref<engine::GameObject> keepButton;
  engine::Ref<engine::GameObject> doneLabel;
  float fraction = 0;
  bool running = false;

  void KeepAll();

 protected:
  void Update() override;

 private:
  void Show();
  int seenChanges = -1;
  std::string seenLanguage;
};

}  // namespace lw

#pragma once
// The catalogue of theme packs, read once at start-up from the packs file
// "ThemePacks/packs".
//
// Readiness: `hasInit` is false until Init has finished (also when the file
// is missing or rejected) and again once the live controller is destroyed.
// onControllerInit is raised once at the end of Init and then emptied, so a
// component that needs the catalogue checks `hasInit` first and otherwise
// subscribes (and unsubscribes when it is destroyed); a handler added after
// Init has run is never called by it.
//
// What a caller may rely on: the packs of `excludedPacks` never reach the
// catalogue; a rejected file leaves the catalogue empty, with one error
// naming the file and line. A family's own packs follow the shipped ones
// (packs/OwnPackCatalogue.h); every pack can be played but a damaged own
// pack.

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"
#include "packs/ThemePack.h"

namespace lw {

class ThemePackController : public engine::Component {
 public:
  // The live controller: the first one constructed while no live one holds
  // it; a later controller does not replace it.
  static engine::Ref<ThemePackController> instance;
  // Pack ids dropped while reading the file.
  static const std::vector<std::string> excludedPacks;
  static bool hasInit;
  // True if a pack that is not hidden has an id beginning with "special".
  static bool hasSpecial;
  static engine::Event<> onControllerInit;

  // The catalogue, in file order.
  std::vector<ThemePack> packList;

  ThemePackController();
  ThemePackController(const ThemePackController& other);
  ~ThemePackController() override;

  // Asks for music track 0, builds the catalogue of the live controller from
  // the packs file, then announces readiness. With no live controller one is
  // made on the app root's object (or an object of its own kept across scene
  // loads), with a warning. The app root's last start-up step.
  static void Init();

  // The first pack with that id, or nothing. Valid until Init runs again.
  const ThemePack* GetPackage(const std::string& id) const;
  // Whether the pack can be played: true for every pack in the catalogue but
  // a damaged own pack.
  bool GetState(const std::string& id) const;
  // The ids of all packs that can be played, in catalogue order, joined by
  // ","; "" for an empty catalogue.
  std::string GetAvailablePackIDs() const;

  // No controller, not ready, no special pack, no subscribers.
  static void ResetStaticsForTests();

 protected:
  void OnDestroy() override;

 private:
  static ThemePackController* LiveInstance();
  static ThemePackController* MakeController();
  void ClaimInstance();
};

}  // namespace lw

/*
 * Hides a store button whose page has no address, and teaches the field codec to read and write
 * the button's page as a name. The codec stands above the registration because a template
 * specialization must be declared before its first use.
 */
#include "menus/StoreButton.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/EnumCodec.h"
#include "menus/StoreLinks.h"

namespace engine {
namespace {
const char* const kPages[] = {"Game", "Maker"};
}
template <>
struct FieldCodec<lw::StoreButton::Page> {
  static bool Read(const nlohmann::json& j, lw::StoreButton::Page& v, const FieldContext&) {
    return ReadEnum(j, v, kPages);
  }
  static nlohmann::json Write(const lw::StoreButton::Page& v, const FieldContext&) { return WriteEnum(v, kPages); }
};
}  // namespace engine

namespace lw {

void StoreButton::Awake() {
  const std::string& address = page == Page::Maker ? StoreLinks::makerPage() : StoreLinks::gamePage();
  if (address.empty()) gameObject()->SetActive(false);
}

LW_REGISTER_COMPONENT(StoreButton) { type.Field("page", &StoreButton::page); }

}  // namespace lw

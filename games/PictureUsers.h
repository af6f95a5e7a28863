#pragma once
// How many live elements show each word picture. Every kind of element that
// shows word pictures keeps one PictureUsers table of its own (its static
// `usedSprites`);
// the last element of that kind to let a picture go hands it back to the
// asset cache, so a picture shown on two pages stays loaded until both are
// gone.
//
// What a caller may rely on:
// - Add counts one more user of the picture (nothing for none).
// - Remove counts one fewer; with the last user it drops the entry,
//   unloads the picture from the asset cache and returns true. A picture the
//   table does not hold is left alone (false): releasing twice never unloads
//   a picture that another element still shows.
// - A table is keyed by the shared picture or by its address; both work.

#include <map>
#include <memory>
#include <type_traits>

#include "core/ResourcesManager.h"
#include "engine/render/Sprite.h"

namespace lw {

namespace picture_users {

template <class Key>
Key KeyOf(const std::shared_ptr<engine::Sprite>& sprite) {
  if constexpr (std::is_pointer_v<Key>)
    return sprite.get();
  else
    return sprite;
}

}  // namespace picture_users

// The table itself: how many users each picture has (a map, so a dump or a
// test reads it as one), with the two ways of counting.
template <class Key = std::shared_ptr<engine::Sprite>>
class PictureUsers : public std::map<Key, int> {
 public:
  // One more user of the picture (nothing for none).
  void Add(const std::shared_ptr<engine::Sprite>& sprite) {
    if (sprite) ++(*this)[picture_users::KeyOf<Key>(sprite)];
  }
  // One fewer; the last one drops the entry, unloads the picture from the
  // asset cache and returns true. A picture the table does not hold is left
  // alone (false).
  bool Remove(const std::shared_ptr<engine::Sprite>& sprite) {
    if (!sprite) return false;
    const auto it = this->find(picture_users::KeyOf<Key>(sprite));
    if (it == this->end()) return false;
    if (it->second > 1) {
      --it->second;
      return false;
    }
    this->erase(it);
    ResourcesManager::Unload(sprite);
    return true;
  }
};

}  // namespace lw

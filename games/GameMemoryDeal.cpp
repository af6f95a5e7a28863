// GameMemory's deal: Rebuild and its routine, the board's geometry and the
// pool of words.
#include <algorithm>
#include <utility>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/render/Sprite.h"
#include "engine/resources/LoadingThread.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/templates/Template.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "games/GameMemory.h"
#include "games/MemoryGamePart.h"

namespace lw {

namespace {

// Each position is swapped with one drawn from the whole array.
void Shuffle(std::vector<int>& values) {
  const int n = static_cast<int>(values.size());
  for (int i = 0; i < n; ++i) std::swap(values[static_cast<size_t>(i)], values[engine::Random::Range(0, n)]);
}

}  // namespace

// --- Sizes --------------------------------------------------------------------------------------

bool GameMemory::CanFill(int setup) const {
  if (setup < 0 || setup >= static_cast<int>(setups.size())) return false;
  const Point grid = setups[static_cast<size_t>(setup)];
  return wordCount() >= grid.x * grid.y / 2;
}

int GameMemory::FittingSetup(int setup) const {
  setup = std::clamp(setup, 0, std::max(0, static_cast<int>(setups.size()) - 1));
  while (setup > 0 && !CanFill(setup)) --setup;
  return setup;
}

std::vector<int> GameMemory::GeneratePool(int uniques) {
  const int n = wordCount();
  if (uniques > n) {
    engine::Log::Warning("GameMemory: a board of " + std::to_string(uniques) + " pairs asked of a list of " +
                         std::to_string(n) + " words; it gets one pair per word");
    uniques = n;
  }
  if (uniques <= 0) return {};
  std::vector<int> words(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) words[static_cast<size_t>(i)] = i;
  Shuffle(words);
  std::vector<int> pool(static_cast<size_t>(2 * uniques));
  for (int i = 0; i < 2 * uniques; ++i) pool[static_cast<size_t>(i)] = words[static_cast<size_t>(i % uniques)];
  Shuffle(pool);
  return pool;
}

void GameMemory::ReleasePreloaded() {
  for (const auto& [word, picture] : preloaded) MemoryGamePart::ReleasePicture(picture);
  preloaded.clear();
}

std::shared_ptr<engine::Sprite> GameMemory::GetPicture(int index) {
  if (const auto it = preloaded.find(index); it != preloaded.end() && it->second) return it->second;
  // Loaded as the word list's GetWordSprite loads it, without its warning,
  // and kept at the size the cards show it (both cards of a pair share it,
  // counted as a user until the deal is done).
  if (!IsWordIndex(index)) return nullptr;
  auto full = ResourcesManager::Load<engine::Sprite>(AssetsPath::ThemePacksAssets, PackPlusId(index));
  if (!full) return nullptr;
  const engine::Vector2 card = BoardCells(currentSetup).card;
  auto shown = MemoryGamePart::CardPicture(full, std::max(card.x, card.y));
  if (shown != full) engine::LoadingThread::Release(std::move(full));
  preloaded[index] = shown;
  MemoryGamePart::CountPicture(shown);
  return shown;
}

// --- Rebuild -------------------------------------------------------------------------------------

void GameMemory::Rebuild() { Rebuild(currentSetup); }

void GameMemory::Rebuild(int setup) {
  if (rebuilding) return;
  if (setup < 0 || setup >= static_cast<int>(setups.size())) {
    engine::Log::Warning("GameMemory: there is no board size " + std::to_string(setup));
    return;
  }
  // The board asked for now replaces whatever a won board had lined up.
  CancelInvoke("Rebuild");
  CancelInvoke("UnlockBoard");
  LockBoard();
  rebuilding = true;
  StartRoutine(RebuildRoutine(setup));
}

void GameMemory::SetLoadingAlpha(float alpha) {
  engine::Text* text = loading.Get();
  if (engine::IsLive(text) && text->color.a != alpha) text->color = text->color.WithAlpha(alpha);
}

engine::Routine GameMemory::RebuildRoutine(int setup) {
  // The old board leaves: every card flies back to the spawn point.
  const int oldCount = static_cast<int>(parts.size());
  for (const auto& card : parts)
    if (engine::IsLive(card.Get())) card->Deactivate();
  parts.clear();
  firstTurned = nullptr;
  secondTurned = nullptr;

  std::shared_ptr<engine::Sprite> back;
  if (!cardBackSprites.empty())
    back = cardBackSprites[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(cardBackSprites.size())))];

  // Never past the word list: the largest size it can fill.
  currentSetup = FittingSetup(setup);
  const Point grid = setups[static_cast<size_t>(currentSetup)];
  if (engine::RectTransform* board = rect()) {
    const float height = board->rect().height;
    const float width = grid.y > 0 ? height * static_cast<float>(grid.x) / static_cast<float>(grid.y) : 0;
    engine::Vector2 size = board->sizeDelta();
    size.x = width - board->parentRect().width * (board->anchorMax().x - board->anchorMin().x);
    board->SetSizeDelta(size);
  }
  const int count = grid.x * grid.y / 2 * 2;
  const std::vector<int> pool = GeneratePool(std::min(count / 2, wordCount()));
  pairsRemaining = static_cast<int>(pool.size()) / 2;
  if (engine::GameObject* empty = emptyState.Get(); engine::IsLive(empty)) empty->SetActive(wordCount() == 0);

  // The loading text comes up over the old cards' flight. Meanwhile the new
  // board's pictures are loaded and their colours read, one a frame, so the
  // deal itself costs no decoding.
  std::vector<int> words;
  for (const int w : pool)
    if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
  ReleasePreloaded();
  size_t next = 0;
  const float e = oldCount > 0 && entryAnimationSpeed > 0 ? 1 / entryAnimationSpeed : 0;
  // With no old board to fly away, the deal is now: the loading thread
  // decodes the pictures beside this one (a later board's come one a frame,
  // which keeps only one full picture in memory at a time).
  if (e == 0)
    for (const int w : words)
      if (IsWordIndex(w)) ResourcesManager::LoadAhead(AssetsPath::ThemePacksAssets, PackPlusId(w));
  float t0 = engine::Time::time + 0.4f * e;
  for (;;) {
    const float alpha = e > 0 ? engine::Mathf::Clamp(engine::Time::time - t0, 0.0f, e) / e : 0;
    SetLoadingAlpha(alpha);
    if (alpha == 1 || e == 0) break;
    if (next < words.size()) {
      // Counted as a user: an old card of the same word that leaves
      // meanwhile does not hand the picture back just before the deal.
      (void)GetPicture(words[next++]);
    }
    co_await engine::EndOfFrame{};
  }

  Deal(currentSetup, pool, back);
  ReleasePreloaded();

  // And goes while the new cards wait out their delay.
  t0 = engine::Time::time;
  for (;;) {
    const float alpha = e > 0 ? 1 - engine::Mathf::Clamp(engine::Time::time - t0, 0.0f, e) / e : 0;
    SetLoadingAlpha(alpha);
    if (alpha == 0 || e == 0) break;
    co_await engine::EndOfFrame{};
  }

  UnlockBoard();
  rebuilding = false;
}

engine::GameObject* GameMemory::CardPrototype() {
  if (prototype && !prototype->IsDestroying()) return prototype.Get();
  if (!partReference) return nullptr;
  if (!prototypeHolder || prototypeHolder->IsDestroying()) {
    prototypeHolder = engine::GameObject::CreateUI(partName + " (prototype)", gameObject());
    prototypeHolder->SetActive(false);
  }
  prototype = engine::Instantiate(*partReference, prototypeHolder.Get());
  return prototype.Get();
}

GameMemory::Cells GameMemory::BoardCells(int setup) {
  engine::RectTransform* board = rect();
  if (!board || setup < 0 || setup >= static_cast<int>(setups.size())) return {};
  const Point grid = setups[static_cast<size_t>(setup)];
  if (grid.x <= 0 || grid.y <= 0) return {};
  const float w = board->rect().width, h = board->rect().height;
  const float gx = w / static_cast<float>(grid.x + 1) * spacing, gy = h / static_cast<float>(grid.y + 1) * spacing;
  return {{gx, gy},
          {(w - gx * static_cast<float>(grid.x + 1)) / static_cast<float>(grid.x),
           (h - gy * static_cast<float>(grid.y + 1)) / static_cast<float>(grid.y)}};
}

void GameMemory::Deal(int setup, const std::vector<int>& pool, const std::shared_ptr<engine::Sprite>& back) {
  engine::RectTransform* board = rect();
  engine::GameObject* parent = gameObject()->parent();
  if (!board || !parent || pool.empty()) return;
  engine::GameObject* model = CardPrototype();
  if (!model) {
    engine::Log::Error("GameMemory: no card template is loaded; the board stays empty");
    pairsRemaining = 0;
    return;
  }
  const Point grid = setups[static_cast<size_t>(setup)];
  const int columns = grid.x, rows = grid.y;
  const float w = board->rect().width, h = board->rect().height;
  const Cells cells = BoardCells(setup);
  const float gx = cells.gap.x, gy = cells.gap.y, cw = cells.card.x, ch = cells.card.y;
  const engine::Vector2 centre = board->anchoredPosition();
  const int count = static_cast<int>(pool.size());
  // A short list (fewer cards than cells) is laid out in the middle of the
  // board in rows of equal length, as few as it needs; a full board fills
  // every cell.
  const int usedRows = (count + columns - 1) / columns;
  const int perRow = (count + usedRows - 1) / usedRows;
  const float rowShift = static_cast<float>(rows - usedRows) * (gy + ch) * 0.5f;
  // Cards lie just above the board, under the buttons, texts and effects.
  const int firstIndex = gameObject()->GetSiblingIndex() + 1;

  for (int i = 0; i < count; ++i) {
    engine::GameObject* o = engine::Instantiate(model, parent);
    MemoryGamePart* card = o ? o->GetComponent<MemoryGamePart>() : nullptr;
    if (!card || !o->rectTransform()) {
      engine::Log::Error("GameMemory: the card template \"" + partReference->name() +
                         "\" has no MemoryGamePart on a UI rectangle");
      if (o) engine::Destroy(o);
      continue;
    }
    o->SetSiblingIndex(firstIndex + i);
    engine::RectTransform* rt = o->rectTransform();
    rt->SetSizeDelta({cw, ch});
    rt->SetLocalScale({1, 1, 1});
    rt->SetAnchorMin({0.5f, 0.5f});
    rt->SetAnchorMax({0.5f, 0.5f});
    const int col = i % perRow, row = i / perRow;
    const int inRow = std::min(perRow, count - row * perRow);
    const float colShift = static_cast<float>(columns - inRow) * (gx + cw) * 0.5f;
    rt->SetAnchoredPosition(
        centre +
        engine::Vector2{-w / 2 + gx * static_cast<float>(col + 1) + cw * (static_cast<float>(col) + 0.5f) + colShift,
                        h / 2 - gy * static_cast<float>(row + 1) - ch * (static_cast<float>(row) + 0.5f) - rowShift});
    parts.emplace_back(card);
    card->Set(this, pool[static_cast<size_t>(i)], spawnPoint.Get(), cardFrontSprite, back,
              static_cast<float>(count - i) * 0.002f, entryAnimationSpeed);
    card->Activate();
  }
}

}  // namespace lw

// Every text the game draws keeps a margin inside its frame (the picture it
// sits on: a balloon, a button, a window, a tile; the screen for a text on
// no picture), the same room from the pictures on its frame beside it (a
// flag beside a language's name), and a wider gap from the pictures drawn
// over a text on no frame (the home button beside a word), in every
// language the game ships, at a tablet's (1024x768), a laptop's (1280x720)
// and a long phone's (1560x720) shape, on the packaged resources: the
// screens and popups in each interface language, then every word of the
// catalogue on the pages of the flashcards and the letter-match game.
//
// What is measured is the ink of the glyphs (Text::inkRect) and its shadow,
// grown by the margin or the gap, against the pixels each picture really
// draws (its mesh and its sprite's alpha), so rounded corners, a balloon's
// outline and the transparent rim round a button count as they look.
// LW_SCENARIO_DIR=folder keeps a screenshot of each screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/LanguageManager.h"
#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "engine/math/Mathf.h"
#include "engine/render/Sprite.h"
#include "engine/resources/RemoteStore.h"
#include "engine/text/Unicode.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "games/CarouselGame.h"
#include "games/FlashcardsGamePart.h"
#include "games/GameFlashcards.h"
#include "games/GameMatch.h"
#include "games/MatchGamePart.h"
#include "games/PackagedGame.h"
#include "packs/ThemePackController.h"
#include "ui/ScreenManager.h"
#include "ui/UIPopup.h"
#include "ui/UIScreenBase.h"
#include "ui/UIShadow.h"

using namespace lw;

namespace {

using engine::Rect;
using engine::Vector2;
using testsupport::PackagedGame;

// The room between a text's ink and its frame's edge (or the screen's), and
// the wider gap to any other picture beside it, so the two never read as
// one: a share of the text's size, within these many canvas units.
struct Spacing {
  float perSize, least, most;
  float For(float size) const { return std::clamp(perSize * size, least, most); }
};
constexpr Spacing kMargin{0.2f, 12, 16};
constexpr Spacing kGap{0.3f, 12, 20};
// A point is on a picture where the picture draws it at least this opaque
// (a slot's hollow is a faint shade), and a picture is seen when its colour
// is at least kSeen opaque.
constexpr float kDrawn = 0.05f;
constexpr float kSeen = 0.5f;
// Samples along the edges of a grown text box, and over it, in canvas units.
constexpr float kEdgeStep = 2;
constexpr float kAreaStep = 4;

struct Shape {
  int w, h;
};
constexpr Shape kShapes[] = {{1024, 768}, {1280, 720}, {1560, 720}};

std::string Name(const Shape& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }
void PrintTo(const Shape& s, std::ostream* os) { *os << Name(s); }

// The 2D affine map that `f` is, from where it takes three points.
template <class F>
engine::Affine2 AffineOf(F f) {
  const Vector2 o = f(Vector2{0, 0}), x = f(Vector2{1, 0}) - o, y = f(Vector2{0, 1}) - o;
  return {x.x, y.x, x.y, y.y, o.x, o.y};
}

bool Live(const engine::GameObject* o) { return o && !o->IsDestroying() && o->activeInHierarchy(); }

float GroupAlpha(const engine::GameObject* o) { return engine::CanvasGroup::AlphaAt(o); }

// A picture that draws something: a loaded sprite, seen.
bool Visible(engine::Image* image) {
  if (!image || !image->isActiveAndEnabled() || !Live(image->gameObject())) return false;
  if (!image->sprite || image->sprite->missing()) return false;
  return image->color.a * GroupAlpha(image->gameObject()) > kSeen;
}

// What a picture draws, as triangles of its own mesh (its shadow left out:
// a text may sit on a shadow) in its own space, with the sprite's pixels.
class Drawing {
 public:
  // `withShadow`: the picture's shadow counts as part of it (a neighbour's
  // does; a frame's does not, a text may sit on it).
  Drawing(engine::Image& image, const engine::Canvas& canvas, bool withShadow) {
    const auto inverse = image.transform()->worldToLocalMatrix();
    if (!inverse) return;  // scaled to nothing: it draws nothing
    toLocal = AffineOf([&](Vector2 p) {
      const engine::Vector3 l = inverse->MultiplyPoint(canvas.CanvasToWorld(p));
      return Vector2{l.x, l.y};
    });
    const engine::Color32 own = engine::Color32::From(image.color);
    engine::Mesh& mesh = image.GetMesh();
    for (size_t i = 0; i + 2 < mesh.vertices.size(); i += 3) {
      const engine::UIVertex* v = &mesh.vertices[i];
      bool mine = true;
      for (int k = 0; k < 3; ++k)
        mine = mine && v[k].color.r == own.r && v[k].color.g == own.g && v[k].color.b == own.b;
      if (!mine && !withShadow) continue;
      Triangle t;
      for (int k = 0; k < 3; ++k) {
        t.p[k] = {v[k].position.x, v[k].position.y};
        t.uv[k] = v[k].uv;
        t.alpha[k] = v[k].color.a / 255.0f;
      }
      const engine::TextureSource* texture =
          v[0].texture < mesh.textures.size() ? mesh.textures[v[0].texture] : nullptr;
      t.pixels = texture ? texture->surface() : nullptr;
      t.lo = {std::min({t.p[0].x, t.p[1].x, t.p[2].x}), std::min({t.p[0].y, t.p[1].y, t.p[2].y})};
      t.hi = {std::max({t.p[0].x, t.p[1].x, t.p[2].x}), std::max({t.p[0].y, t.p[1].y, t.p[2].y})};
      triangles.push_back(t);
    }
  }

  // How opaque the picture draws the canvas point (0..1).
  float Coverage(Vector2 point) const {
    const Vector2 p = toLocal.Apply(point);
    float best = 0;
    for (const Triangle& t : triangles) {
      if (p.x < t.lo.x - 1e-3f || p.y < t.lo.y - 1e-3f || p.x > t.hi.x + 1e-3f || p.y > t.hi.y + 1e-3f) continue;
      const Vector2 a = t.p[0], b = t.p[1], c = t.p[2];
      const float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
      if (std::fabs(d) < 1e-9f) continue;
      const float wa = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / d;
      const float wb = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / d;
      const float wc = 1 - wa - wb;
      if (wa < -1e-4f || wb < -1e-4f || wc < -1e-4f) continue;
      float texel = 1;
      if (const SDL_Surface* s = t.pixels) {
        const Vector2 uv = t.uv[0] * wa + t.uv[1] * wb + t.uv[2] * wc;
        const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(s->w)), 0, s->w - 1);
        const int y = std::clamp(static_cast<int>(uv.y * static_cast<float>(s->h)), 0, s->h - 1);
        texel = static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3] / 255.0f;
      }
      best = std::max(best, texel * (wa * t.alpha[0] + wb * t.alpha[1] + wc * t.alpha[2]));
    }
    return best;
  }

 private:
  struct Triangle {
    Vector2 p[3], uv[3];
    float alpha[3];
    Vector2 lo, hi;
    const SDL_Surface* pixels = nullptr;
  };
  engine::Affine2 toLocal;
  std::vector<Triangle> triangles;
};

// The ink and the shadow a UIShadow casts of it, in the text's own space.
Rect WithShadow(engine::Text& text, Rect ink) {
  const UIShadow* shadow = text.GetComponent<UIShadow>();
  if (!shadow || !shadow->isActiveAndEnabled() || ink.width <= 0) return ink;
  const float radians = (shadow->angle - text.transform()->eulerAngles().z) * engine::Mathf::Deg2Rad;
  const Vector2 shift{std::cos(radians) * shadow->range, std::sin(radians) * shadow->range};
  const Vector2 lo{std::min(ink.x, ink.x + shift.x), std::min(ink.y, ink.y + shift.y)};
  const Vector2 hi{std::max(ink.x + ink.width, ink.x + ink.width + shift.x),
                   std::max(ink.y + ink.height, ink.y + ink.height + shift.y)};
  return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool IsAncestor(const engine::GameObject* maybe, const engine::GameObject* of) {
  for (const engine::GameObject* o = of; o; o = o->parent())
    if (o == maybe) return true;
  return false;
}

// The picture a text sits on: the nearest one above it that draws.
engine::Image* FrameOf(const engine::GameObject* text) {
  for (const engine::GameObject* o = text->parent(); o; o = o->parent())
    if (engine::Image* image = o->GetComponent<engine::Image>(); Visible(image)) return image;
  return nullptr;
}

// The screen or popup a text belongs to; its pictures are the neighbours.
const engine::GameObject* RootOf(const engine::GameObject* text) {
  const engine::GameObject* last = text;
  for (const engine::GameObject* o = text; o; o = o->parent()) {
    if (o->GetComponent<UIScreenBase>()) return o;
    last = o;
  }
  return last;
}

bool Contains(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
         inner.x + inner.width <= outer.x + outer.width + 0.5f &&
         inner.y + inner.height <= outer.y + outer.height + 0.5f;
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// One text as drawn: where its grown ink box lies, in the text's own space
// and on the canvas.
struct Measured {
  engine::Affine2 toCanvas;  // from the text's own space
  Rect ink;                  // the text's own space
  float scale;               // canvas units per unit of its own space
  float margin, gap;         // canvas units
  Vector2 ToCanvas(Vector2 local) const { return toCanvas.Apply(local); }
  // The ink box grown by `grow` canvas units, as canvas points along its
  // edges (edges) or over it (area).
  std::vector<Vector2> Samples(float grow, bool area) const {
    const float g = grow / scale;
    const Rect r{ink.x - g, ink.y - g, ink.width + 2 * g, ink.height + 2 * g};
    const float step = (area ? kAreaStep : kEdgeStep) / scale;
    const int nx = std::max(1, static_cast<int>(std::ceil(r.width / step)));
    const int ny = std::max(1, static_cast<int>(std::ceil(r.height / step)));
    std::vector<Vector2> out;
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i)
        if (area || i == 0 || j == 0 || i == nx || j == ny)
          out.push_back(ToCanvas({r.x + r.width * static_cast<float>(i) / static_cast<float>(nx),
                                  r.y + r.height * static_cast<float>(j) / static_cast<float>(ny)}));
    return out;
  }
  Rect CanvasBox(float grow) const {
    Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (Vector2 p : Samples(grow, false)) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
};

std::string Quote(const engine::Text& t) {
  std::string s = t.text;
  std::replace(s.begin(), s.end(), '\n', ' ');
  return "'" + s + "'";
}

// The largest room (in whole canvas units, below `wanted`) a test grants.
template <class Fits>
int Room(float wanted, Fits fits) {
  int lo = 0, hi = static_cast<int>(wanted);  // fits(lo) is taken as true, fits(wanted) failed
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    (fits(static_cast<float>(mid)) ? lo : hi) = mid;
  }
  return lo;
}

// Every fault of every drawn text of the scene (or of those in `only`), one
// line each.
std::vector<std::string> TextFaults(engine::Engine& engine, const std::vector<engine::Text*>& only = {}) {
  std::vector<std::string> faults;
  std::map<std::pair<engine::Image*, bool>, std::unique_ptr<Drawing>> drawings;
  auto drawingOf = [&](engine::Image& image, bool withShadow) -> const Drawing& {
    auto& d = drawings[{&image, withShadow}];
    if (!d) d = std::make_unique<Drawing>(image, *engine::Canvas::RootCanvasOf(image.gameObject()), withShadow);
    return *d;
  };
  std::map<const engine::GameObject*, std::optional<Rect>> rects;
  auto rectOf = [&](const engine::GameObject* o) -> const std::optional<Rect>& {
    auto it = rects.find(o);
    if (it == rects.end()) it = rects.emplace(o, engine::Canvas::CanvasRectOf(o)).first;
    return it->second;
  };
  // Drawing order: later in the tree is drawn over earlier.
  std::map<const engine::GameObject*, int> order;
  std::function<void(const engine::GameObject&)> number = [&](const engine::GameObject& o) {
    order[&o] = static_cast<int>(order.size());
    for (const auto& child : o.Children()) number(*child);
  };
  for (const auto& root : engine.Roots()) number(*root);
  for (engine::Text* text : only.empty() ? engine.FindObjectsOfType<engine::Text>() : only) {
    engine::GameObject* object = text->gameObject();
    if (!text->isActiveAndEnabled() || !Live(object)) continue;
    if (text->color.a * GroupAlpha(object) < 0.1f) continue;
    const engine::Canvas* canvas = engine::Canvas::RootCanvasOf(object);
    if (!canvas) continue;
    const Rect ink = WithShadow(*text, text->inkRect());
    if (ink.width <= 0 || ink.height <= 0) continue;
    const float scale = std::fabs(object->transform()->lossyScale().x);
    if (scale < 0.05f) continue;  // a closed balloon
    const engine::Matrix4x4 toWorld = object->transform()->localToWorldMatrix();
    const Measured m{AffineOf([&](Vector2 p) {
                       return canvas->WorldToCanvas(toWorld.MultiplyPoint({p.x, p.y, 0}));
                     }),
                     ink, scale, kMargin.For(text->layout().fontSize * scale),
                     kGap.For(text->layout().fontSize * scale)};
    const Vector2 size = canvas->size();
    const Rect screen{0, 0, size.x, size.y};
    if (!Overlap(m.CanvasBox(0), screen)) continue;  // a page off the screen
    const std::string who = object->Path() + " " + Quote(*text);

    auto onScreen = [&](float grow) {
      for (Vector2 p : m.Samples(grow, false))
        if (!screen.Contains(p)) return false;
      return true;
    };
    if (!onScreen(m.margin))
      faults.push_back(who + ": " + std::to_string(Room(m.margin, onScreen)) + " units from the screen's edge");

    engine::Image* frame = FrameOf(object);
    if (frame) {
      const Drawing& drawn = drawingOf(*frame, false);
      auto inside = [&](float grow) {
        for (Vector2 p : m.Samples(grow, false))
          if (drawn.Coverage(p) < kDrawn) return false;
        return true;
      };
      if (!inside(m.margin))
        faults.push_back(who + ": " + std::to_string(Room(m.margin, inside)) + " units inside its frame " +
                         frame->gameObject()->name);
    }

    const std::optional<Rect> frameBox = frame ? rectOf(frame->gameObject()) : std::optional<Rect>(screen);
    // A text on a frame keeps its margin from what lies on that frame or
    // over it; one on no frame keeps the wider gap from what lies over it.
    const float gap = frame ? m.margin : m.gap;
    const Rect grown = m.CanvasBox(gap);
    for (engine::Image* other : RootOf(object)->GetComponentsInChildren<engine::Image>()) {
      if (other == frame || !Visible(other) || IsAncestor(other->gameObject(), object)) continue;
      // What lies under the text counts only beside it on its own frame (a
      // flag beside a name); a decoration behind it does not.
      const bool over = order[other->gameObject()] > order[object];
      const bool onFrame = frame && other->gameObject()->parent() == frame->gameObject();
      if (!over && !onFrame) continue;
      const std::optional<Rect>& box = rectOf(other->gameObject());
      if (!box || !Overlap(*box, grown) || (frameBox && Contains(*box, *frameBox))) continue;
      const Drawing& drawn = drawingOf(*other, true);
      auto clear = [&](float grow) {
        const std::vector<Vector2> points = m.Samples(grow, true);
        for (Vector2 p : points)
          if (box->Contains(p) && drawn.Coverage(p) >= kDrawn) return false;
        return true;
      };
      if (!clear(gap))
        faults.push_back(who + ": " + std::to_string(Room(gap, clear)) + " units from " + other->gameObject()->Path());
    }
  }
  return faults;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += "  " + l + "\n";
  return out;
}

class TextMargins : public ::testing::TestWithParam<Shape> {
 protected:
  void Check(PackagedGame& game, const std::string& what) {
    const std::vector<std::string> faults = TextFaults(game.engine);
    EXPECT_TRUE(faults.empty()) << what << " at " << Name(GetParam()) << ":\n" << Lines(faults);
  }
};

// The screens and popups, each made afresh in each interface language.
TEST_P(TextMargins, EveryScreenAndPopupInEveryInterfaceLanguage) {
  testsupport::ScratchDir scratch;
  const Shape shape = GetParam();
  PackagedGame game(testsupport::ScenarioFolder(scratch, "text-margins-" + Name(shape)), shape.w, shape.h);
  game.Run("wait 1");
  ScreenManager* manager = ScreenManager::instance.Get();
  ASSERT_TRUE(manager);
  auto closePopups = [&] {
    for (auto& popup : manager->popups)
      if (popup) popup->End();
    game.Run("wait 0.8");
  };
  closePopups();
  // The keeping of every pack cut short: its popup's longest words.
  engine::RemoteStore::SetKeepProgress({.storeBytes = 26.01e6, .keptBytes = 13.57e6, .failed = true});
  // Pictures to look at only when they are kept.
  const std::string shot = std::getenv("LW_SCENARIO_DIR") ? "\nscreenshot " : "\n# ";
  for (std::string_view code : ResourcesManager::availableLanguages) {
    const std::string language(code);
    ResourcesManager::SetLanguage(language);
    for (const char* popup : {"LanguagePopup", "ChildLockPopup", "RatePopup", "OfflinePopup", "OfflinePacksPopup",
                              "GrownUpsCorner", "ConfirmPopup"}) {
      manager->LoadPopup(popup);
      game.Run("wait 1" + shot + language + "-" + popup + ".png");
      Check(game, std::string(popup) + " in " + language);
      closePopups();
    }
    // The game screens without words: what they show over an empty selection.
    GameSettings::selectedPacks = "";
    for (const std::string screen :
         {"MainMenu", "PackMenu", "GameFlashcards", "GameMatch", "GameMemory", "PackEditor"}) {
      manager->ChangeScreenForced(screen, 0);
      game.Run("wait 1.2" + shot + language + "-" + screen + ".png");
      Check(game, screen + " in " + language);
    }
    manager->ChangeScreenForced("MainMenu", 0);
  }
  engine::RemoteStore::Clear();
  EXPECT_EQ(game.log.Count(engine::LogLevel::Error), 0);
}

// Word `index` as the current page, at rest in the middle of the screen.
engine::GameObject* Show(CarouselGame& game, int index) {
  game.RemovePart(game.currentIndex);
  game.currentIndex = index;
  engine::RectTransform* part = game.CreatePart(index);
  game.SetOffset(part, 0);
  return part ? part->gameObject() : nullptr;
}

// The texts of a page that show the word in the other languages.
std::vector<engine::Text*> OtherLanguageTexts(engine::GameObject& page) {
  std::vector<engine::Text*> out;
  if (auto* card = page.GetComponent<FlashcardsGamePart>())
    for (const auto& t : {card->partFirstText, card->partSecondText, card->partLang1, card->partLang2})
      if (t) out.push_back(t.Get());
  if (auto* part = page.GetComponent<MatchGamePart>())
    for (const auto& t : {part->partFirstText, part->partSecondText})
      if (t) out.push_back(t.Get());
  return out;
}

struct ModeCase {
  Shape shape;
  int mode;  // 1 flashcards, 2 letter-match
};

std::string Name(const ModeCase& c) {
  return (c.mode == 1 ? "Flashcards" : "Match") + std::string("At") + Name(c.shape);
}
void PrintTo(const ModeCase& c, std::ostream* os) { *os << Name(c); }

class WordMargins : public ::testing::TestWithParam<ModeCase> {};

// Every word of the catalogue on its page: in each learning language its
// letters (and the leading words of a long phrase), and in every language
// the words and language names beside the picture.
TEST_P(WordMargins, EveryWordOfTheCatalogueInEveryLanguage) {
  testsupport::ScratchDir scratch;
  const ModeCase c = GetParam();
  PackagedGame game(testsupport::ScenarioFolder(scratch, "word-margins-" + Name(c)), c.shape.w, c.shape.h);
  const std::string everything = ThemePackController::instance->GetAvailablePackIDs();
  game.Enter(c.mode, everything);
  CarouselGame* carousel = c.mode == 1 ? static_cast<CarouselGame*>(GameFlashcards::flashcards.Get())
                                       : static_cast<CarouselGame*>(GameMatch::match.Get());
  ASSERT_TRUE(carousel);
  std::map<std::string, int> faultsPerLanguage;
  auto report = [&](const std::string& language, const std::vector<std::string>& faults, const std::string& word) {
    if (faults.empty() || faultsPerLanguage[language]++ >= 5) return;  // a few of each language are enough to see
    ADD_FAILURE() << word << " in " << language << " at " << Name(c.shape) << ":\n" << Lines(faults);
  };
  for (const char* learning : {"pt", "en", "es", "de", "fr", "it"}) {
    for (int i = 0; i < carousel->wordCount(); ++i) carousel->RemovePart(i);
    Settings::SetLearningLanguage(learning);
    carousel->Init(everything);
    for (int index = 0; index < carousel->wordCount(); ++index) {
      ASSERT_TRUE(Show(*carousel, index));
      game.Run("frames 1");
      report(learning, TextFaults(game.engine), carousel->GetWordString(0, index));
    }
  }
  // The words beside the picture in every language, on one page.
  engine::GameObject* page = Show(*carousel, 0);
  ASSERT_TRUE(page);
  game.Run("frames 1");
  const std::vector<engine::Text*> others = OtherLanguageTexts(*page);
  ASSERT_FALSE(others.empty());
  for (std::string_view code : ResourcesManager::availableLanguages) {
    const std::string language(code);
    const std::string name = LanguageManager::GetWord(language, "languageupper");
    for (int index = 0; index < carousel->wordCount(); ++index) {
      const std::string word =
          engine::Unicode::ToUpper(carousel->gameParts[static_cast<size_t>(index)].GetWordString(language));
      auto* card = page->GetComponent<FlashcardsGamePart>();
      for (engine::Text* t : others)
        t->text = card && (t == card->partLang1.Get() || t == card->partLang2.Get()) ? name : word;
      report(language + " beside the picture", TextFaults(game.engine, others), word);
    }
  }
  EXPECT_EQ(game.log.Count(engine::LogLevel::Error), 0);
}

std::vector<ModeCase> ModeCases() {
  std::vector<ModeCase> out;
  for (int mode : {1, 2})
    for (const Shape& s : kShapes) out.push_back({s, mode});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Modes, WordMargins, ::testing::ValuesIn(ModeCases()),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return Name(info.param); });

INSTANTIATE_TEST_SUITE_P(Shapes, TextMargins, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) { return "At" + Name(info.param); });

}  // namespace

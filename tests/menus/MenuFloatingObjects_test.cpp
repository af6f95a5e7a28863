// The main menu's toys on a fixed step, with real physics: thumbnails chosen
// from the catalogue (a pack without words gives number 1, an empty
// catalogue nothing), the rise and the sink, grabbing only on layer 8, two
// fingers at once, a fling that stays on the screen and ends at rest without
// a body, Hide in the middle of a drag, and a quick Show that keeps them.
#include "menus/MenuFloatingObjects.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MenuTestSupport.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Sprite.h"
#include "engine/resources/LoadingThread.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteRenderer.h"
#include "menus/MenuActions.h"
#include "menus/MenuServicesDump.h"
#include "menus/MenuStaticObjects.h"
#include "menus/MenuViewAnchor.h"
#include "packs/ThemePackController.h"

using namespace lw;

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// Fixture for the toys and the decorations. The helpers build on one another in a fixed order: the
// catalogue, then the scene, then the toys, then one step in which the toys start. A toy picks its
// thumbnail from the catalogue as it starts, so a catalogue put in later would come too late.
class ToysTest : public testsupport::MenuTest {
 protected:
  // The catalogue from `fixture`, with a 16-pixel thumbnail for numbers 1
  // to 3 of every pack the fixtures know.
  void UseCatalogue(const std::string& fixture) {
    statics.resources.PutFixture("ThemePacks/packs.xml", fixture);
    const std::string dot = testsupport::ReadFile(testsupport::Fixture("render/dot.png"));
    for (const char* pack : {"animals", "food", "special-summer", "empty", "a"})
      for (int n = 1; n <= 3; ++n)
        statics.resources.Put(std::string("ThemePacks/assets/") + pack + "/" + std::to_string(n) + "_thumb.png", dot);
    GameObject::Create("Catalogue")->AddComponent<ThemePackController>();
    // The catalogue's XML and its thumbnails are in place before Init, so whatever is picked
    // afterwards can be loaded. The same dot stands behind 15 paths, 5 packs by 3 numbers, so a
    // test can tell pictures apart by path but not by look.
    ThemePackController::Init();
  }
  // The toys at their resting places (world units); each 16-pixel thumbnail
  // is drawn 8 times larger, a circle of radius 64.
  MenuFloatingObjects* MakeToys(std::vector<Vector2> places) {
    // The children get their place, scale, layer and renderer before the component goes onto the
    // root. Tests then count on the order of creation: place i belongs to rends[i].
    GameObject* root = GameObject::Create("Toys");
    for (size_t i = 0; i < places.size(); ++i) {
      GameObject* toy = GameObject::Create("Toy " + std::to_string(i), root);
      toy->transform()->SetLocalPosition(Vector3(places[i].x, places[i].y, 0));
      toy->transform()->SetLocalScale({8, 8, 1});
      toy->layer = 8;
      toy->AddComponent<engine::SpriteRenderer>();
    }
    return root->AddComponent<MenuFloatingObjects>();
  }
  void SetUpToys(std::vector<Vector2> places, const std::string& catalogue = "resources/ThemePacks/packs.xml") {
    UseCatalogue(catalogue);
    StartScene();
    toys = MakeToys(std::move(places));
    Step();  // the toys start
  }
  // Shows them and waits until they have risen.
  void ShowAndRise() {
    MenuActions::MainMenuObjects(1);
    // The rise takes one second. The extra 0.05 s, 3 frames at 60 a second, lets it end and the
    // colliders switch on before a test puts a finger down.
    Seconds(1.05f);
  }

  // The cast is there for at(), which throws on an index outside the list, so a wrong index ends
  // the test with an exception instead of reading past the end.
  GameObject* Toy(int i) const { return toys->rends.at(static_cast<size_t>(i))->gameObject(); }
  static Vector2 World(const GameObject* o) { return o->transform()->position().xy(); }
  // A world point as the canvas point a finger is put down at.
  static Vector2 Canvas(Vector2 world) {
    // The world's origin is the middle of the canvas and one world unit is one canvas unit, so
    // half the canvas is added. On a canvas 2048 wide, world x -300 becomes 1024 - 300 = 724.
    const Vector2 size = engine::Input::canvasSize();
    return {world.x + size.x / 2, world.y + size.y / 2};
  }
  static bool HasBody(const GameObject* o) { return o->GetComponent<engine::Rigidbody2D>() != nullptr; }
  // Moves finger `finger` from `from` to `to` (world units) in `frames` frames.
  void Drag(int finger, Vector2 from, Vector2 to, int frames) {
    for (int i = 1; i <= frames; ++i) {
      // Counting from 1 to frames makes the last move land exactly on the target. From {0, 0} to
      // {600, 150} in 12 frames the first move is to {50, 12.5} and the twelfth to {600, 150}.
      // Without the cast, i / frames would be 0 in whole numbers until the last frame. The finger
      // must already be down; this neither presses nor lifts it.
      engine::Input::InjectTouchMove(finger, Canvas(from + (to - from) * (static_cast<float>(i) / frames)));
      Step();
    }
  }

  // Set by SetUpToys. It stays null in the decoration tests, which build their own objects, so
  // Toy() can't be used there.
  MenuFloatingObjects* toys = nullptr;
};

TEST_F(ToysTest, EachPictureShowsANumberedThumbnailOfAPackAndGetsACircle) {
  SetUpToys({{-600, 300}, {0, 300}, {600, 300}});
  for (int i = 0; i < 3; ++i) {
    auto* renderer = Toy(i)->GetComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(renderer->sprite) << i;
    const std::string& path = renderer->sprite->path;
    // The pack and number are not fixed here, so only the form of the path is checked. A find from
    // the back that starts at 0 and gives 0 means the path begins with these words.
    EXPECT_TRUE(path.rfind("ThemePacks/assets/", 0) == 0 && path.find("_thumb") != std::string::npos) << path;
    auto* circle = Toy(i)->GetComponent<engine::CircleCollider2D>();
    ASSERT_TRUE(circle);
    // The radius is in the toy's own units: half of 16 pixels. The toy's scale of 8 makes it 64 in
    // the world.
    EXPECT_FLOAT_EQ(circle->radius, 8);
    EXPECT_FALSE(circle->enabled()) << "not before the first rise has ended";
    const float tilt = Toy(i)->transform()->localEulerAngles().z;
    // Angles are read from 0 to 360, so a tilt of 15 degrees the other way shows as 345. Both ends
    // of the range together mean less than 20 degrees either way.
    EXPECT_TRUE(tilt < 20 || tilt > 340) << tilt;
  }
}

TEST_F(ToysTest, APackWithoutWordsGivesThumbnailOne) {
  SetUpToys({{0, 0}}, "menus/packs-one-empty-pack.xml");
  auto* renderer = Toy(0)->GetComponent<engine::SpriteRenderer>();
  ASSERT_TRUE(renderer->sprite);
  // The sprite's path leaves off the .png under which UseCatalogue stored the thumbnail.
  EXPECT_EQ(renderer->sprite->path, "ThemePacks/assets/empty/1_thumb");
  EXPECT_TRUE(Toy(0)->GetComponent<engine::CircleCollider2D>());
}

TEST_F(ToysTest, AnEmptyCatalogueGivesNoPictureAndNoCollider) {
  SetUpToys({{0, 0}}, "menus/packs-none.xml");
  EXPECT_FALSE(Toy(0)->GetComponent<engine::SpriteRenderer>()->sprite);
  EXPECT_FALSE(Toy(0)->GetComponent<engine::CircleCollider2D>());
  ShowAndRise();
  // The finger goes down where the toy would rest. With neither picture nor collider there is
  // nothing to take hold of, even after a full rise.
  engine::Input::InjectTouchDown(0, Canvas({0, 0}));
  Step();
  EXPECT_TRUE(toys->drags().empty());
}

TEST_F(ToysTest, TheyRiseOntoTheirPlacesInOneSecondAndThenTakeFingers) {
  SetUpToys({{-300, 200}, {300, -200}});
  MenuActions::MainMenuObjects(1);
  EXPECT_TRUE(toys->state);
  for (int i = 0; i < 2; ++i) {
    const Vector3 rest = toys->startingPos[static_cast<size_t>(i)];
    // No step has run since the call, so this is where the rise begins. For the toy resting at y
    // 200 it lies between -1800 and -300.
    const float below = rest.y - Toy(i)->transform()->localPosition().y;
    EXPECT_TRUE(below >= 500 && below <= 2000) << below;
    EXPECT_TRUE(Toy(i)->activeSelf());
  }
  Seconds(0.5f);
  EXPECT_LT(Toy(0)->transform()->localPosition().y, 200);
  // The collider stays off on the way up, so a toy can't be grabbed in mid-rise and pulled away
  // from the place it is heading for.
  EXPECT_FALSE(Toy(0)->GetComponent<engine::CircleCollider2D>()->enabled());
  Seconds(0.55f);
  for (int i = 0; i < 2; ++i) {
    const Vector3 rest = toys->startingPos[static_cast<size_t>(i)];
    // The comparison is exact, so the rise has to finish on the resting place itself. A sum of
    // small steps that ends a fraction away would fail here.
    EXPECT_EQ(Toy(i)->transform()->localPosition(), (Vector3{rest.x, rest.y, 0})) << "exactly in place";
    EXPECT_TRUE(Toy(i)->GetComponent<engine::CircleCollider2D>()->enabled());
  }
}

TEST_F(ToysTest, ATouchOnEmptySpaceOrOnAnotherLayerGrabsNothing) {
  SetUpToys({{-300, 0}, {300, 0}});
  // The layer changes after the toys have started, so a layer remembered from their start would
  // let this touch grab the toy.
  Toy(1)->layer = 0;
  ShowAndRise();
  // The three points are the gap between the toys, the middle of the toy on layer 0, and a place
  // 200 above the first toy, well outside its radius of 64.
  for (Vector2 at : {Vector2{0, 0}, Vector2{300, 0}, Vector2{-300, 200}}) {
    SCOPED_TRACE(at.x);
    engine::Input::InjectTouchDown(0, Canvas(at));
    Step();
    EXPECT_TRUE(toys->drags().empty());
    EXPECT_FALSE(HasBody(Toy(0)) || HasBody(Toy(1)));
    // Finger 0 is lifted before the next point so that each round begins with a fresh press.
    engine::Input::InjectTouchUp(0, Canvas(at));
    Step();
  }
}

TEST_F(ToysTest, AFlungPictureStaysOnTheScreenAndRestsWithoutABody) {
  SetUpToys({{0, 0}});
  ShowAndRise();
  engine::Input::InjectTouchDown(0, Canvas({0, 0}));
  Step();
  ASSERT_EQ(toys->drags().size(), 1u);
  ASSERT_TRUE(HasBody(Toy(0)));
  Drag(0, {0, 0}, {600, 150}, 12);  // 50 units a frame, 3000 units/s
  engine::Input::InjectTouchUp(0, Canvas({600, 150}));
  Step();
  EXPECT_TRUE(toys->drags().empty());
  const engine::CameraView view = engine::Camera::MainView(engine::Screen::width(), engine::Screen::height());
  float farthest = 0;
  // At most 20 seconds, 1200 frames. A picture that never came to rest would leave the loop with
  // its body still on and fail the check after it, instead of hanging the test.
  for (int frame = 0; frame < 60 * 20 && HasBody(Toy(0)); ++frame) {
    Step();
    const Vector2 at = World(Toy(0));
    farthest = std::max(farthest, at.x);
    // The circle's radius is 64 and one unit of overlap with the wall is let pass. In a view 2048
    // wide the centre may go no further than 1024 - 63 = 961 from the middle.
    ASSERT_LE(std::fabs(at.x), view.halfWidth - 63) << "frame " << frame;
    ASSERT_LE(std::fabs(at.y), view.halfHeight - 63) << "frame " << frame;
  }
  EXPECT_FALSE(HasBody(Toy(0))) << "it came to rest and lost its body";
  // The finger let go at x 600, so going past 800 shows that the picture flew on by itself and
  // didn't just stop where it was dropped.
  EXPECT_GT(farthest, 800) << "the fling carried it on to the wall";
  const Vector2 rest = World(Toy(0));
  Seconds(1);
  EXPECT_EQ(World(Toy(0)), rest) << "and stays there";
  // The dump shows it where the runner's pointer commands would find it.
  const nlohmann::json dump = MenuServicesDump();
  ASSERT_EQ(dump["toys"].size(), 1u);
  // The dump gives canvas points while the toy's place is in world units, hence the conversion
  // before comparing.
  EXPECT_NEAR(dump["toys"][0]["position"][0].get<float>(), Canvas(rest).x, 0.5f);
  EXPECT_NEAR(dump["toys"][0]["position"][1].get<float>(), Canvas(rest).y, 0.5f);
  EXPECT_EQ(dump["toys"][0]["visible"], true);
  EXPECT_EQ(dump["toys"][0]["awake"], false);
}

TEST_F(ToysTest, APictureFollowsTheFingerForAsLongAsItIsDragged) {
  SetUpToys({{0, 0}});
  ShowAndRise();
  engine::Input::InjectTouchDown(0, Canvas({0, 0}));
  Step();
  // Five seconds of quick circles, 40 units a frame.
  Vector2 finger{0, 0};
  for (int frame = 0; frame < 300; ++frame) {
    const float a = static_cast<float>(frame) * 0.1f;
    // A circle of radius 380 round {0, 380}. At frame 0 it gives {0, 0}, where the finger went
    // down, so the first move makes no jump. A frame turns it by 0.1 radians, about 38 units along
    // the circle, and 300 frames make nearly five turns.
    finger = {380 * std::sin(a), 380 * (1 - std::cos(a))};
    engine::Input::InjectTouchMove(0, Canvas(finger));
    Step();
  }
  // The picture is pulled by physics and may trail the finger. 120 units is roughly three frames
  // of this movement.
  EXPECT_LT((World(Toy(0)) - finger).Magnitude(), 120) << "the picture is still under the finger";
  engine::Input::InjectTouchUp(0, Canvas(finger));
  Step();
}

TEST_F(ToysTest, TwoFingersDragTwoPicturesAndEachDragEndsWithItsFinger) {
  SetUpToys({{-400, 0}, {400, 0}});
  ShowAndRise();
  engine::Input::InjectTouchDown(0, Canvas({-400, 0}));
  engine::Input::InjectTouchDown(1, Canvas({400, 0}));
  Step();
  ASSERT_EQ(toys->drags().size(), 2u);
  for (int i = 1; i <= 10; ++i) {
    // The fingers move apart, one down and one up by 20 units a frame, so a mix-up of fingers and
    // pictures would show as the wrong sign below. After ten frames they stand at -200 and 200,
    // and the limit of 120 leaves room for lag.
    engine::Input::InjectTouchMove(0, Canvas({-400, -20.0f * i}));
    engine::Input::InjectTouchMove(1, Canvas({400, 20.0f * i}));
    Step();
  }
  EXPECT_LT(World(Toy(0)).y, -120);
  EXPECT_GT(World(Toy(1)).y, 120);
  engine::Input::InjectTouchUp(0, Canvas({-400, -200}));
  Step();
  ASSERT_EQ(toys->drags().size(), 1u);
  // Counting the drags would not show which one ended. The remaining drag must hold the second
  // toy's body.
  EXPECT_EQ(toys->drags()[0]->body.Get(), Toy(1)->GetComponent<engine::Rigidbody2D>()) << "the other is still held";
  const float held = World(Toy(1)).y;
  engine::Input::InjectTouchMove(1, Canvas({400, 300}));
  Step(6);
  EXPECT_GT(World(Toy(1)).y, held + 50);
  engine::Input::InjectTouchUp(1, Canvas({400, 300}));
  Step();
  EXPECT_TRUE(toys->drags().empty());
}

TEST_F(ToysTest, HideInTheMiddleOfADragStopsItAndRemovesTheBody) {
  SetUpToys({{0, 0}});
  ShowAndRise();
  engine::Input::InjectTouchDown(0, Canvas({0, 0}));
  Step();
  Drag(0, {0, 0}, {200, 0}, 5);
  ASSERT_EQ(toys->drags().size(), 1u);
  MenuActions::MainMenuObjects(0);
  // Checked before any step: Hide ends the drags within the call itself. The body is looked for
  // only after the next step.
  EXPECT_TRUE(toys->drags().empty());
  Step();
  EXPECT_FALSE(HasBody(Toy(0)));
  EXPECT_EQ(engine::Engine::Current().Find("Toys/Dragger"), nullptr);
  EXPECT_FALSE(Toy(0)->GetComponent<engine::CircleCollider2D>()->enabled());
  // The finger goes on moving: nothing follows it, and a new touch grabs nothing.
  Drag(0, {200, 0}, {400, 0}, 5);
  engine::Input::InjectTouchUp(0, Canvas({400, 0}));
  engine::Input::InjectTouchDown(1, Canvas(World(Toy(0))));
  Step();
  EXPECT_TRUE(toys->drags().empty());
  engine::Input::InjectTouchUp(1, Canvas({0, 0}));
  Seconds(1.1f);
  // The resting height is 0 and the sink goes 500 down from it. About 73 frames, 1.2 seconds, have
  // passed since Hide, so the one-second sink is over.
  EXPECT_NEAR(Toy(0)->transform()->localPosition().y, -500, 0.01f) << "sunk";
  // Another second makes about 133 frames, 2.2 seconds since Hide, which is past the moment the
  // toys are switched off.
  Seconds(1);
  EXPECT_FALSE(Toy(0)->activeSelf()) << "off two seconds after Hide";
}

TEST_F(ToysTest, ShowingAgainWithinTwoSecondsKeepsThePictures) {
  SetUpToys({{0, 0}});
  ShowAndRise();
  MenuActions::MainMenuObjects(0);
  // After 1.5 seconds the toys have sunk but are not yet off. The switching-off from this Hide
  // would fall half a second into the new Show, and the three seconds waited below go well past
  // it.
  Seconds(1.5f);
  MenuActions::MainMenuObjects(1);
  Seconds(3);
  EXPECT_TRUE(Toy(0)->activeSelf());
  EXPECT_EQ(World(Toy(0)), (Vector2{0, 0}));
  EXPECT_TRUE(toys->state);
}

TEST_F(ToysTest, AFingerOnAButtonOverAPicturePressesOnlyTheButton) {
  SetUpToys({{0, 0}});
  ShowAndRise();
  GameObject* button = GameObject::CreateUI("Button", manager->currentScreen->gameObject());
  button->rectTransform()->SetSizeDelta({100, 100});
  button->AddComponent<engine::Image>();
  // One step lets the new button take its place on the canvas before the touch is aimed at it.
  Step();
  engine::Input::InjectTouchDown(0, Canvas({0, 0}));
  Step();
  EXPECT_TRUE(toys->drags().empty());
  engine::Input::InjectTouchUp(0, Canvas({0, 0}));
  Step();
  // The button is 100 across and reaches 50 from the middle, while the toy's circle reaches 64. A
  // point 60 up is therefore off the button but still on the toy.
  engine::Input::InjectTouchDown(0, Canvas({0, 60}));  // the picture's edge, beside the button
  Step();
  EXPECT_EQ(toys->drags().size(), 1u);
}

TEST_F(ToysTest, NoPictureIsGrabbedWhileAPopupIsOpenOverTheMenu) {
  SetUpToys({{0, 0}});
  ShowAndRise();
  ASSERT_TRUE(manager->CreatePopup("SecondPopup"));
  engine::Input::InjectTouchDown(0, Canvas({0, 0}));
  Step();
  EXPECT_TRUE(toys->drags().empty());
}

TEST_F(ToysTest, TheDecorationsRiseSinkAndFollowTheirRectangle) {
  UseCatalogue("resources/ThemePacks/packs.xml");
  StartScene();
  GameObject* root = GameObject::Create("Decorations");
  GameObject* sun = GameObject::Create("Sun", root);
  sun->transform()->SetLocalPosition({100, 300, 0});
  sun->AddComponent<engine::SpriteRenderer>();
  auto* decorations = root->AddComponent<MenuStaticObjects>();
  GameObject* strip = GameObject::CreateUI("Strip", canvasObject);
  Step();
  Call(*manager->currentScreen, "MainMenuSetReference", {nullptr});
  decorations->SetObjToFollow(strip);
  MenuActions::MainMenuObjects(1);
  // Read straight after the call, with no step between: 300 - 500 = -200. The toys begin at
  // varying depths, the decorations at this one.
  EXPECT_EQ(sun->transform()->localPosition(), (Vector3{100, -200, 0})) << "500 below its place";
  Seconds(1.05f);
  EXPECT_EQ(sun->transform()->localPosition(), (Vector3{100, 300, 0}));
  strip->rectTransform()->SetAnchoredPosition({-250, 0});
  Step();
  // The strip moved by -250, so the sun is at 100 - 250 = -150 in the world.
  EXPECT_EQ(World(sun), (Vector2{-150, 300})) << "it scrolls with the strip";
  MenuActions::MainMenuObjects(0);
  Seconds(1.05f);
  // The strip still stands at -250, yet the sun's own x is 100 again. The scroll must not be
  // written into a picture's own place, or its next rise would end beside where it belongs.
  EXPECT_EQ(sun->transform()->localPosition(), (Vector3{100, -200, 0}));
  Seconds(1);
  EXPECT_FALSE(sun->activeSelf());
}

TEST_F(ToysTest, SmallDecorationsKeepOnlyThePixelsTheyNeedAndCoverTheSamePlace) {
  UseCatalogue("resources/ThemePacks/packs.xml");
  StartScene();
  auto picture = [](const std::string& path) {
    auto sprite = engine::Sprite::Solid(512, 512, {200, 80, 40, 255}, path);
    sprite->pixelsPerUnit = 2;  // 256 world units across
    return sprite;
  };
  auto seed = picture("seed"), tree = picture("tree");
  GameObject* root = GameObject::Create("Decorations");
  struct Case {
    const char* name;
    bool seed;  // else the tree
    float scale;
    int keptPixels;  // on its side, once collected
  };
  // Sharp up to 1440 lines: 256 units at scale 0.3 need 96 pixels, at 0.5
  // 160, at 1.6 512. Each picture keeps what its largest user needs: the
  // seeds share one at 256, and the tree, also drawn large, stays whole.
  const Case cases[] = {{"Seed", true, 0.3f, 256},
                        {"Seed too", true, 0.5f, 256},
                        {"Small tree", false, 0.3f, 512},
                        {"Big tree", false, 1.6f, 512}};
  std::vector<engine::SpriteRenderer*> renderers;
  for (const Case& c : cases) {
    GameObject* o = GameObject::Create(c.name, root);
    o->transform()->SetLocalScale({c.scale, c.scale, 1});
    renderers.push_back(o->AddComponent<engine::SpriteRenderer>());
    // Pictures of one kind share one sprite object, as they would share a loaded resource. That is
    // what makes the largest user decide for all of them.
    renderers.back()->sprite = c.seed ? seed : tree;
  }
  root->AddComponent<MenuStaticObjects>();
  // A weak pointer watches the full seed without keeping it alive. The test's own pointer is
  // dropped next, so only the renderers and the code under test can still hold it. The tree's
  // pointer is kept for the comparison at the end.
  const std::weak_ptr<engine::Sprite> fullSeed = seed;
  seed.reset();
  Step();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::shared_ptr<engine::Sprite>& kept = renderers[i]->sprite;
    ASSERT_TRUE(kept) << cases[i].name;
    // The seeds need 96 and 160 pixels. Halving 512 once gives 256, which is enough for both;
    // halving again gives 128, too few for the larger one.
    EXPECT_EQ(kept->width(), cases[i].keptPixels) << cases[i].name;
    // Fewer pixels must come with fewer pixels per unit, or the picture would shrink on the
    // screen. The seed goes from 512 at 2 per unit to 256 at 1, and both cover 256 units.
    EXPECT_FLOAT_EQ(kept->width() / kept->pixelsPerUnit, 256) << cases[i].name << " covers the same place";
    EXPECT_EQ(kept->path, i < 2 ? "seed" : "tree") << "it is still named by its resource";
  }
  EXPECT_EQ(renderers[0]->sprite, renderers[1]->sprite) << "both seeds share the larger of what they need";
  engine::LoadingThread::Stop();  // what it was given to let go is gone once it stops
  EXPECT_TRUE(fullSeed.expired()) << "the full seed is let go";
  EXPECT_EQ(renderers[2]->sprite, tree);
}

TEST_F(ToysTest, GroupsKeepTheirHeightOfTheScreenAndTheTallOnesShowOnlyOnTallScreens) {
  UseCatalogue("resources/ThemePacks/packs.xml");
  StartScene();
  GameObject* group = GameObject::Create("Upper");
  group->transform()->SetPosition({30, 0, 5});
  auto* anchor = group->AddComponent<MenuViewAnchor>();
  anchor->anchorY = 0.75f;
  anchor->offsetY = -35;
  anchor->minViewHeight = 1400;
  // The anchor hides this child and not its own object, so it goes on placing the group while the
  // pictures are off, as the height check in the hidden cases shows.
  GameObject* pictures = GameObject::Create("Pictures", group);
  struct Case {
    int width, height;
    float y;  // the view is 2048 wide and as tall as the screen's shape makes it
    bool shown;
  };
  // The expected height is a quarter of the view above the middle, since 0.75 lies 0.25 over the
  // centre, less the offset of 35. A view 1536 high gives 349 and one 1152 high gives 253. Only
  // the first passes the minimum of 1400. The first shape comes again at the end to show that
  // hidden pictures return.
  const Case cases[] = {{1024, 768, 1536 / 4.0f - 35, true},
                        {1280, 720, 1152 / 4.0f - 35, false},
                        {1560, 720, 2048.0f * 720 / 1560 / 4 - 35, false},
                        {1024, 768, 1536 / 4.0f - 35, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    engine::Screen::SetSize(c.width, c.height);
    Step();
    EXPECT_NEAR(group->transform()->position().y, c.y, 0.01f);
    EXPECT_EQ(group->transform()->position().x, 30) << "x stays its own";
    EXPECT_EQ(pictures->activeSelf(), c.shown);
  }
}

}  // namespace

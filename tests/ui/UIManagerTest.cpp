/*
 * Tests the UI manager without a loaded scene: Build makes bare panels, layers, a light and a
 * power bar and wires them into the manager's public fields. The first engine step then runs the
 * manager's Start, so whatever Start should see, such as a stored value or a listener, has to be
 * in place before that step. After it the tests call the manager's methods and read the effect
 * from the objects themselves, stepping again where the work is left to a later frame. Two
 * components that work beside the manager, one moving elements on tall screens and one describing
 * a shop item, are tested on the same rig.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/RectTransform.h"
#include "game/effects/UpdateYPosition.h"
#include "game/items/ShopButton.h"
#include "game/ui/UIManager.h"

namespace {

using game::UIManager;

// The UI manager with plain panels, lights and layers on a bare world.
class PanelsTest : public ::testing::Test {
 protected:
  // The engine is given a bare pointer to the store, so the store is made first.
  void SetUp() override {
    store = eng::MakeMemoryStore();
    engine = std::make_unique<eng::Engine>(1, store.get());
  }

  // Builds the rig; Start runs on the first frame.
  void Build() {
    eng::World& w = engine->world();
    eng::GameObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<eng::Canvas>();
    auto panel = [&](const char* name) {
      // A child of the canvas, stretched over it, with nothing on it to draw.
      eng::GameObject* o = w.CreateObject(name, &canvas->transform);
      o->AddComponent<eng::RectTransform>()->stretch = true;
      return o;
    };
    menu = panel("Menu");
    pause = panel("Pause");
    running = panel("Running");
    dead = panel("Dead");
    shop = panel("Shop");
    layer0 = w.CreateObject("Layer0", &dead->transform);
    layer1 = w.CreateObject("Layer1", &dead->transform);
    rig = w.CreateObject("Rig");
    light = w.CreateObject("Light");
    eng::GameObject* start = w.CreateObject("Start", &menu->transform);
    startButton = start->AddComponent<eng::Button>();
    eng::GameObject* bar = w.CreateObject("Bar", &running->transform);
    barRect = bar->AddComponent<eng::RectTransform>();
    // 300 is the full width that the power test's fractions are taken of.
    barRect->size = {300.0f, 32.0f};
    auto* barImage = bar->AddComponent<eng::Image>();

    // The fields are filled before any step, because Start builds its panel list and may press the
    // start button from them.
    ui = w.CreateObject("UI")->AddComponent<UIManager>();
    ui->menuPanel = menu;
    ui->pausePanel = pause;
    ui->runningPanel = running;
    ui->deadPanel = dead;
    ui->itemShopPanel = shop;
    ui->generalCameraAndLight = rig;
    ui->mainDirectionalLight = light;
    ui->layers = {layer0, layer1};
    ui->startGame = startButton;
    ui->powerLevel = barImage;
  }

  // The one shown panel of the four that replace each other, or null if none is. The shop is left
  // out because it may be open beside them.
  eng::GameObject* Shown() const {
    eng::GameObject* shown = nullptr;
    for (eng::GameObject* p : {menu, pause, running, dead}) {
      if (!p->activeSelf()) continue;
      // The message is built only when the check fails, and then shown is not null.
      EXPECT_EQ(shown, nullptr) << "two panels shown: " << shown->name << " and " << p->name;
      shown = p;
    }
    return shown;
  }

  // Declared before the engine so that it is destroyed after it: members go in reverse order.
  std::unique_ptr<eng::KeyValueStore> store;
  std::unique_ptr<eng::Engine> engine;
  // These have no value until Build runs, and point into the world of the engine it ran on.
  eng::GameObject *menu, *pause, *running, *dead, *shop, *layer0, *layer1, *rig, *light;
  eng::Button* startButton = nullptr;
  eng::RectTransform* barRect = nullptr;
  UIManager* ui = nullptr;
};

// Runs each of the five calls from each of the four panels, with the main light off and on: 40
// combinations.
TEST_F(PanelsTest, EachSwitchShowsOnePanelAndSetsTheLights) {
  Build();
  engine->Step(1.0f / 60.0f);
  // Menu, pause, running and dead; the shop is not in the list.
  ASSERT_EQ(ui->switchablePanels.size(), 4u);
  enum Light { Off, On, Unchanged };
  struct Case {
    const char* name;
    std::function<void()> op;
    eng::GameObject* panel;
    bool rigOn;
    Light mainLight;
  };
  // The last case opens the same panel as SetRunningPanel but by the plain call, which turns the
  // rig off and leaves the main light alone.
  const Case cases[] = {
      {"SetMainMenuPanel", [&] { ui->SetMainMenuPanel(); }, menu, true, Unchanged},
      {"SetPausePanel", [&] { ui->SetPausePanel(); }, pause, false, Off},
      {"SetRunningPanel", [&] { ui->SetRunningPanel(); }, running, true, On},
      {"SetDeathPanel", [&] { ui->SetDeathPanel(); }, dead, false, Off},
      {"SetPanel", [&] { ui->SetPanel(running); }, running, false, Unchanged},
  };
  for (const Case& c : cases)
    for (bool lightBefore : {false, true})
      for (eng::GameObject* from : {menu, pause, running, dead}) {
        for (eng::GameObject* p : {menu, pause, running, dead}) p->SetActive(p == from);
        // Set to the opposite of what is expected, so that a call that does not touch the rig
        // fails.
        rig->SetActive(!c.rigOn);
        light->SetActive(lightBefore);
        shop->SetActive(true);
        c.op();
        SCOPED_TRACE(std::string(c.name) + " from " + from->name +
                     (lightBefore ? ", light on" : ", light off"));
        EXPECT_EQ(Shown(), c.panel);
        EXPECT_EQ(rig->activeSelf(), c.rigOn);
        // Unchanged is compared with the state before the call. Trying both states tells it from a
        // call that sets the light.
        EXPECT_EQ(light->activeSelf(), c.mainLight == Unchanged ? lightBefore : c.mainLight == On);
        EXPECT_TRUE(shop->activeSelf()) << "the shop panel is never switched with the others";
      }
}

TEST_F(PanelsTest, ShopPanelCanBeShownAndStaysThroughSwitches) {
  Build();
  engine->Step(1.0f / 60.0f);
  shop->SetActive(false);
  // The shop can be the target of a switch: the four others close and it opens, so Shown finds
  // none.
  ui->SetPanel(shop);
  EXPECT_TRUE(shop->activeSelf());
  EXPECT_EQ(Shown(), nullptr);
  ui->SetRunningPanel();
  ui->SetPausePanel();
  EXPECT_TRUE(shop->activeSelf());
  EXPECT_EQ(Shown(), pause);
}

TEST_F(PanelsTest, DeathPanelAlwaysOpensOnItsFirstLayer) {
  Build();
  engine->Step(1.0f / 60.0f);
  // In the second round the death panel is still up from the first, so the reset to layer 0 must
  // not depend on the panel having been hidden.
  for (int i = 0; i < 2; ++i) {
    layer0->SetActive(false);
    layer1->SetActive(true);  // as when the continue offer ran out
    ui->SetDeathPanel();
    EXPECT_TRUE(layer0->activeSelf()) << "opening " << i;
    EXPECT_FALSE(layer1->activeSelf()) << "opening " << i;
  }
  ui->SetDeathPanel();  // twice in a row
  EXPECT_TRUE(layer0->activeSelf());
  EXPECT_FALSE(layer1->activeSelf());
  ui->SetPanel(running);  // other panels leave the layers alone
  EXPECT_TRUE(layer0->activeSelf());
}

TEST_F(PanelsTest, CountersWriteEveryWidgetAndSkipEmptySlots) {
  Build();
  eng::World& w = engine->world();
  auto text = [&](const char* name) { return w.CreateObject(name)->AddComponent<eng::Text>(); };
  eng::GameObject* gone = w.CreateObject("Gone");
  // The handle outlives its object and reads as empty once the object is gone, which the check
  // after the step confirms.
  eng::Handle<eng::Text> destroyed(gone->AddComponent<eng::Text>());
  w.Destroy(gone);
  engine->Step(1.0f / 60.0f);
  ASSERT_FALSE(destroyed);

  // Pointers to members let one loop run the same check on four pairs of widget list and update
  // method.
  struct Case {
    std::vector<eng::Handle<eng::Text>> UIManager::*array;
    void (UIManager::*update)(const std::string&);
  };
  const Case cases[] = {{&UIManager::coinsUI, &UIManager::UpdateCoins},
                        {&UIManager::followersUI, &UIManager::UpdateFollowers},
                        {&UIManager::heartUI, &UIManager::UpdateHeart},
                        {&UIManager::metricUI, &UIManager::UpdateMetrics}};
  int n = 0;
  for (const Case& c : cases) {
    eng::Text* a = text("A");
    eng::Text* b = text("B");
    // The two empty kinds, one never set and one whose object was destroyed, stand between the
    // live texts: an update that stopped at them would not reach b.
    ui->*c.array = {a, nullptr, destroyed, b};
    // Gives 120, 121, 122 and 123, a different value for each counter.
    const std::string value = std::to_string(120 + n++);
    (ui->*c.update)(value);
    EXPECT_EQ(a->text, value);
    EXPECT_EQ(b->text, value);
  }
}

TEST_F(PanelsTest, PowerBarWidthFollowsTheFractionAndKeepsItsHeight) {
  Build();
  // The width is the fraction of the full 300, not of the width at the time: 0.25 must give 75
  // even right after 0. No step has run, so UpdatePower must work before Start.
  for (auto [fraction, width] : {std::pair{0.5f, 150.0f}, {1.0f, 300.0f}, {0.0f, 0.0f}, {0.25f, 75.0f}}) {
    ui->UpdatePower(fraction);
    EXPECT_FLOAT_EQ(barRect->size.x, width) << fraction;
    EXPECT_FLOAT_EQ(barRect->size.y, 32.0f) << fraction;
  }
  // A bar put in its place is the one that follows from then on.
  eng::GameObject* other = engine->world().CreateObject("OtherBar");
  auto* otherRect = other->AddComponent<eng::RectTransform>();
  ui->powerLevel = other->AddComponent<eng::Image>();
  ui->UpdatePower(0.5f);
  EXPECT_FLOAT_EQ(otherRect->size.x, 150.0f);
  // Still 75 from the last fraction above, as the old bar is no longer written to.
  EXPECT_FLOAT_EQ(barRect->size.x, 75.0f);
}

TEST_F(PanelsTest, StartPressesTheStartButtonOnlyWhenAutoIsOne) {
  // Here -1 means that the key is not stored at all.
  for (int stored : {-1, 0, 1, 2}) {
    SCOPED_TRACE("auto " + std::to_string(stored));
    // The old engine goes before the store it points to is replaced.
    engine.reset();
    store = eng::MakeMemoryStore();
    if (stored >= 0) store->SetInt("auto", stored);
    engine = std::make_unique<eng::Engine>(1, store.get());
    Build();
    int presses = 0;
    size_t panelsAtPress = 0;
    // Added before the first step, because the press comes during it. The listener notes how many
    // panels were listed at that moment.
    startButton->AddListener([&] {
      ++presses;
      panelsAtPress = ui->switchablePanels.size();
    });
    engine->Step(1.0f / 60.0f);
    EXPECT_EQ(presses, stored == 1 ? 1 : 0);
    if (stored == 1) {
      EXPECT_EQ(panelsAtPress, 4u) << "the panel list must exist before the press";
    }
    // A further frame must not press again.
    engine->Step(1.0f / 60.0f);
    EXPECT_EQ(presses, stored == 1 ? 1 : 0);
  }
}

TEST_F(PanelsTest, TallScreensMoveStretchedElementsAndFollowEverySizeChange) {
  engine->SetScreenSize(1080, 2400);  // 480 canvas units taller than the reference
  Build();
  eng::World& w = engine->world();
  eng::GameObject* title = w.CreateObject("Title", &menu->transform);
  title->AddComponent<eng::RectTransform>();
  title->transform.localPosition.y = 100.0f;
  title->AddComponent<game::UpdateYPosition>()->fraction = 0.5f;
  eng::GameObject* row = w.CreateObject("Row", &menu->transform);
  row->AddComponent<eng::RectTransform>();
  row->transform.localPosition.y = -100.0f;
  row->AddComponent<game::UpdateYPosition>()->fraction = -0.25f;
  engine->Step(1.0f / 60.0f);
  // Start position plus fraction times extra height: 100 + 0.5 * 480 = 340, and for the row -100 -
  // 0.25 * 480 = -220.
  EXPECT_FLOAT_EQ(title->transform.localPosition.y, 340.0f);
  EXPECT_FLOAT_EQ(row->transform.localPosition.y, -220.0f);
  // The offset must be taken from the start position each time; added to the current one, it would
  // give 580 here.
  engine->Step(1.0f / 60.0f);  // again: no drift
  EXPECT_FLOAT_EQ(title->transform.localPosition.y, 340.0f);

  // A size change, as the window or the page announces it: placed again in the next frame.
  const struct {
    int width, height;
    float titleY, rowY;
  } sizes[] = {
      {1920, 1080, 100.0f, -100.0f},  // landscape has no extra height
      {540, 960, 100.0f, -100.0f},    // the reference proportions
      {1170, 2532, 100.0f + 0.5f * (2532.0f * 1080.0f / 1170.0f - 1920.0f),
       -100.0f - 0.25f * (2532.0f * 1080.0f / 1170.0f - 1920.0f)},
  };
  // The extra height is the screen's height at a width of 1080, less 1920, and not below 0. 540 x
  // 960 doubles to 1080 x 1920 and gives none; 1170 x 2532 gives about 417, so the title goes to
  // about 308.6 and the row to about -204.3.
  for (const auto& size : sizes) {
    eng::InputEvent resize;
    resize.kind = eng::InputEvent::Kind::Resize;
    resize.x = float(size.width);
    resize.y = float(size.height);
    engine->QueueInput(resize);
    engine->Step(1.0f / 60.0f);
    EXPECT_NEAR(title->transform.localPosition.y, size.titleY, 0.01f) << size.width << "x" << size.height;
    EXPECT_NEAR(row->transform.localPosition.y, size.rowY, 0.01f) << size.width << "x" << size.height;
  }
  // Hidden meanwhile (another panel up): placed when it shows again, before that frame is drawn.
  menu->SetActive(false);
  // The title was last placed for 1170 x 2532, so 340 can only come from placing it again once the
  // menu is back.
  engine->SetScreenSize(1080, 2400);
  engine->Step(1.0f / 60.0f);
  menu->SetActive(true);
  engine->Step(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(title->transform.localPosition.y, 340.0f);
}

// The locker's row of item buttons, each showing its item's picture on child 0.
TEST_F(PanelsTest, ScheduleMovesTheLockerRowToTheItemAfterTheLayoutSettles) {
  Build();
  eng::World& w = engine->world();
  eng::GameObject* tabs = w.CreateObject("Tabs", &menu->transform);
  tabs->transform.localPosition.y = 123.0f;
  eng::GameObject* row = w.CreateObject("Row", &menu->transform);
  row->transform.localPosition.y = -40.0f;  // its own height in its view, kept: never the tabs'
  // The pictures differ in letter case and one has an extension. Matching must ignore both, as the
  // thumbnails below are written without the extension and the common folder.
  for (const char* picture :
       {"Shop/Thumbnails/Shoes/Blue", "Shop/Thumbnails/Shoes/Red.png", "Shop/Thumbnails/Shoes/RED"}) {
    eng::GameObject* b = w.CreateObject("Item", &row->transform);
    w.CreateObject("Picture", &b->transform)->AddComponent<eng::Image>()->picture = picture;
  }
  // Makes a shop button whose item data is JSON with the given thumbnail, pointing at the tabs and
  // the row that the manager is to use.
  auto button = [&](const char* name, const char* thumbnail) {
    auto* sb = w.CreateObject(name, &menu->transform)->AddComponent<game::ShopButton>();
    sb->textAsset = std::make_shared<const game::TextAsset>(game::TextAsset{
        name,
        std::string(R"({"partName":["sneaker1"],"materialName":"M","importance":1,"price":5,"thumbnail":")") +
            thumbnail + "\"}"});
    sb->categoryButtonsPanel = tabs;
    sb->subcategoryButtonsPanel = row;
    return sb;
  };
  game::ShopButton* red = button("RedDeal", "Shoes/red");  // matches the second and third: the first wins
  game::ShopButton* blue = button("BlueDeal", "Shoes/Blue");
  game::ShopButton* none = button("GreenDeal", "Shoes/Green");
  engine->Step(1.0f / 60.0f);

  ui->Schedule(red);
  EXPECT_EQ(row->transform.localPosition.x, 0.0f) << "not before the next frame";
  engine->Step(1.0f / 60.0f);
  // The row's x is 190 less 280 for each button before the match: the match at index 1 gives -90.
  // The y of -40 is the row's own.
  EXPECT_EQ(row->transform.localPosition, glm::vec3(190.0f - 280.0f, -40.0f, 0.0f));

  // A second schedule before the first has run replaces the button for both.
  ui->Schedule(red);
  // There is one pending button, so the later call wins: blue is at index 0 and gives 190, where
  // red would have given -90.
  ui->Schedule(blue);
  engine->Step(1.0f / 60.0f);
  EXPECT_EQ(row->transform.localPosition, glm::vec3(190.0f, -40.0f, 0.0f));

  // No button shows the picture: the row stays.
  ui->Schedule(none);
  engine->Step(1.0f / 60.0f);
  EXPECT_EQ(row->transform.localPosition, glm::vec3(190.0f, -40.0f, 0.0f));
}

}  // namespace

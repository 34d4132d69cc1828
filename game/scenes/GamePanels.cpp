#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/effects/UpdateYPosition.h"
#include "game/run/ReplayKeeper.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneUi.h"
#include "game/scenes/UiPalette.h"
#include "game/ui/CircularTimer.h"
#include "game/ui/CounterText.h"
#include "game/ui/SaveNotice.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

// ---- Scene values ----

// Palette: sunny primary buttons with dark text, turquoise secondary, coral for pause.
const glm::vec4 kPauseRed{0.86f, 0.30f, 0.32f, 1.0f};  // the pause button: white on it reads at 4:1
const glm::vec4 kChip{0.05f, 0.07f, 0.16f,
                      0.70f};  // counter backgrounds over the 3D world: white or yellow on it
                               // reads at 4.5:1 over the brightest sky or grass
const glm::vec4 kDim{0.04f, 0.05f, 0.12f, 0.62f};  // behind the pause and death panels
const glm::vec4 kCard{0.12f, 0.16f, 0.28f, 0.92f};
const glm::vec4 kNavy{0.12f, 0.15f, 0.27f, 1.0f};  // dial face
const glm::vec4 kCoinGold{0.93f, 0.64f, 0.10f, 1.0f};
const glm::vec4 kGemBlue{0.36f, 0.84f, 1.00f, 1.0f};
const glm::vec4 kGemLight{0.75f, 0.95f, 1.00f, 1.0f};
const glm::vec4 kHeartRed{0.95f, 0.26f, 0.34f, 1.0f};
const glm::vec4 kPowerOrange{1.00f, 0.60f, 0.15f, 1.0f};

// Sizes, canvas units on the 1080 x 1920 reference.
constexpr float kChipWidth = 310.0f, kChipHeight = 100.0f;
constexpr float kRunChipWidth = 220.0f;  // this run's pickups on the results screen
constexpr float kCounterFont = 60.0f;
constexpr float kPrimaryWidth = 660.0f, kPrimaryHeight = 210.0f, kPrimaryFont = 104.0f;
constexpr float kSecondaryWidth = 600.0f, kSecondaryHeight = 180.0f, kSecondaryFont = 84.0f;
constexpr float kReplayButtonHeight = 124.0f, kReplayFont = 56.0f;
constexpr float kRoundButton = 180.0f;
constexpr float kRoundCaptionFont = 40.0f;
constexpr float kPauseButton = 170.0f;
constexpr float kPowerFrameWidth = UIManager::kPowerBarWidth + 24.0f, kPowerFrameHeight = 56.0f;
constexpr float kPowerBarHeight = 32.0f;
constexpr float kTitleFont = 180.0f;

// Dials.
constexpr float kResumeDialSeconds = 3.0f;
constexpr float kResumeDialSize = 420.0f;
constexpr float kDeathDialSeconds = 5.0f;
constexpr float kDeathDialSize = 440.0f;
constexpr float kDialRing = 46.0f;   // width of the coloured ring
constexpr float kCapSweep = 0.014f;  // share of the circle a cap covers

// Tall screens: the menu's title and button rows keep their distance to the screen edges.
constexpr float kMenuTopFollow = 0.5f;
constexpr float kMenuBottomFollow = -0.5f;

// ---- Small builders ----

// Decoration (sceneui::Paint by default) takes no pointer input, so swipes pass through the heads-up display.
using sceneui::Node;
using sceneui::Paint;
using sceneui::Stretched;

eng::Image* Shape(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 pos,
                  glm::vec2 size, glm::vec4 color, float cornerRadius = 0.0f, float rotation = 0.0f) {
  eng::GameObject* o = Node(w, name, parent, {0.5f, 0.5f}, pos, size);
  if (rotation != 0.0f) o->transform.SetLocalEulerAngles({0.0f, 0.0f, rotation});
  return Paint(o, color, cornerRadius);
}

eng::Image* Disc(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 pos,
                 float diameter, glm::vec4 color) {
  return Shape(w, name, parent, pos, {diameter, diameter}, color, diameter * 0.5f);
}

eng::Text* Label(eng::GameObject* o, const std::string& text, float fontSize, glm::vec4 color,
                 bool bold = true, eng::TextAlign align = eng::TextAlign::Center) {
  auto* t = o->AddComponent<eng::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->bold = bold;
  t->align = align;
  t->shrinkToFit = true;  // counters grow to seven digits and more: they shrink inside their pills
  return t;
}

eng::Text* TextAt(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 anchor,
                  glm::vec2 pos, glm::vec2 size, const std::string& text, float fontSize, glm::vec4 color,
                  bool bold = true, eng::TextAlign align = eng::TextAlign::Center) {
  return Label(Node(w, name, parent, anchor, pos, size), text, fontSize, color, bold, align);
}

// A title with a soft drop shadow, readable over the bright world.
eng::Text* ShadowedText(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 pos,
                        glm::vec2 size, const std::string& text, float fontSize, glm::vec4 color) {
  const float drop = std::round(fontSize * 0.045f);
  TextAt(w, name + "Shadow", parent, {0.5f, 0.5f}, pos + glm::vec2(drop, -drop * 1.4f), size, text, fontSize,
         kShadow);
  return TextAt(w, name, parent, {0.5f, 0.5f}, pos, size, text, fontSize, color);
}

// A rounded coloured button with its caption as a child text.
eng::Button* MakeButton(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 anchor,
                        glm::vec2 pos, glm::vec2 size, glm::vec4 color, const std::string& caption,
                        float fontSize, glm::vec4 textColor, eng::Text** captionOut = nullptr) {
  eng::GameObject* o = Node(w, name, parent, anchor, pos, size);
  Paint(o, color, std::min(size.x, size.y) * 0.5f, true);
  auto* b = o->AddComponent<eng::Button>();
  eng::GameObject* c = Stretched(w, "Caption", o);
  eng::Text* t = Label(c, caption, fontSize, textColor);
  if (captionOut) *captionOut = t;
  return b;
}

// ---- Icons, drawn from plain shapes ----

void CoinIcon(eng::World& w, eng::GameObject* parent, glm::vec2 pos, float d) {
  Disc(w, "CoinRim", parent, pos, d, kCoinGold);
  Disc(w, "CoinFace", parent, pos, d * 0.78f, kSunny);
  TextAt(w, "CoinMark", parent, {0.5f, 0.5f}, pos, {d, d}, "D", d * 0.56f, kCoinGold);
}

void GemIcon(eng::World& w, eng::GameObject* parent, glm::vec2 pos, float d) {
  const float side = d * 0.68f;
  Shape(w, "Gem", parent, pos, {side, side}, kGemBlue, side * 0.12f, 45.0f);
  Shape(w, "GemShine", parent, pos + glm::vec2(-d * 0.08f, d * 0.08f), {side * 0.34f, side * 0.34f},
        kGemLight, side * 0.05f, 45.0f);
}

// A diamond with two discs on its upper edges.
void HeartIcon(eng::World& w, eng::GameObject* parent, glm::vec2 pos, float d) {
  const float s = d * 0.56f;
  const glm::vec2 c = pos + glm::vec2(0.0f, -0.073f * s);
  Shape(w, "HeartTip", parent, c, {s, s}, kHeartRed, s * 0.08f, 45.0f);
  Disc(w, "HeartLeft", parent, c + glm::vec2(-0.3536f * s, 0.3536f * s), s, kHeartRed);
  Disc(w, "HeartRight", parent, c + glm::vec2(0.3536f * s, 0.3536f * s), s, kHeartRed);
}

void ShopIcon(eng::World& w, eng::GameObject* b) {
  Disc(w, "Handle", b, {0.0f, 26.0f}, 56.0f, kWhite);
  Disc(w, "HandleHole", b, {0.0f, 26.0f}, 32.0f, kTurquoise);
  Shape(w, "Bag", b, {0.0f, -12.0f}, {92.0f, 76.0f}, kWhite, 14.0f);
}

void LockerIcon(eng::World& w, eng::GameObject* b) {
  Shape(w, "SleeveLeft", b, {-34.0f, 16.0f}, {34.0f, 58.0f}, kWhite, 8.0f, -50.0f);
  Shape(w, "SleeveRight", b, {34.0f, 16.0f}, {34.0f, 58.0f}, kWhite, 8.0f, 50.0f);
  Shape(w, "Shirt", b, {0.0f, -8.0f}, {62.0f, 86.0f}, kWhite, 8.0f);
  Disc(w, "Collar", b, {0.0f, 36.0f}, 30.0f, kTurquoise);
}

void SettingsIcon(eng::World& w, eng::GameObject* b) {
  Shape(w, "Teeth", b, {0.0f, 0.0f}, {82.0f, 82.0f}, kWhite, 10.0f);
  Shape(w, "TeethTurned", b, {0.0f, 0.0f}, {82.0f, 82.0f}, kWhite, 10.0f, 45.0f);
  Disc(w, "Wheel", b, {0.0f, 0.0f}, 76.0f, kWhite);
  Disc(w, "Axle", b, {0.0f, 0.0f}, 32.0f, kTurquoise);
}

void LeaderboardIcon(eng::World& w, eng::GameObject* b) {
  Shape(w, "Second", b, {-34.0f, -20.0f}, {30.0f, 50.0f}, kWhite, 5.0f);
  Shape(w, "First", b, {0.0f, -5.0f}, {30.0f, 80.0f}, kWhite, 5.0f);
  Shape(w, "Third", b, {34.0f, -27.0f}, {30.0f, 36.0f}, kWhite, 5.0f);
  Disc(w, "Star", b, {0.0f, 50.0f}, 20.0f, kSunny);
}

void MissionsIcon(eng::World& w, eng::GameObject* b) {
  Shape(w, "CheckShort", b, {-24.0f, -6.0f}, {20.0f, 50.0f}, kWhite, 10.0f, 45.0f);
  Shape(w, "CheckLong", b, {12.0f, 8.0f}, {20.0f, 92.0f}, kWhite, 10.0f, -40.0f);
}

// A counter on a dark rounded chip: icon on the left, the number beside it.
eng::Text* CounterChip(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 anchor,
                       glm::vec2 pos, glm::vec2 pivot,
                       void (*icon)(eng::World&, eng::GameObject*, glm::vec2, float)) {
  eng::GameObject* chip = Node(w, name, parent, anchor, pos, {kChipWidth, kChipHeight}, pivot);
  Paint(chip, kChip, kChipHeight * 0.5f);
  icon(w, chip, {-kChipWidth * 0.5f + kChipHeight * 0.5f, 0.0f}, kChipHeight * 0.78f);
  eng::GameObject* value = Node(w, "Value", chip, {0.0f, 0.5f}, {kChipHeight + 4.0f, 0.0f},
                                {kChipWidth - kChipHeight - 24.0f, kChipHeight}, {0.0f, 0.5f});
  return Label(value, "0", kCounterFont, kWhite, true, eng::TextAlign::Left);
}

struct Counters {
  eng::Text* coins;
  eng::Text* followers;
  eng::Text* hearts;
};

// Coins, followers and hearts in a row centred at the top of `parent`'s rectangle offset by `y`.
Counters CounterRow(eng::World& w, eng::GameObject* parent, glm::vec2 anchor, float y) {
  const float gap = 24.0f;
  const float step = kChipWidth + gap;
  eng::GameObject* row =
      Node(w, "Counters", parent, anchor, {0.0f, y}, {3.0f * kChipWidth + 2.0f * gap, kChipHeight});
  return {CounterChip(w, "CoinsCounter", row, {0.5f, 0.5f}, {-step, 0.0f}, {0.5f, 0.5f}, CoinIcon),
          CounterChip(w, "FollowersCounter", row, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.5f, 0.5f}, GemIcon),
          CounterChip(w, "HeartsCounter", row, {0.5f, 0.5f}, {step, 0.0f}, {0.5f, 0.5f}, HeartIcon)};
}

struct DialParts {
  eng::Image* background;
  eng::Image* fill;
  eng::Image* headCap;
  eng::Image* tailCap;
  eng::Text* text;
};

// A ring dial: a navy face, the coloured radial fill, an inner disc that turns the pie into a ring,
// and the seconds in the middle.
DialParts DialFace(eng::World& w, eng::GameObject* dial, float size, bool caps) {
  DialParts p{};
  p.background = Disc(w, "Background", dial, {0.0f, 0.0f}, size, kNavy);
  const float ringOuter = size - 16.0f;
  p.fill = Disc(w, "Fill", dial, {0.0f, 0.0f}, ringOuter, kTurquoise);
  p.fill->radial = true;
  if (caps) {
    // Full-face wedges: they reach past the ring to the rim, marking where the arc starts and ends.
    p.headCap = Disc(w, "HeadCap", dial, {0.0f, 0.0f}, size, kTurquoise);
    p.tailCap = Disc(w, "TailCap", dial, {0.0f, 0.0f}, size, kTurquoise);
    for (eng::Image* cap : {p.headCap, p.tailCap}) {
      cap->radial = true;
      cap->fillAmount = kCapSweep;
    }
  }
  Disc(w, "Face", dial, {0.0f, 0.0f}, ringOuter - 2.0f * kDialRing, kNavy);
  p.text =
      TextAt(w, "Seconds", dial, {0.5f, 0.5f}, {0.0f, 0.0f}, {size, size * 0.6f}, "", size * 0.42f, kWhite);
  return p;
}

CircularTimer* MakeDial(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 anchor,
                        glm::vec2 pos, float size, float seconds, bool caps, glm::vec4 color) {
  eng::GameObject* o = Node(w, name, parent, anchor, pos, {size, size});
  auto* dial = o->AddComponent<CircularTimer>();
  const DialParts parts = DialFace(w, o, size, caps);
  dial->duration = seconds;
  dial->fillSettings.color = color;
  dial->fillSettings.fillType = FillType::smooth;
  dial->fillSettings.fillDirection = FillDirection::fillUp;
  dial->fillSettings.fillImage = parts.fill;
  dial->fillSettings.capEnabled = caps;
  dial->fillSettings.headCapImage = parts.headCap;
  dial->fillSettings.tailCapImage = parts.tailCap;
  dial->backgroundSettings.enabled = true;
  dial->backgroundSettings.color = kNavy;
  dial->backgroundSettings.backgroundImage = parts.background;
  dial->textSettings.enabled = true;
  dial->textSettings.millisecond = false;
  dial->textSettings.text = parts.text;
  dial->textSettings.color = kWhite;
  dial->textSettings.countType = CountType::countDown;
  parts.text->text = std::to_string(int(seconds));
  return dial;
}

// ---- The panels, one step each ----

struct PanelParts {
  UIManager* ui = nullptr;
  eng::GameObject* canvas = nullptr;
  eng::GameObject* menu = nullptr;
  eng::GameObject* running = nullptr;
  eng::GameObject* pause = nullptr;
  eng::GameObject* dead = nullptr;
  eng::GameObject* continueLayer = nullptr;
  eng::GameObject* resultsLayer = nullptr;
  eng::GameObject* itemShop = nullptr;
  Counters menuCounters{}, runCounters{}, resultCounters{};
  eng::Text* menuBest = nullptr;
  eng::Text* runDistance = nullptr;
  eng::Text* resultDistance = nullptr;
  eng::Text* resultBest = nullptr;
  eng::Text* heartButtonCount = nullptr;
};

// The canvas, the swipe area under everything and the object that carries the UIManager.
void BuildCanvas(eng::World& w, GameSceneRefs& refs, PanelParts& p) {
  p.canvas = w.CreateObject("Canvas");
  p.canvas->AddComponent<eng::Canvas>()->referenceResolution = {1080.0f, 1920.0f};
  refs.canvas = p.canvas;

  // Bottom of the draw order: swipes land here wherever no control is hit.
  eng::GameObject* swipe = Stretched(w, "SwipeArea", p.canvas);
  Paint(swipe, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, true);
  refs.swipeArea = swipe;

  p.ui = w.CreateObject("UI")->AddComponent<UIManager>();
  refs.ui = p.ui;
}

// The five round buttons under the play button, each with its icon and caption.
void BuildMenuRoundButtons(eng::World& w, GameSceneRefs& refs, eng::GameObject* menuBottom) {
  struct RoundSpec {
    const char* name;
    const char* caption;
    void (*icon)(eng::World&, eng::GameObject*);
    eng::Button** ref;
  };
  const RoundSpec round[] = {
      {"ShopButton", "SHOP", ShopIcon, &refs.shopButton},
      {"LockerButton", "LOCKER", LockerIcon, &refs.lockerButton},
      {"SettingsButton", "SETTINGS", SettingsIcon, &refs.settingsButton},
      {"LeaderboardButton", "RANKS", LeaderboardIcon, &refs.leaderboardButton},
      {"MissionsButton", "MISSIONS", MissionsIcon, &refs.missionsButton},
  };
  const float roundStep = 205.0f;
  for (int i = 0; i < 5; ++i) {
    const RoundSpec& s = round[i];
    eng::GameObject* o = Node(w, s.name, menuBottom, {0.5f, 0.5f}, {(float(i) - 2.0f) * roundStep, -150.0f},
                              {kRoundButton, kRoundButton});
    Paint(o, kTurquoise, kRoundButton * 0.5f, true);
    *s.ref = o->AddComponent<eng::Button>();
    s.icon(w, o);
    // The caption sits under the disc; it is a child so it travels with the button.
    eng::GameObject* cap =
        Node(w, "Caption", o, {0.5f, 0.0f}, {0.0f, -12.0f}, {roundStep, 56.0f}, {0.5f, 1.0f});
    TextAt(w, "Shadow", cap, {0.5f, 0.5f}, {2.0f, -3.0f}, {roundStep, 56.0f}, s.caption, kRoundCaptionFont,
           kShadow);
    TextAt(w, "Text", cap, {0.5f, 0.5f}, {0.0f, 0.0f}, {roundStep, 56.0f}, s.caption, kRoundCaptionFont,
           kWhite);
  }
}

// Menu: the centre stays clear so the runner on its globe shows.
void BuildMenuPanel(eng::World& w, GameSceneRefs& refs, PanelParts& p) {
  p.menu = Stretched(w, "MenuPanel", p.canvas);
  p.menuCounters = CounterRow(w, p.menu, {0.5f, 1.0f}, -40.0f - kChipHeight * 0.5f);

  // Title on top, the record just above the play button: the runner stands in between.
  eng::GameObject* titleBlock =
      Node(w, "TitleBlock", p.menu, {0.5f, 0.5f}, {0.0f, 660.0f}, {1000.0f, 360.0f});
  ShadowedText(w, "Title", titleBlock, {0.0f, 60.0f}, {1000.0f, 220.0f}, "NORRIK", kTitleFont, kSunny);
  ShadowedText(w, "Subtitle", titleBlock, {0.0f, -60.0f}, {1000.0f, 70.0f}, "Run, vlog, gather followers!",
               50.0f, kWhite);
  titleBlock->AddComponent<UpdateYPosition>()->fraction = kMenuTopFollow;
  // A small line under the title while progress cannot be written to the disk.
  eng::GameObject* saveNotice =
      Node(w, "SaveNotice", titleBlock, {0.5f, 0.5f}, {0.0f, -170.0f}, {940.0f, 116.0f});
  Paint(saveNotice, kCard, 30.0f);  // near-opaque: the yellow line reads over any sky
  TextAt(w, "Text", saveNotice, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 108.0f},
         "Progress is not being saved: the save file cannot be written", 40.0f, kSunny, false);
  saveNotice->SetActive(false);
  p.menu->AddComponent<SaveNotice>()->notice = saveNotice;

  eng::GameObject* menuBottom =
      Node(w, "MenuControls", p.menu, {0.5f, 0.5f}, {0.0f, -600.0f}, {1080.0f, 600.0f});
  menuBottom->AddComponent<UpdateYPosition>()->fraction = kMenuBottomFollow;
  eng::GameObject* bestChip =
      Node(w, "BestDistance", menuBottom, {0.5f, 0.5f}, {0.0f, 330.0f}, {420.0f, 130.0f});
  Paint(bestChip, kChip, 40.0f);
  TextAt(w, "Caption", bestChip, {0.5f, 1.0f}, {0.0f, -30.0f}, {400.0f, 50.0f}, "BEST", 40.0f, kSunny);
  p.menuBest = TextAt(w, "Value", bestChip, {0.5f, 0.0f}, {0.0f, 44.0f}, {400.0f, 76.0f}, "0", 68.0f, kWhite);
  TextAt(w, "Unit", bestChip, {1.0f, 0.0f}, {-40.0f, 44.0f}, {60.0f, 76.0f}, "m", 44.0f, kWhite);
  refs.startButton =
      MakeButton(w, "PlayButton", menuBottom, {0.5f, 0.5f}, {0.0f, 110.0f},
                 {kPrimaryWidth, kPrimaryHeight + 20.0f}, kSunny, "PLAY", kPrimaryFont + 16.0f, kInk);
  BuildMenuRoundButtons(w, refs, menuBottom);
}

// Running: the heads-up display. Nothing here but the pause button takes pointer input.
void BuildRunningPanel(eng::World& w, GameSceneRefs& refs, PanelParts& p) {
  p.running = Stretched(w, "RunningPanel", p.canvas);
  eng::GameObject* hud = Stretched(w, "HUD", p.running);
  const float hudTop = -36.0f;
  p.runCounters.coins =
      CounterChip(w, "CoinsCounter", hud, {0.0f, 1.0f}, {36.0f, hudTop}, {0.0f, 1.0f}, CoinIcon);
  p.runCounters.followers = CounterChip(w, "FollowersCounter", hud, {0.0f, 1.0f},
                                        {36.0f, hudTop - kChipHeight - 16.0f}, {0.0f, 1.0f}, GemIcon);
  p.runCounters.hearts = CounterChip(w, "HeartsCounter", hud, {0.0f, 1.0f},
                                     {36.0f, hudTop - 2.0f * (kChipHeight + 16.0f)}, {0.0f, 1.0f}, HeartIcon);

  eng::GameObject* distance =
      Node(w, "Distance", hud, {0.5f, 1.0f}, {40.0f, hudTop}, {330.0f, 130.0f}, {0.5f, 1.0f});
  Paint(distance, kChip, 50.0f);
  p.runDistance =
      Label(Node(w, "Value", distance, {0.0f, 0.5f}, {20.0f, 0.0f}, {240.0f, 120.0f}, {0.0f, 0.5f}), "0",
            92.0f, kWhite);
  TextAt(w, "Unit", distance, {1.0f, 0.5f}, {-44.0f, -10.0f}, {60.0f, 80.0f}, "m", 52.0f, kSunny);

  eng::GameObject* powerFrame = Node(w, "PowerFrame", hud, {0.5f, 1.0f}, {40.0f, hudTop - 150.0f},
                                     {kPowerFrameWidth, kPowerFrameHeight}, {0.5f, 1.0f});
  Paint(powerFrame, kChip, kPowerFrameHeight * 0.5f);
  eng::GameObject* power =
      Node(w, "PowerLevel", powerFrame, {0.0f, 0.5f}, {12.0f, 0.0f}, {0.0f, kPowerBarHeight},
           {0.0f, 0.5f});  // anchored left: drains towards the left
  p.ui->powerLevel = Paint(power, kPowerOrange, kPowerBarHeight * 0.5f);

  refs.pauseButton = MakeButton(w, "PauseButton", p.running, {1.0f, 1.0f},
                                {-36.0f - kPauseButton * 0.5f, hudTop - kPauseButton * 0.5f},
                                {kPauseButton, kPauseButton}, kPauseRed, "II", 80.0f, kWhite);

  refs.resumeDial = MakeDial(w, "ResumeDial", p.running, {0.5f, 0.5f}, {0.0f, 80.0f}, kResumeDialSize,
                             kResumeDialSeconds, false, kSunny);
  refs.resumeDial->gameObject()->SetActive(false);  // shown by the resume countdown
}

void BuildPausePanel(eng::World& w, GameSceneRefs& refs, PanelParts& p) {
  p.pause = Stretched(w, "PausePanel", p.canvas);
  Paint(p.pause, kDim, 0.0f, true);  // also keeps swipes off the frozen run
  eng::GameObject* pauseCard = Node(w, "Card", p.pause, {0.5f, 0.5f}, {0.0f, 0.0f}, {820.0f, 900.0f});
  Paint(pauseCard, kCard, 70.0f);
  ShadowedText(w, "Title", pauseCard, {0.0f, 270.0f}, {800.0f, 200.0f}, "PAUSED", 140.0f, kSunny);
  refs.resumeButton = MakeButton(w, "ResumeButton", pauseCard, {0.5f, 0.5f}, {0.0f, 10.0f},
                                 {kPrimaryWidth, kPrimaryHeight}, kSunny, "RESUME", kPrimaryFont, kInk);
  refs.menuButtons.push_back(MakeButton(w, "MenuButton", pauseCard, {0.5f, 0.5f}, {0.0f, -240.0f},
                                        {kSecondaryWidth, kSecondaryHeight}, kTurquoise, "MENU",
                                        kSecondaryFont, kInk));
}

// SAVE REPLAY: a copy of the run so far in the data folder, where runs are recorded; the caption says how it went.
void SaveReplayButton(eng::World& w, const std::string& name, eng::GameObject* layer, glm::vec2 pos) {
  eng::Text* caption = nullptr;
  eng::Button* b = MakeButton(w, name, layer, {0.5f, 0.5f}, pos, {kSecondaryWidth, kReplayButtonHeight},
                              kCard, "SAVE REPLAY", kReplayFont, kWhite, &caption);
  const eng::Handle<eng::Text> text(caption);
  eng::World* world = &w;
  b->AddListener([world, text] {
    ReplayKeeper* keeper = world->GetService<ReplayKeeper>();
    if (!keeper) {
      if (eng::Text* t = text.get()) t->text = "NOT RECORDED";
      return;
    }
    keeper->SaveReplay([text](bool saved, const std::string&) {
      if (eng::Text* t = text.get()) t->text = saved ? "REPLAY SAVED" : "NOT SAVED";
    });
  });
}

// Death, first layer: the continue offer with its dial, the heart button and the advertisement button.
void BuildContinueLayer(eng::World& w, GameSceneRefs& refs, PanelParts& p) {
  p.continueLayer = Stretched(w, "ContinueLayer", p.dead);
  ShadowedText(w, "Title", p.continueLayer, {0.0f, 640.0f}, {1000.0f, 200.0f}, "CONTINUE?", 140.0f, kWhite);
  refs.deathDial = MakeDial(w, "DeathDial", p.continueLayer, {0.5f, 0.5f}, {0.0f, 240.0f}, kDeathDialSize,
                            kDeathDialSeconds, true, kCoral);
  eng::Text* heartCaption = nullptr;
  // The caption is set by the HeartManager when the panel opens.
  eng::Button* heartButton =
      MakeButton(w, "HeartButton", p.continueLayer, {0.5f, 0.5f}, {0.0f, -200.0f},
                 {kPrimaryWidth, kPrimaryHeight}, kSunny, "", 84.0f, kInk, &heartCaption);
  // The caption leaves room on the left for the heart and how many are left, with a clear gap after
  // the badge so the count never runs into the caption.
  constexpr float kBadgeLeft = 30.0f, kBadgeWidth = 160.0f, kCaptionGap = 36.0f;
  auto* captionRect = heartCaption->gameObject()->GetComponent<eng::RectTransform>();
  captionRect->insets = {kBadgeLeft + kBadgeWidth + kCaptionGap, 0.0f, 30.0f, 0.0f};
  eng::GameObject* heartBadge = Node(w, "HeartBadge", heartButton->gameObject(), {0.0f, 0.5f},
                                     {kBadgeLeft, 0.0f}, {kBadgeWidth, 150.0f}, {0.0f, 0.5f});
  Paint(heartBadge, {1.0f, 1.0f, 1.0f, 0.55f}, 60.0f);
  HeartIcon(w, heartBadge, {-28.0f, 0.0f}, 92.0f);
  p.heartButtonCount =
      TextAt(w, "Count", heartBadge, {0.5f, 0.5f}, {42.0f, 0.0f}, {70.0f, 120.0f}, "0", 64.0f, kInk);
  refs.heartButton = heartButton;
  refs.heartButtonCaption = heartCaption;

  eng::Text* adCaption = nullptr;
  refs.watchAdButton = MakeButton(w, "WatchAdButton", p.continueLayer, {0.5f, 0.5f}, {0.0f, -440.0f},
                                  {kSecondaryWidth, kSecondaryHeight}, kTurquoise, "WATCH AD", kSecondaryFont,
                                  kInk, &adCaption);
  // The caption keeps clear of the play mark on the left (the ads' scene part puts it there).
  adCaption->gameObject()->GetComponent<eng::RectTransform>()->insets = {110.0f, 0.0f, 24.0f, 0.0f};
  adCaption->shrinkToFit = true;
  SaveReplayButton(w, "SaveReplayButton", p.continueLayer, {0.0f, -640.0f});
}

// This run's pickups on the results screen: a small chip with the icon and "+N".
eng::Text* RunChip(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 pos,
                   void (*icon)(eng::World&, eng::GameObject*, glm::vec2, float)) {
  eng::GameObject* chip = Node(w, name, parent, {0.5f, 0.5f}, pos, {kRunChipWidth, kChipHeight});
  Paint(chip, kCard, kChipHeight * 0.5f);
  icon(w, chip, {-kRunChipWidth * 0.5f + kChipHeight * 0.5f, 0.0f}, kChipHeight * 0.72f);
  eng::GameObject* value = Node(w, "Value", chip, {0.0f, 0.5f}, {kChipHeight, 0.0f},
                                {kRunChipWidth - kChipHeight - 20.0f, kChipHeight}, {0.0f, 0.5f});
  return Label(value, "+0", kCounterFont, kWhite, true, eng::TextAlign::Left);
}

// Death, second layer: the results of the run (this run's distance and pickups, NEW BEST, the way to a
// milestone passed in it), the totals below, play again and back to the menu.
void BuildResultsLayer(eng::World& w, GameSceneRefs& refs, PanelParts& p) {
  p.resultsLayer = Stretched(w, "ResultsLayer", p.dead);
  refs.milestonesButton = MakeButton(w, "ResultsMilestonesButton", p.resultsLayer, {0.5f, 0.5f},
                                     {0.0f, 820.0f}, {640.0f, 124.0f}, kSunny, "NEW MILESTONE", 56.0f, kInk);
  refs.milestonesButton->gameObject()->SetActive(false);
  ShadowedText(w, "Title", p.resultsLayer, {0.0f, 680.0f}, {1000.0f, 200.0f}, "Game over", 140.0f, kSunny);
  eng::GameObject* scoreCard =
      Node(w, "Score", p.resultsLayer, {0.5f, 0.5f}, {0.0f, 300.0f}, {820.0f, 380.0f});
  Paint(scoreCard, kCard, 60.0f);
  TextAt(w, "DistanceCaption", scoreCard, {0.5f, 1.0f}, {-200.0f, -70.0f}, {380.0f, 60.0f}, "DISTANCE", 48.0f,
         kSunny);
  p.resultDistance = TextAt(w, "DistanceValue", scoreCard, {0.5f, 1.0f}, {-200.0f, -190.0f}, {380.0f, 150.0f},
                            "0", 120.0f, kWhite);
  refs.results.distance = p.resultDistance;
  TextAt(w, "BestCaption", scoreCard, {0.5f, 1.0f}, {200.0f, -70.0f}, {380.0f, 60.0f}, "BEST", 48.0f, kSunny);
  p.resultBest = TextAt(w, "BestValue", scoreCard, {0.5f, 1.0f}, {200.0f, -190.0f}, {380.0f, 150.0f}, "0",
                        120.0f, kWhite);
  TextAt(w, "Unit", scoreCard, {0.5f, 0.0f}, {0.0f, 60.0f}, {800.0f, 60.0f}, "metres", 44.0f, kWhite, false);
  // A ribbon over the card's top edge when this run went further than any before it.
  eng::GameObject* newBest =
      Node(w, "NewBest", p.resultsLayer, {0.5f, 0.5f}, {0.0f, 500.0f}, {560.0f, 110.0f});
  Paint(newBest, kCoral, 55.0f);
  TextAt(w, "Text", newBest, {0.5f, 0.5f}, {0.0f, 0.0f}, {520.0f, 100.0f}, "NEW BEST!", 76.0f, kWhite);
  newBest->SetActive(false);
  refs.results.newBest = newBest;

  // This run's pickups, then the totals.
  const float rowWidth = 3.0f * kChipWidth + 48.0f, captionWidth = 240.0f;
  eng::GameObject* thisRun =
      Node(w, "ThisRun", p.resultsLayer, {0.5f, 0.5f}, {0.0f, 40.0f}, {rowWidth, kChipHeight});
  TextAt(w, "Caption", thisRun, {0.0f, 0.5f}, {captionWidth * 0.5f, 0.0f}, {captionWidth, kChipHeight},
         "THIS RUN", 44.0f, kSunny);
  const float step = kRunChipWidth + 16.0f,
              first = -rowWidth * 0.5f + captionWidth + 20.0f + kRunChipWidth * 0.5f;
  refs.results.coins = RunChip(w, "RunCoins", thisRun, {first, 0.0f}, CoinIcon);
  refs.results.gems = RunChip(w, "RunFollowers", thisRun, {first + step, 0.0f}, GemIcon);
  refs.results.hearts = RunChip(w, "RunHearts", thisRun, {first + 2.0f * step, 0.0f}, HeartIcon);
  p.resultCounters = CounterRow(w, p.resultsLayer, {0.5f, 0.5f}, -90.0f);

  refs.playAgainButton = MakeButton(w, "PlayAgainButton", p.resultsLayer, {0.5f, 0.5f}, {0.0f, -290.0f},
                                    {kPrimaryWidth, kPrimaryHeight}, kSunny, "PLAY AGAIN", 96.0f, kInk);
  refs.menuButtons.push_back(MakeButton(w, "MenuButton", p.resultsLayer, {0.5f, 0.5f}, {0.0f, -510.0f},
                                        {kSecondaryWidth, kSecondaryHeight}, kTurquoise, "MENU",
                                        kSecondaryFont, kInk));
  SaveReplayButton(w, "ResultsSaveReplayButton", p.resultsLayer, {0.0f, -705.0f});
}

// Death: the continue offer, then the results.
void BuildDeathPanel(eng::World& w, GameSceneRefs& refs, PanelParts& p) {
  p.dead = Stretched(w, "DeathPanel", p.canvas);
  Paint(p.dead, kDim, 0.0f, true);
  BuildContinueLayer(w, refs, p);
  BuildResultsLayer(w, refs, p);

  // When the continue offer runs out the death panel turns to the results.
  const eng::Handle<eng::GameObject> offer(p.continueLayer), results(p.resultsLayer);
  const eng::Handle<eng::Text> best(p.resultBest);
  refs.deathDial->didFinishedTimerTime.push_back([&w, offer, results, best] {
    if (eng::Text* t = best.get()) t->text = WholeNumberText(w.prefs().GetFloat("metric", 0.0f));
    if (eng::GameObject* o = offer.get()) o->SetActive(false);
    if (eng::GameObject* o = results.get()) o->SetActive(true);
  });
}

// The item shop's panel, filled in by the shop; never switched with the others.
void BuildItemShopPanel(eng::World& w, PanelParts& p) {
  p.itemShop = Stretched(w, "ItemShopPanel", p.canvas);
}

// Which panel shows at load, and the UIManager's fields.
void ConnectPanels(GameSceneRefs& refs, const PanelParts& p) {
  p.pause->SetActive(false);
  p.running->SetActive(false);
  p.dead->SetActive(false);
  p.resultsLayer->SetActive(false);
  p.itemShop->SetActive(false);

  UIManager* ui = p.ui;
  ui->menuPanel = p.menu;
  ui->pausePanel = p.pause;
  ui->runningPanel = p.running;
  ui->deadPanel = p.dead;
  ui->itemShopPanel = p.itemShop;
  ui->generalCameraAndLight = refs.generalCameraAndLight;
  ui->mainDirectionalLight = refs.mainLight;
  ui->startGame = refs.startButton;
  ui->pauseButton = refs.pauseButton;
  ui->coinsUI = {p.menuCounters.coins, p.runCounters.coins, p.resultCounters.coins};
  ui->followersUI = {p.menuCounters.followers, p.runCounters.followers, p.resultCounters.followers};
  ui->heartUI = {p.menuCounters.hearts, p.runCounters.hearts, p.resultCounters.hearts, p.heartButtonCount};
  ui->metricUI = {p.menuBest, p.runDistance, p.resultDistance};
  ui->layers = {p.continueLayer, p.resultsLayer};

  // The run begins on the heads-up display. The runner binds its own start to the same button.
  const eng::Handle<UIManager> uiHandle(ui);
  refs.startButton->AddListener([uiHandle] {
    if (UIManager* u = uiHandle.get()) u->SetRunningPanel();
  });
}

}  // namespace

void BuildPanels(eng::World& world, GameSceneRefs& refs) {
  PanelParts parts;
  BuildCanvas(world, refs, parts);
  BuildMenuPanel(world, refs, parts);
  BuildRunningPanel(world, refs, parts);
  BuildPausePanel(world, refs, parts);
  BuildDeathPanel(world, refs, parts);
  BuildItemShopPanel(world, parts);
  ConnectPanels(refs, parts);
}

}  // namespace game

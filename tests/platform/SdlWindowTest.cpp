/*
 * Feeds hand-made SDL events to an offscreen window and checks the engine input events that come
 * out. The fixture makes one window for its whole suite, so state such as the finger ids in use
 * passes from test to test. Its tests call Translate directly, except the one that goes through
 * SDL's own queue and PollEvents. Two tests outside the fixture check the key names against the
 * engine's list and the report of a failed creation.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/KeyNames.h"
#include "platform/desktop/SdlWindow.h"

namespace {

using Kind = eng::InputEvent::Kind;

class SdlWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The driver must be named before Create, because SDL reads the variable when its video part
    // starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    // release() hands the window to the static pointer, so from here TearDownTestSuite owns the
    // delete.
    window_ = plat::SdlWindow::Create({}, &error).release();
    ASSERT_NE(window_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  // Stops a test before it dereferences a window that could not be made.
  void SetUp() override { ASSERT_NE(window_, nullptr); }

  std::vector<eng::InputEvent> Translate(const SDL_Event& e) {
    std::vector<eng::InputEvent> out;
    window_->Translate(e, out);
    return out;
  }
  // Fills the button member of the event union, so it serves presses and releases; the motion test
  // fills move.motion itself.
  static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  // SDL gives touch positions as fractions of the window from 0 to 1, not as pixels.
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
  }
  static SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
  }

  static inline plat::SdlWindow* window_ = nullptr;
};

TEST_F(SdlWindowTest, OffscreenWindowHasThePortraitDrawable) {
  EXPECT_EQ(window_->DrawableSize(), glm::ivec2(540, 960));
  // Four values for each of the 518,400 pixels, 2,073,600 in all.
  EXPECT_EQ(window_->ReadPixels().size(), size_t(540 * 960 * 4));
}

TEST_F(SdlWindowTest, LeftMouseIsPointerZeroAndTouchEchoesAreIgnored) {
  auto down = Translate(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].kind, Kind::PointerDown);
  EXPECT_EQ(down[0].pointerId, 0);
  EXPECT_FLOAT_EQ(down[0].x, 100.0f);
  EXPECT_FLOAT_EQ(down[0].y, 200.0f);
  EXPECT_EQ(Translate(Mouse(SDL_MOUSEBUTTONUP, 1, 2))[0].kind, Kind::PointerUp);

  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 5;
  move.motion.y = 6;
  ASSERT_EQ(Translate(move).size(), 1u);
  EXPECT_EQ(Translate(move)[0].kind, Kind::PointerMove);

  // SDL can also report a touch as a mouse event marked SDL_TOUCH_MOUSEID. Letting it through
  // would make one finger two pointers: 0 for the mouse and its own id.
  EXPECT_TRUE(Translate(Mouse(SDL_MOUSEBUTTONDOWN, 1, 2, SDL_TOUCH_MOUSEID)).empty());
  EXPECT_TRUE(Translate(Mouse(SDL_MOUSEBUTTONDOWN, 1, 2, 0, SDL_BUTTON_RIGHT)).empty());
  move.motion.which = SDL_TOUCH_MOUSEID;
  EXPECT_TRUE(Translate(move).empty());
}

TEST_F(SdlWindowTest, FingersGetSmallIdsAndDrawablePixels) {
  // SDL's finger ids can be any number, so 9001 is mapped to 1, the lowest free id after the
  // mouse's 0. The position is scaled to the drawable: 0.5 of 540 is 270 and 0.25 of 960 is 240.
  auto a = Translate(Finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f));
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].kind, Kind::PointerDown);
  EXPECT_EQ(a[0].pointerId, 1);
  EXPECT_FLOAT_EQ(a[0].x, 270.0f);
  EXPECT_FLOAT_EQ(a[0].y, 240.0f);
  auto b = Translate(Finger(SDL_FINGERDOWN, 42, 0.1f, 0.1f));
  EXPECT_EQ(b[0].pointerId, 2);
  auto moveA = Translate(Finger(SDL_FINGERMOTION, 9001, 0.6f, 0.25f));
  EXPECT_EQ(moveA[0].kind, Kind::PointerMove);
  EXPECT_EQ(moveA[0].pointerId, 1);
  auto upA = Translate(Finger(SDL_FINGERUP, 9001, 0.6f, 0.25f));
  EXPECT_EQ(upA[0].kind, Kind::PointerUp);
  EXPECT_EQ(upA[0].pointerId, 1);
  // The freed id goes to the next finger; a finger never seen going down is ignored.
  EXPECT_EQ(Translate(Finger(SDL_FINGERDOWN, 7, 0, 0))[0].pointerId, 1);
  EXPECT_TRUE(Translate(Finger(SDL_FINGERMOTION, 12345, 0, 0)).empty());
  // Lifts the two fingers still down, so that the shared window holds no finger ids when a later
  // test runs.
  Translate(Finger(SDL_FINGERUP, 42, 0, 0));
  Translate(Finger(SDL_FINGERUP, 7, 0, 0));
}

// The wheel turned toward the player is a positive notch at the pointer; a flipped wheel says so.
TEST_F(SdlWindowTest, WheelTurnsAreNotchesTowardThePlayerAtThePointer) {
  // The turn is stored both as a whole number and as preciseY. For -0.25 the whole number is 0, so
  // that case passes only if the precise value is read.
  auto wheel = [](float y, Uint32 direction, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.which = which;
    e.wheel.y = int(y);
    e.wheel.preciseY = y;
    e.wheel.direction = direction;
    e.wheel.mouseX = 30;
    e.wheel.mouseY = 40;
    return e;
  };
  // SDL counts a turn away from the player as positive, so the sign is reversed: 2 becomes -2. A
  // flipped wheel already reports the opposite sign, so its 1 stays 1.
  const struct {
    float y;
    Uint32 direction;
    float notches;
  } cases[] = {{-1.0f, SDL_MOUSEWHEEL_NORMAL, 1.0f},
               {2.0f, SDL_MOUSEWHEEL_NORMAL, -2.0f},
               {-0.25f, SDL_MOUSEWHEEL_NORMAL, 0.25f},
               {1.0f, SDL_MOUSEWHEEL_FLIPPED, 1.0f}};
  for (const auto& c : cases) {
    auto out = Translate(wheel(c.y, c.direction));
    ASSERT_EQ(out.size(), 1u) << c.y;
    EXPECT_EQ(out[0].kind, Kind::Wheel);
    EXPECT_FLOAT_EQ(out[0].wheel, c.notches) << c.y;
    EXPECT_GT(out[0].x, 0.0f);
    EXPECT_GT(out[0].y, 0.0f);
  }
  EXPECT_TRUE(Translate(wheel(0.0f, SDL_MOUSEWHEEL_NORMAL)).empty()) << "a sideways turn";
  EXPECT_TRUE(Translate(wheel(1.0f, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID)).empty());
}

TEST_F(SdlWindowTest, KeysAreNamedAndF11AlsoTogglesFullscreen) {
  struct Case {
    SDL_Keycode key;
    const char* name;
  } cases[] = {{SDLK_LEFT, "Left"},   {SDLK_RIGHT, "Right"},   {SDLK_UP, "Up"},         {SDLK_DOWN, "Down"},
               {SDLK_SPACE, "Space"}, {SDLK_ESCAPE, "Escape"}, {SDLK_RETURN, "Return"}, {SDLK_a, "A"},
               {SDLK_z, "Z"},         {SDLK_7, "7"},           {SDLK_F11, "F11"}};
  // Releases are used here because a press of F11 gives two events and would fail the check for
  // exactly one.
  for (const Case& c : cases) {
    auto up = Translate(Key(SDL_KEYUP, c.key));
    ASSERT_EQ(up.size(), 1u) << c.name;
    EXPECT_EQ(up[0].kind, Kind::KeyUp);
    EXPECT_EQ(up[0].key, c.name);
  }
  // The named key comes first and the fullscreen request second, so the game still sees F11 as an
  // ordinary key.
  auto f11 = Translate(Key(SDL_KEYDOWN, SDLK_F11));
  ASSERT_EQ(f11.size(), 2u);
  EXPECT_EQ(f11[0].kind, Kind::KeyDown);
  EXPECT_EQ(f11[1].kind, Kind::ToggleFullscreen);
  EXPECT_TRUE(Translate(Key(SDL_KEYDOWN, SDLK_LEFT, 1)).empty()) << "auto-repeat is dropped";
  // A key without a name gives no event at all, rather than one with an empty name.
  EXPECT_TRUE(Translate(Key(SDL_KEYDOWN, SDLK_CAPSLOCK)).empty());
}

// The driver's `key` accepts exactly the names the game can receive from a keyboard.
TEST(SdlWindowKeyNameTest, EveryNameIsOneTheEngineKnows) {
  std::vector<SDL_Keycode> keys;
  // Keycodes below 0x80 are the ASCII characters themselves. Keys without a character, such as the
  // F keys and arrows, have codes made from their scancodes, so the next loop converts a range of
  // those.
  for (SDL_Keycode k = 0; k < 0x80; ++k) keys.push_back(k);
  for (SDL_Scancode s = SDL_SCANCODE_CAPSLOCK; s < SDL_SCANCODE_KP_0; s = SDL_Scancode(s + 1))
    keys.push_back(SDL_SCANCODE_TO_KEYCODE(s));
  // The Android back button lies outside both ranges, so it is added by hand.
  keys.push_back(SDLK_AC_BACK);
  int named = 0;
  for (SDL_Keycode k : keys) {
    const std::string name = plat::SdlWindow::KeyName(k);
    if (name.empty()) continue;
    ++named;
    EXPECT_TRUE(eng::IsKeyName(name)) << name;
  }
  // Nameless keys are skipped above, so without this floor of 52 a KeyName that always returned an
  // empty string would pass.
  EXPECT_GE(named, 26 + 10 + 12 + 4) << "letters, digits, F keys and arrows at least";
}

TEST_F(SdlWindowTest, WindowAndApplicationEvents) {
  // The event carries no size, so the 540 by 960 in the result has to come from the window itself.
  auto resize = Translate(Window(SDL_WINDOWEVENT_SIZE_CHANGED));
  ASSERT_EQ(resize.size(), 1u);
  EXPECT_EQ(resize[0].kind, Kind::Resize);
  EXPECT_FLOAT_EQ(resize[0].x, 540.0f);
  EXPECT_FLOAT_EQ(resize[0].y, 960.0f);

  // A window that is minimized or hidden pauses the game just as a phone app sent to the
  // background does, and each of these has a matching event that resumes it.
  struct Case {
    SDL_Event event;
    Kind kind;
    bool flag;
  } cases[] = {
      {Window(SDL_WINDOWEVENT_FOCUS_GAINED), Kind::ApplicationFocus, true},
      {Window(SDL_WINDOWEVENT_FOCUS_LOST), Kind::ApplicationFocus, false},
      {SDL_Event{SDL_APP_WILLENTERBACKGROUND}, Kind::ApplicationPause, true},
      {SDL_Event{SDL_APP_DIDENTERFOREGROUND}, Kind::ApplicationPause, false},
      {Window(SDL_WINDOWEVENT_MINIMIZED), Kind::ApplicationPause, true},
      {Window(SDL_WINDOWEVENT_HIDDEN), Kind::ApplicationPause, true},
      {Window(SDL_WINDOWEVENT_RESTORED), Kind::ApplicationPause, false},
      {Window(SDL_WINDOWEVENT_SHOWN), Kind::ApplicationPause, false},
      {SDL_Event{SDL_QUIT}, Kind::Quit, false},
  };
  for (const Case& c : cases) {
    auto out = Translate(c.event);
    ASSERT_EQ(out.size(), 1u) << int(c.event.window.event);
    EXPECT_EQ(out[0].kind, c.kind) << int(c.event.window.event);
    EXPECT_EQ(out[0].flag, c.flag) << int(c.event.window.event);
  }
}

TEST_F(SdlWindowTest, PollEventsDrainsTheQueue) {
  std::vector<eng::InputEvent> out;
  window_->PollEvents(out);  // whatever the window posted on creation
  out.clear();
  SDL_Event quit{SDL_QUIT};
  SDL_PushEvent(&quit);
  SDL_Event key = Key(SDL_KEYDOWN, SDLK_SPACE);
  SDL_PushEvent(&key);
  window_->PollEvents(out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, Kind::Quit);
  EXPECT_EQ(out[1].key, "Space");
  out.clear();
  // A second poll finds nothing, which shows that the first one removed the events and did not
  // just read them.
  window_->PollEvents(out);
  EXPECT_TRUE(out.empty());
}

TEST(SdlWindowCreateTest, FailureIsAnErrorNotACrash) {
  // A video driver that does not exist: creation must report, not abort.
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  std::string error;
  auto window = plat::SdlWindow::Create({}, &error);
  // Put back before the checks, so the bad driver name does not reach whatever runs next in this
  // process.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  EXPECT_EQ(window, nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace

// The interface drawn on top of the scene: images with colour, sprite and fill, texts, zero-scale
// and inactive panels, and a layout that keeps its place when the window is resized.
#include "WindowTestSupport.h"

#include "engine/backend/GlyphAtlas.h"
#include "engine/backend/SdlEvents.h"
#include "engine/backend/UiPainter.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

#include <SDL.h>

#include <array>

namespace hf::test {
namespace {

// Each test starts with a fresh canvas and adds its own camera, images and texts. The usual path
// is imageAt to build, drawFrame to get a Picture of the screen, and pixel or countNear to judge
// it. Tests may change the returned component and draw again, as the pointers stay usable between
// frames.
class InterfaceRenderTest : public WindowTest {
 protected:
  // The base set-up must run first, since w() is used right after it. The canvas object is kept
  // because imageAt hangs its images under it by default.
  void SetUp() override {
    WindowTest::SetUp();
    w().build([&] {
      canvasObject = w().createObject("Canvas");
      canvasObject->addComponent<Canvas>();
    });
  }
  // An image whose centre sits at `anchor` (fractions of the canvas, (0, 0) bottom-left).
  Image* imageAt(const char* name, Vec2 anchor, Vec2 size, const Vec4& color, GameObject* parent = nullptr) {
    // The pointer is filled inside the build callback and returned once build is done, so the
    // callback must have run by then. Passing a parent nests the image, which is then hidden along
    // with that parent.
    Image* img = nullptr;
    w().build([&] {
      GameObject* o = w().createObject(name, parent ? parent : canvasObject);
      o->addComponent<RectTransform>()->place(anchor, {0, 0}, size);
      img = o->addComponent<Image>();
      img->color = color;
    });
    // Images made later under the same parent are drawn over earlier ones, so the order of imageAt
    // calls in a test decides what covers what.
    return img;
  }
  // Screen pixel (top-left origin) of a canvas fraction.
  static Vec2 at(const Picture& p, Vec2 anchor) { return {anchor.x * p.width, (1 - anchor.y) * p.height}; }
  // Counts pixels within 0.1 of the colour in a half-open box: x1 and y1 are not included. The box
  // is clamped to the picture, so a rect that reaches past the screen edge is fine, and an empty
  // or reversed box gives 0.
  int countNear(const Picture& p, const Vec4& c, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, p.height); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, p.width); ++x) n += near(pixel(p, x, y), c, 0.1f) ? 1 : 0;
    return n;
  }
  GameObject* canvasObject = nullptr;
};

// White is the neutral tint: an image in kWhite with a sprite shows the sprite's own colours,
// while the others tint or fill.
const Vec4 kBlue(0.1f, 0.2f, 0.9f, 1), kRed(0.9f, 0.1f, 0.1f, 1), kBlack(0, 0, 0, 1), kWhite(1);

TEST_F(InterfaceRenderTest, ImageBoxAndSkyEachShowWhereTheyBelong) {
  Camera* cam = addCamera();
  RenderSettings::of(w()).skybox = makeSkyMaterial("GreenSky", greenSkyLook());
  w().build([&] {
    auto* box = w().createObject("Box");
    box->transform().localPosition = {1.5f, -0.5f, 6};
    box->addComponent<MeshRenderer>(Mesh::box(Vec3(1)), makeMaterial("Red", kRed, nullptr, ShaderKind::Unlit));
  });
  // The badge sits in the upper left and the box, at x 1.5 and y -0.5, to the lower right, so the
  // three probes below do not hide each other.
  imageAt("Badge", {0.25f, 0.75f}, {250, 250}, kBlue);
  auto pic = drawFrame();
  EXPECT_TRUE(near(pixel(*pic, at(*pic, {0.25f, 0.75f})), kBlue));
  // The projected point is used as a pixel without flipping y, unlike a canvas fraction, which has
  // to go through at().
  const Vec3 boxCentre = cam->worldToScreenPoint({1.5f, -0.5f, 6}, kWidth, kHeight);
  EXPECT_TRUE(near(pixel(*pic, Vec2(boxCentre)), kRed));
  // The sky elsewhere: neither the clear colour nor either object.
  const Vec4 sky = pixel(*pic, kWidth - 4, 4);
  EXPECT_FALSE(near(sky, kBlack));
  EXPECT_GT(sky.b, sky.r);
}

TEST_F(InterfaceRenderTest, AfterAResizeTheImageKeepsItsPlaceOnTheCanvas) {
  addCamera()->clearFlags = CameraClear::SolidColor;
  imageAt("Badge", {0.25f, 0.75f}, {250, 250}, kBlue);
  auto before = drawFrame();
  ASSERT_TRUE(near(pixel(*before, at(*before, {0.25f, 0.75f})), kBlue));
  window_->setSize(480, 360);
  SdlEvents events(*window_);
  // The pump stands between the resize and the next frame, so that the window's events have been
  // handled when the interface is laid out again.
  events.pump(w());
  auto after = drawFrame();
  ASSERT_EQ(after->width, 480);
  ASSERT_EQ(after->height, 360);
  EXPECT_TRUE(near(pixel(*after, at(*after, {0.25f, 0.75f})), kBlue));
  // The canvas scales with the window: the image covers the same share of it.
  const int side = countNear(*after, kBlue, 0, 0, 240, 180);
  // Both boxes are the top-left quarter of their window, with the badge's centre in the middle.
  // The side grows from 160 to 240 pixels, a factor of 1.5, so the number of blue pixels should
  // grow by 1.5 * 1.5 = 2.25. The tolerance takes up whole-pixel rounding at the edges.
  const int sideBefore = countNear(*before, kBlue, 0, 0, 160, 120);
  EXPECT_NEAR(static_cast<double>(side) / sideBefore, 2.25, 0.25);
}

TEST_F(InterfaceRenderTest, ZeroScaleAndInactivePanelsAreNotDrawnAndFillCutsFromTheRight) {
  addCamera()->clearFlags = CameraClear::SolidColor;
  Image* panel = imageAt("Panel", {0.5f, 0.5f}, {800, 600}, kRed);
  // The child is made under the panel, so it is drawn over it and follows its scale. The centre
  // therefore shows blue, while (0.4, 0.6) is outside the child and still on the panel.
  Image* child = imageAt("Child", {0.5f, 0.5f}, {200, 200}, kBlue, &panel->gameObject());
  Image* bar = imageAt("Bar", {0.5f, 0.1f}, {1000, 100}, kWhite);
  bar->setFillAmount(0.5f);
  auto pic = drawFrame();
  EXPECT_TRUE(near(pixel(*pic, at(*pic, {0.5f, 0.5f})), kBlue));
  EXPECT_TRUE(near(pixel(*pic, at(*pic, {0.4f, 0.6f})), kRed));
  // Half filled: the left half of the bar is drawn, the right half is not.
  const auto barRect = bar->gameObject().getComponent<RectTransform>()->screenRect();
  ASSERT_TRUE(barRect);
  // The rect is in screen pixels with a top-left origin, so its values go to pixel() as they are.
  // The probes at 25% and 75% keep well away from the cut at 50%.
  const int y = static_cast<int>(barRect->center().y);
  EXPECT_TRUE(near(pixel(*pic, static_cast<int>(barRect->x + barRect->w * 0.25f), y), kWhite));
  EXPECT_FALSE(near(pixel(*pic, static_cast<int>(barRect->x + barRect->w * 0.75f), y), kWhite));

  // A zero scale takes the panel out of the picture without deactivating it. The whole screen is
  // counted, so a stray pixel of either colour fails the test.
  panel->gameObject().transform().localScale = Vec3(0);
  pic = drawFrame();
  EXPECT_EQ(countNear(*pic, kRed, 0, 0, kWidth, kHeight), 0);
  EXPECT_EQ(countNear(*pic, kBlue, 0, 0, kWidth, kHeight), 0);  // its child goes with it
  // The scale is put back before the child is deactivated, so that the last frame tells the two
  // apart: the blue must go while the red panel stays.
  panel->gameObject().transform().localScale = Vec3(1);
  child->gameObject().setActive(false);
  pic = drawFrame();
  EXPECT_EQ(countNear(*pic, kBlue, 0, 0, kWidth, kHeight), 0);
  EXPECT_GT(countNear(*pic, kRed, 0, 0, kWidth, kHeight), 0);
}

TEST_F(InterfaceRenderTest, SpritesShowTheirPictureTheRightWayUp) {
  addCamera()->clearFlags = CameraClear::SolidColor;
  // Top half red, bottom half blue; a green column at the left edge.
  auto p = Picture::make(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      auto* px = p->pixel(x, y);
      const Vec4 c = x == 0 ? Vec4(0, 1, 0, 1) : y < 4 ? kRed : kBlue;
      // The cast cuts off the fraction: 0.9 becomes 229 (from 229.5) and 0.1 becomes 25. The loss
      // is far smaller than the tolerances used below.
      for (int k = 0; k < 4; ++k) px[k] = static_cast<std::uint8_t>(c[k] * 255);
    }
  Image* img = imageAt("Picture", {0.5f, 0.5f}, {1000, 1000}, kWhite);
  img->sprite = Sprite::of(p);
  auto pic = drawFrame();
  const auto r = *img->gameObject().getComponent<RectTransform>()->screenRect();
  const int cx = static_cast<int>(r.center().x);
  // The probes at 20% and 80% of the height fall in texel rows 1 and 6 of 8, clear of the seam
  // between rows 3 and 4. An upside-down sprite would swap the two colours.
  EXPECT_TRUE(near(pixel(*pic, cx + 5, static_cast<int>(r.y + r.h * 0.2f)), kRed, 0.15f));
  EXPECT_TRUE(near(pixel(*pic, cx + 5, static_cast<int>(r.y + r.h * 0.8f)), kBlue, 0.15f));
  // Texel column 0 covers the left eighth of the image, so two pixels in from the edge should be
  // green. A sprite mirrored left to right would show red or blue here. The tolerance is wider
  // than for the other probes.
  EXPECT_TRUE(near(pixel(*pic, static_cast<int>(r.x + 2), static_cast<int>(r.center().y)), Vec4(0, 1, 0, 1), 0.35f));
}

TEST_F(InterfaceRenderTest, AnAlphaPictureShowsTheImageColourWhereItCovers) {
  addCamera()->clearFlags = CameraClear::SolidColor;
  // Over black, blending leaves just the image colour times its coverage, which makes the expected
  // values easy to work out.
  Camera::main()->backgroundColor = kBlack;
  // One byte a pixel (the glyph atlas' format): covered in the top half, half covered at the bottom left.
  auto p = Picture::make(8, 8, PixelFormat::Alpha8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) p->pixel(x, y)[0] = y < 4 ? 255 : x < 4 ? 128 : 0;
  Image* img = imageAt("Mask", {0.5f, 0.5f}, {1000, 1000}, kBlue);
  img->sprite = Sprite::of(p);
  auto pic = drawFrame();
  const auto r = *img->gameObject().getComponent<RectTransform>()->screenRect();
  // Takes fractions of the image's own rect with y going down, unlike the fixture's at(), which it
  // hides here and which takes canvas fractions with y going up.
  auto at = [&](float fx, float fy) { return pixel(*pic, static_cast<int>(r.x + r.w * fx), static_cast<int>(r.y + r.h * fy)); };
  EXPECT_TRUE(near(at(0.5f, 0.2f), kBlue, 0.1f));
  // The probe lands in texel (1, 6), whose coverage is 128 of 255, about 0.5. Blue (0.1, 0.2, 0.9)
  // times 0.5 gives (0.05, 0.1, 0.45).
  EXPECT_TRUE(near(at(0.2f, 0.8f), Vec4(0.05f, 0.1f, 0.45f, 1), 0.1f)) << "half the blue over black";
  EXPECT_TRUE(near(at(0.8f, 0.8f), kBlack, 0.05f));
}

TEST_F(InterfaceRenderTest, TextIsDrawnInsideItsRectInItsColour) {
  addCamera()->clearFlags = CameraClear::SolidColor;
  Camera::main()->backgroundColor = kBlack;
  Text* text = nullptr;
  w().build([&] {
    GameObject* o = w().createObject("Label", canvasObject);
    o->addComponent<RectTransform>()->place({0.5f, 0.5f}, {0, 0}, {1400, 300});
    text = o->addComponent<Text>();
    // The two letters outside ASCII take two bytes each in UTF-8, so the text also passes through
    // the decoder and not just through single-byte characters.
    text->text = "Größe 250 s";
    text->fontSize = 160;
    text->color = Vec4(1, 1, 0, 1);
  });
  auto pic = drawFrame();
  const auto r = *text->gameObject().getComponent<RectTransform>()->screenRect();
  const Vec4 yellow(1, 1, 0, 1);
  // The test counts pixels of the text colour instead of comparing shapes, so it holds for any
  // font. Blended glyph edges mostly fall outside the 0.1 tolerance, and 40 solid pixels are
  // enough.
  const int inside = countNear(*pic, yellow, static_cast<int>(r.x), static_cast<int>(r.y),
                               static_cast<int>(r.x + r.w), static_cast<int>(r.y + r.h));
  EXPECT_GT(inside, 40);
  // Looks at the full width above the rect, leaving out the two rows next to it, so that a text
  // placed too high is noticed.
  EXPECT_EQ(countNear(*pic, yellow, 0, 0, kWidth, static_cast<int>(r.y) - 2), 0);
  // Glyphs first needed in a later frame reach the screen as well (the atlas sends what it adds).
  text->text = "WWW";
  // The capital W does not occur in the first text, so this frame needs a glyph that no earlier
  // frame has asked for.
  pic = drawFrame();
  EXPECT_GT(countNear(*pic, yellow, static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.x + r.w),
                      static_cast<int>(r.y + r.h)),
            40);
  // An empty text draws nothing.
  text->text.clear();
  pic = drawFrame();
  EXPECT_EQ(countNear(*pic, yellow, 0, 0, kWidth, kHeight), 0);
}

TEST_F(InterfaceRenderTest, MouseTouchAndKeysFromTheWindowReachTheInput) {
  // Each input test goes the same way: push SDL events, let pump() take them from the queue, run a
  // frame, then read Input. Reading before the frame would show the old state.
  SdlEvents events(*window_);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 40;
  e.button.y = 30;
  SDL_PushEvent(&e);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_RETURN;
  SDL_PushEvent(&k);
  SDL_Event t{};
  t.type = SDL_FINGERDOWN;
  t.tfinger.touchId = 7;
  t.tfinger.fingerId = 42;
  // SDL gives touch positions as fractions of the window, and Input is expected to hold pixels:
  // 0.5 and 0.25 become half the width and a quarter of the height.
  t.tfinger.x = 0.5f;
  t.tfinger.y = 0.25f;
  SDL_PushEvent(&t);
  ASSERT_TRUE(events.pump(w()));
  frames(1);
  Input& in = Input::of(w());
  EXPECT_TRUE(in.pointerHeld(Input::kMouse));
  EXPECT_NEAR(in.pointerPosition(Input::kMouse).x, 40, 1);
  EXPECT_TRUE(in.key("return"));
  // The finger with SDL's id 42 is expected as pointer 1: finger ids are mapped to small pointer
  // numbers, and the mouse has its own number, kMouse.
  ASSERT_TRUE(in.pointerHeld(1));
  EXPECT_NEAR(in.pointerPosition(1).x, kWidth * 0.5f, 1);
  EXPECT_NEAR(in.pointerPosition(1).y, kHeight * 0.25f, 1);

  // A copy of the press, so touch id and finger id match and the release finds its pointer.
  SDL_Event up = t;
  up.type = SDL_FINGERUP;
  SDL_PushEvent(&up);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // A quit event makes pump() return false, but the release queued before it must still get
  // through, as the check after the next frame shows.
  EXPECT_FALSE(events.pump(w()));
  frames(1);
  EXPECT_FALSE(in.pointerHeld(1));
}

TEST_F(InterfaceRenderTest, EveryKeyNameAScriptMayUseIsTheNameTheKeyboardGives) {
  SdlEvents events(*window_);
  Input& in = Input::of(w());
  // Each name goes the full round: name to SDL key code, code into a key event, and the event back
  // to the name that Input answers to. A spelling SDL does not know stops the test and prints the
  // name.
  for (const std::string& name : Input::keyNames()) {
    const SDL_Keycode sym = SDL_GetKeyFromName(name.c_str());
    ASSERT_NE(sym, SDLK_UNKNOWN) << name;
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = sym;
    SDL_PushEvent(&k);
    events.pump(w());
    frames(1);
    EXPECT_TRUE(in.key(name)) << name;
    // The key is let go, with a pump and a frame of its own, before the next name is tried, so no
    // key is left held to blur a later result.
    k.type = SDL_KEYUP;
    SDL_PushEvent(&k);
    events.pump(w());
    frames(1);
    EXPECT_FALSE(in.key(name)) << name;
  }
}

TEST_F(InterfaceRenderTest, GamepadStickAndTriggersFeedTheAnalogueAxes) {
  SdlEvents events(*window_);
  auto axis = [](Uint8 which, float travel) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = which;
    // Travel runs from -1 to 1. The cast truncates, so 0.5 is sent as 16383 and reads back as
    // 0.49998, which is why the checks allow 1e-3.
    e.caxis.value = static_cast<Sint16>(travel * 32767);
    SDL_PushEvent(&e);
  };
  auto pump = [&] {
    events.pump(w());
    frames(1);
  };
  Input& in = Input::of(w());
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0.5f);          // half right
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.75f);
  axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.05f);   // resting on the brake: inside the dead zone
  pump();
  EXPECT_NEAR(in.axis("Gamepad Steer"), 0.5f, 1e-3f);
  EXPECT_NEAR(in.axis("Gamepad Gas"), 0.75f, 1e-3f);
  // Inside the dead zone the axis must be exactly 0, not merely small, hence the exact comparison.
  EXPECT_EQ(in.axis("Gamepad Brake"), 0);
  for (const char* key : {"left", "right", "up", "down"}) EXPECT_FALSE(in.key(key)) << "the stick presses no " << key;
  axis(SDL_CONTROLLER_AXIS_LEFTX, -0.05f);        // back to a slightly off-centre rest
  axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.4f);
  pump();
  EXPECT_EQ(in.axis("Gamepad Steer"), 0);
  // Past the dead zone the travel arrives unscaled: 0.4 reads as 0.4, not as a smaller value
  // counted from the edge of the zone.
  EXPECT_NEAR(in.axis("Gamepad Brake"), 0.4f, 1e-3f);
  // Full left reads -1 (SDL's stick goes one step further left than right).
  SDL_Event full{};
  full.type = SDL_CONTROLLERAXISMOTION;
  full.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  // Divided by 32767 this would be about -1.00003, so the exact check on -1 also shows that the
  // value is kept in range.
  full.caxis.value = -32768;
  SDL_PushEvent(&full);
  pump();
  EXPECT_EQ(in.axis("Gamepad Steer"), -1);
  // The window loses the focus: nothing stays pulled, and the same travel fed again arrives.
  SDL_Event focus{};
  // Gas is still at 0.75 and steering at -1 from the events above, so both have something to lose
  // here.
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&focus);
  pump();
  EXPECT_EQ(in.axis("Gamepad Gas"), 0);
  EXPECT_EQ(in.axis("Gamepad Steer"), 0);
  // Sends the very value that was held before the focus was lost. Were the old value still
  // remembered as current, an unchanged axis could be taken for no news and the gas would stay at
  // 0.
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.75f);
  pump();
  EXPECT_NEAR(in.axis("Gamepad Gas"), 0.75f, 1e-3f);
}

TEST_F(InterfaceRenderTest, APluggedInControllerDrivesAndUnpluggingItLetsGo) {
  // SDL passes controller input only to a focused window unless told otherwise; the test window is hidden.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SdlEvents events(*window_);
  // Attaches a controller that exists just in SDL's memory, with no hats: the D-pad is made of
  // buttons. The result is the device index, or negative on failure.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  // A change to the device passes through SDL's joystick update and event queue before it reaches
  // Input, so three rounds of pump and frame are run instead of one.
  auto settle = [&] {
    for (int i = 0; i < 3; ++i) {
      events.pump(w());
      frames(1);
    }
  };
  settle();
  EXPECT_TRUE(Log::contains("Game controller"));
  // The test needs a handle of its own to set the virtual axes and buttons. SDL counts the opens
  // of a device, so this does not disturb another user of the same controller.
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  ASSERT_NE(pad, nullptr);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -16384);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
  settle();
  Input& in = Input::of(w());
  // SDL maps a virtual trigger's -32768..32767 onto 0..32767, so a trigger set to half its range
  // reads three quarters.
  EXPECT_NEAR(in.axis("Gamepad Gas"), 1, 1e-3f);
  // Worked through: (16384 + 32768) / 65535 is 0.75. The stick is not remapped, so -16384 / 32767
  // stays at -0.5.
  EXPECT_NEAR(in.axis("Gamepad Brake"), 0.75f, 0.01f);
  EXPECT_NEAR(in.axis("Gamepad Steer"), -0.5f, 0.01f);
  EXPECT_FALSE(in.key("up")) << "the triggers and the stick press no keys";
  EXPECT_FALSE(in.key("left"));
  EXPECT_TRUE(in.key("return"));
  EXPECT_TRUE(in.key("right")) << "the D-pad still presses the arrows";
  // Pulled out with the gas held: the tractor must not drive on by itself.
  SDL_JoystickClose(pad);
  // The axes and buttons are not set back first, so the zeros and released keys below must come
  // from the removal itself.
  SDL_JoystickDetachVirtual(index);
  settle();
  for (const char* name : {"Gamepad Gas", "Gamepad Brake", "Gamepad Steer"}) EXPECT_EQ(in.axis(name), 0) << name;
  EXPECT_FALSE(in.key("right"));
  EXPECT_FALSE(in.key("return"));
  // SDL hints hold for the whole process, so the value is set back for the tests that run after
  // this one.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
}

TEST(GlyphAtlasTest, DecodesUtf8AndReplacesBrokenBytes) {
  using V = std::vector<char32_t>;
  // One character for each sequence length, from one byte to four. The euro sign, for example, is
  // e2 82 ac and comes out as 0x20ac.
  EXPECT_EQ(GlyphAtlas::decodeUtf8("aé€😀"), (V{U'a', 0xe9, 0x20ac, 0x1f600}));
  // The literal is split because a hex escape takes every hex digit that follows, and the b would
  // become part of it. A bad byte costs one replacement character and decoding goes on with the
  // next byte.
  EXPECT_EQ(GlyphAtlas::decodeUtf8("a\xff" "b"), (V{U'a', 0xfffd, U'b'}));
  EXPECT_EQ(GlyphAtlas::decodeUtf8("\xe2\x82"), (V{0xfffd, 0xfffd}));     // cut short
  EXPECT_EQ(GlyphAtlas::decodeUtf8("\xc0\xaf"), (V{0xfffd, 0xfffd}));     // overlong '/'
  EXPECT_EQ(GlyphAtlas::decodeUtf8("\xed\xa0\x80"), (V{0xfffd, 0xfffd, 0xfffd}));  // a surrogate
}

TEST(GlyphAtlasTest, AFullAtlasStartsAgainAndTheLayoutStillPointsAtItsGlyphs) {
  GlyphAtlas atlas;
  ASSERT_TRUE(atlas.loaded());
  std::string ascii;
  // The 94 visible ASCII characters. The space is left out, since it has no coverage and would
  // fail the check below.
  for (char c = '!'; c <= '~'; ++c) ascii += c;
  std::vector<PlacedGlyph> last;
  // Each size needs new glyphs, so the atlas fills up as the size grows. The loop ends with the
  // layout during which it was reset, and that layout is the one kept. The very wide rect prevents
  // wrapping.
  for (int size = 40; size <= 400 && atlas.resets() == 0; size += 20)
    last = atlas.layout(ascii, static_cast<float>(size), Vec4(0, 0, 1e6f, 1e4f), TextAlign::TopLeft);
  ASSERT_GT(atlas.resets(), 0);
  ASSERT_FALSE(last.empty());
  // Every glyph of the layout that filled the atlas has its coverage where its region says.
  const Picture& pic = *atlas.picture();
  // Glyphs placed before the reset, in the same layout call, would point at wiped or reused texels
  // unless they were placed anew. A region without coverage gives them away.
  for (const PlacedGlyph& g : last) {
    int covered = 0;
    for (int y = static_cast<int>(g.v0 * pic.height); y < static_cast<int>(g.v1 * pic.height); ++y)
      for (int x = static_cast<int>(g.u0 * pic.width); x < static_cast<int>(g.u1 * pic.width); ++x)
        covered += pic.pixel(x, y)[0] > 0 ? 1 : 0;
    EXPECT_GT(covered, 0);
  }
}

TEST(GlyphAtlasTest, TellsWhichRowsChangedSinceItWasLastAsked) {
  GlyphAtlas atlas;
  ASSERT_TRUE(atlas.loaded());
  // New: nothing to send, it holds no glyph.
  const auto fresh = atlas.takeChangedRows();
  // The pair is a half-open range of rows, so equal ends mean that nothing has changed.
  EXPECT_EQ(fresh.first, fresh.second);
  const auto glyphs = atlas.layout("Hay", 40, Vec4(0, 0, 1000, 100), TextAlign::TopLeft);
  ASSERT_FALSE(glyphs.empty());
  const auto [first, end] = atlas.takeChangedRows();
  for (const PlacedGlyph& g : glyphs) {
    EXPECT_LE(first, static_cast<int>(g.v0 * GlyphAtlas::kAtlasSize));
    EXPECT_GE(end, static_cast<int>(g.v1 * GlyphAtlas::kAtlasSize));
  }
  // Three glyphs of size 40 should touch a narrow band of rows, not the whole atlas.
  EXPECT_LT(end - first, 60);
  // Glyphs already there change nothing.
  atlas.layout("yaH", 40, Vec4(0, 0, 1000, 100), TextAlign::TopLeft);
  const auto none = atlas.takeChangedRows();
  EXPECT_EQ(none.first, none.second);
  // Filled up, it starts again: every row that held a glyph goes again (cleared or with a new
  // glyph), and the rows never used stay out.
  std::string ascii;
  for (char c = '!'; c <= '~'; ++c) ascii += c;
  int highest = 0;
  for (int size = 40; size <= 400 && atlas.resets() == 0; size += 20) {
    const auto laid = atlas.layout(ascii, static_cast<float>(size), Vec4(0, 0, 1e6f, 1e4f), TextAlign::TopLeft);
    // Leaves before the rows are taken, so the changes made by the reset are still waiting for the
    // call after the loop.
    if (atlas.resets() > 0) break;
    // Keeps the largest row end used by any layout before the reset. Those rows held glyphs, so
    // the range reported after the reset must reach at least that far.
    for (const PlacedGlyph& g : laid) highest = std::max(highest, static_cast<int>(g.v1 * GlyphAtlas::kAtlasSize));
    atlas.takeChangedRows();
  }
  ASSERT_EQ(atlas.resets(), 1);
  const auto [again, againEnd] = atlas.takeChangedRows();
  EXPECT_EQ(again, 0);
  EXPECT_GE(againEnd, highest);
}

TEST(GlyphAtlasTest, WrapsWordsToTheRectAndAligns) {
  GlyphAtlas atlas;
  ASSERT_TRUE(atlas.loaded());
  const float one = atlas.lineWidth("tractor", 20);
  // One and a half words wide: the first word fits, while both together need more than twice the
  // width of one, so the second has to move to the next line.
  auto glyphs = atlas.layout("tractor tractor", 20, Vec4(0, 0, one * 1.5f, 100), TextAlign::TopLeft);
  ASSERT_FALSE(glyphs.empty());
  float minY = 1e9f, maxY = -1e9f;
  for (const auto& g : glyphs) {
    minY = std::min(minY, g.y);
    maxY = std::max(maxY, g.y);
    EXPECT_LE(g.x + g.w, one * 1.5f + 1);
  }
  // Glyph tops differ a little within one line as well, as t is taller than a, but at size 20 a
  // gap over 15 needs a second line.
  EXPECT_GT(maxY - minY, 15);  // two lines
  auto right = atlas.layout("go", 20, Vec4(0, 0, 200, 40), TextAlign::Right);
  ASSERT_FALSE(right.empty());
  // Two letters at size 20 take well under 50 units, so right-aligned in a rect 200 wide the first
  // one starts beyond 150.
  EXPECT_GT(right.front().x, 150);
  GlyphAtlas missing("/nonexistent/font.ttf");
  // A font that cannot be opened leaves an atlas that is not loaded, and layout then returns no
  // glyphs instead of failing.
  EXPECT_FALSE(missing.loaded());
  EXPECT_TRUE(missing.layout("x", 20, Vec4(0, 0, 100, 100), TextAlign::Center).empty());
}

// A frame of `border` texels in `rgba` around a middle of `inside` (top-left origin).
std::shared_ptr<Picture> framePicture(int w, int h, int border, const std::array<std::uint8_t, 4>& rgba,
                                      const std::array<std::uint8_t, 4>& inside) {
  auto p = Picture::make(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // With a border of 0 no texel counts as edge and the whole picture is `inside`; the clear
      // test below uses this for its plain pictures. With w 10 and border 1, columns 0 and 9 are
      // edge.
      const bool edge = x < border || y < border || x >= w - border || y >= h - border;
      std::copy_n((edge ? rgba : inside).begin(), 4, p->pixel(x, y));
    }
  return p;
}

TEST(ClearRectTest, FindsTheLargestFullyClearRectangle) {
  const std::array<std::uint8_t, 4> red{200, 0, 0, 255}, clear{0, 0, 0, 0};
  struct Case {
    const char* what;
    std::shared_ptr<Picture> picture;
    TexelRect expected;
  };
  // Columns 0 to 5 get an alpha of 1, which leaves columns 6 to 9 over 4 rows: a clear rect of 4
  // by 4 at x 6.
  auto leftOpaque = framePicture(10, 4, 0, clear, clear);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) leftOpaque->pixel(x, y)[3] = 1;  // barely there is not clear
  // The dot leaves four rects of equal area, 9 by 4 above and below it and 4 by 9 on either side.
  // The expected result fixes the tie: the one at the top is chosen.
  auto dotted = framePicture(9, 9, 0, clear, clear);
  dotted->pixel(4, 4)[3] = 255;
  // Row 0 and column 5 are covered, so columns 0 to 4 of rows 1 to 4 stay clear. In this format
  // the single byte takes the place of the alpha.
  auto mask = Picture::make(6, 5, PixelFormat::Alpha8);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) mask->pixel(x, y)[0] = y == 0 || x == 5 ? 255 : 0;
  const Case cases[] = {
      {"opaque", framePicture(8, 6, 0, red, red), {}},
      {"all clear", framePicture(8, 6, 0, clear, clear), {0, 0, 8, 6}},
      {"a frame", framePicture(10, 8, 1, red, clear), {1, 1, 8, 6}},
      {"a thick frame", framePicture(40, 30, 5, red, clear), {5, 5, 30, 20}},
      {"a fade's clear end", leftOpaque, {6, 0, 4, 4}},
      {"one dot in the middle", dotted, {0, 0, 9, 4}},
      {"an alpha mask", mask, {0, 1, 5, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(largestClearRect(*c.picture), c.expected) << c.what;
  // A picture without any pixels gives an empty rect too.
  EXPECT_TRUE(largestClearRect(Picture{}).empty());
}

// The interface at one canvas unit a pixel, over a plain background.
class PixelInterfaceTest : public InterfaceRenderTest {
 protected:
  // Runs after the base set-up, which creates the canvas. With the reference resolution equal to
  // the window size, the sizes and offsets in the tests below can be read as pixels.
  void SetUp() override {
    InterfaceRenderTest::SetUp();
    canvasObject->getComponent<Canvas>()->referenceResolution = {kWidth, kHeight};
    addCamera()->clearFlags = CameraClear::SolidColor;
    Camera::main()->backgroundColor = Vec4(0.1f, 0.3f, 0.8f, 1);
  }
  // The largest difference in any colour byte, from 0 to 255; every fourth byte, the alpha, is
  // skipped. Both pictures must have the same size, because the loop runs over the length of the
  // first.
  static int largestDifference(const Picture& a, const Picture& b) {
    int most = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i)
      if (i % 4 != 3) most = std::max(most, std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i])));
    return most;
  }
};

TEST_F(PixelInterfaceTest, AFrameLeftOpenInTheMiddleLooksAsWhenDrawnWhole) {
  // A translucent frame, so that a seam drawn twice or left out would show. The reference is the
  // same frame with a middle just short of clear: it is drawn whole and differs by a level at most.
  const std::array<std::uint8_t, 4> rim{230, 180, 20, 160};
  auto open = framePicture(200, 120, 7, rim, {0, 0, 0, 0});
  auto whole = framePicture(200, 120, 7, rim, {0, 0, 0, 1});
  // 200 - 2 * 7 = 186 and 120 - 2 * 7 = 106. These two checks make sure that one picture has a
  // clear middle to leave out and the other has none; otherwise the comparison would prove
  // nothing.
  ASSERT_EQ(largestClearRect(*open), (TexelRect{7, 7, 186, 106}));
  ASSERT_TRUE(largestClearRect(*whole).empty());
  Image* img = imageAt("Frame", {0.5f, 0.5f}, {200, 120}, kWhite);
  struct Case {
    const char* what;
    Vec2 size;
    float fill;
  };
  const Case cases[] = {
      {"at its own size", {200, 120}, 1},
      {"filled part way", {200, 120}, 0.7f},
      {"stretched", {290, 190}, 1},
      {"shrunk, read from a mipmap", {110, 70}, 1},
      {"shrunk and filled part way", {130, 90}, 0.55f},
  };
  for (const Case& c : cases) {
    img->gameObject().getComponent<RectTransform>()->sizeDelta = c.size;
    img->setFillAmount(c.fill);
    img->sprite = Sprite::of(whole);
    auto reference = drawFrame();
    img->sprite = Sprite::of(open);
    auto drawn = drawFrame();
    EXPECT_LE(largestDifference(*reference, *drawn), 1) << c.what;
    // The rim is there, the middle shows the background.
    const auto r = *img->gameObject().getComponent<RectTransform>()->screenRect();
    // Two pixels in is still on the rim in the smallest case: 7 texels shrunk from 200 to 110 are
    // about 3.85 pixels wide.
    EXPECT_FALSE(near(pixel(*drawn, static_cast<int>(r.x) + 2, static_cast<int>(r.center().y)), Vec4(0.1f, 0.3f, 0.8f, 1)))
        << c.what;
    // Half of the filled part lies between the rim and the cut: at 200 wide and a fill of 0.7, x
    // is 70 while the cut is at 140.
    EXPECT_TRUE(near(pixel(*drawn, static_cast<int>(r.x + r.w * c.fill * 0.5f), static_cast<int>(r.center().y)),
                     Vec4(0.1f, 0.3f, 0.8f, 1), 0.01f))
        << c.what;
  }
}

TEST_F(PixelInterfaceTest, AnOpaqueColourOverTheWholeScreenHidesTheSceneAndWhatLiesUnderIt) {
  w().build([&] {
    auto* box = w().createObject("Box");
    box->transform().localPosition = {0, 0, 5};
    box->addComponent<MeshRenderer>(Mesh::box(Vec3(1)), makeMaterial("Red", kRed, nullptr, ShaderKind::Unlit));
  });
  const Vec4 cover(0.07f, 0.15f, 0.09f, 1);
  imageAt("Under", {0.25f, 0.5f}, {60, 60}, kWhite);
  // Made between the other two, so it covers Under and leaves Runner on top. It is two units
  // larger than the screen, one on each side, so no edge is left open.
  Image* screen = imageAt("LoadingScreen", {0.5f, 0.5f}, {kWidth + 2, kHeight + 2}, cover);
  imageAt("Runner", {0.75f, 0.5f}, {40, 40}, kBlue);
  auto pic = drawFrame();
  // Counts the cameras drawn in the last frame; 0 means the scene was skipped altogether and not
  // merely painted over.
  EXPECT_EQ(renderer_->stats().cameras, 0) << "the scene is not drawn";
  EXPECT_TRUE(near(pixel(*pic, kWidth / 2, kHeight / 2), cover, 0.01f)) << "where the box would be";
  EXPECT_TRUE(near(pixel(*pic, kWidth / 4, kHeight / 2), cover, 0.01f)) << "the image under the cover";
  EXPECT_TRUE(near(pixel(*pic, kWidth * 3 / 4, kHeight / 2), kBlue, 0.01f)) << "the image over it";

  // Anything short of an opaque, whole, full-screen colour lets the scene through.
  struct Case {
    const char* what;
    Vec4 colour;
    Vec2 size;
    float fill;
  };
  const Case cases[] = {
      {"translucent", Vec4(0.07f, 0.15f, 0.09f, 0.98f), {kWidth + 2, kHeight + 2}, 1},
      {"short of an edge", cover, {kWidth - 4, kHeight + 2}, 1},
      {"filled part way", cover, {kWidth + 2, kHeight + 2}, 0.99f},
  };
  // Colour, size and fill are all set each time, so every case differs from a full cover in one
  // respect and nothing carries over from the case before.
  for (const Case& c : cases) {
    screen->color = c.colour;
    screen->gameObject().getComponent<RectTransform>()->sizeDelta = c.size;
    screen->setFillAmount(c.fill);
    drawFrame();
    EXPECT_EQ(renderer_->stats().cameras, 1) << c.what;
  }
  screen->color = Vec4(0.07f, 0.15f, 0.09f, 0.9f);
  pic = drawFrame();
  const Vec4 shown = pixel(*pic, kWidth / 2, kHeight / 2);
  // With the red box behind, the red is 0.07 * 0.9 + 0.9 * 0.1 = 0.153, above the limit of 0.11.
  // With just the background behind it would be about 0.073, so this also shows that the box
  // itself was drawn.
  EXPECT_GT(shown.r, cover.r + 0.04f) << "a little of the red box shows through";

  // A wholly opaque picture over the whole screen (a backdrop) hides the scene as a colour does;
  // one translucent texel, anywhere, lets it through. The picture is painted when first needed.
  screen->color = kWhite;
  screen->gameObject().getComponent<RectTransform>()->sizeDelta = {kWidth + 2, kHeight + 2};
  screen->setFillAmount(1);
  auto backdrop = [](std::uint8_t cornerAlpha) {
    auto p = std::make_shared<Picture>();
    p->width = 4;
    p->height = 8;
    // The corner alpha is captured by value because the painting happens after this lambda has
    // returned. Green changes from row to row and not along a row, which is what the comparison of
    // two pixels at the same height relies on.
    p->repaint = [cornerAlpha](Picture& q) {
      for (int y = 0; y < q.height; ++y)
        for (int x = 0; x < q.width; ++x) {
          std::uint8_t* px = q.pixel(x, y);
          px[0] = 20, px[1] = static_cast<std::uint8_t>(40 + 20 * y), px[2] = 30, px[3] = 255;
        }
      q.pixel(q.width - 1, q.height - 1)[3] = cornerAlpha;
    };
    return p;
  };
  screen->sprite = Sprite::of(backdrop(255));
  pic = drawFrame();
  EXPECT_EQ(renderer_->stats().cameras, 0) << "an opaque picture";
  EXPECT_TRUE(near(pixel(*pic, kWidth / 4, kHeight / 2), pixel(*pic, kWidth / 2, kHeight / 2), 0.01f))
      << "the picture is drawn across the screen, row by row";
  // One step below opaque in a single corner texel, so looking at a few samples of the picture
  // would not be enough to notice it.
  screen->sprite = Sprite::of(backdrop(254));
  drawFrame();
  EXPECT_EQ(renderer_->stats().cameras, 1) << "a picture with a translucent texel";
}

TEST_F(PixelInterfaceTest, TheFirstFramesPlainColoursLookAsLaterOnesWithOneProgramLess) {
  // A shade over the screen, an opaque box and a translucent one over it: the first frame draws
  // them straight with the textured program, the next ones with the plain program (the second
  // through the interface's own picture, the third from it).
  const Vec4 bg(0.1f, 0.3f, 0.8f, 1), shadeColour(0, 0, 0, 0.45f), boxColour(0.9f, 0.7f, 0.1f, 1),
      glassColour(0.2f, 0.9f, 0.4f, 0.6f);
  imageAt("Shade", {0.5f, 0.5f}, {kWidth + 2, kHeight + 2}, shadeColour);
  imageAt("Box", {0.4f, 0.5f}, {60, 45}, boxColour);
  imageAt("Glass", {0.55f, 0.5f}, {60, 45}, glassColour);
  // The usual blend of a colour with straight alpha over an opaque one; the result is opaque
  // again, so calls can be nested from the bottom layer up.
  auto over = [](const Vec4& top, const Vec4& under) { return Vec4(Vec3(top) * top.a + Vec3(under) * (1 - top.a), 1); };
  // This must be the first frame the test draws, because the program count and the way of drawing
  // differ from the second frame on.
  auto first = drawFrame();
  EXPECT_EQ(renderer_->stats().interfacePrograms, 1);
  EXPECT_TRUE(near(pixel(*first, 5, 5), over(shadeColour, bg), 0.012f));
  EXPECT_TRUE(near(pixel(*first, static_cast<int>(0.38f * kWidth), kHeight / 2), boxColour, 0.012f));
  // The probes at 0.38 and 0.58 of the width lie where Box and Glass do not overlap. Here the
  // glass is over the shade: red is 0.2 * 0.6 + 0.055 * 0.4 = 0.142.
  EXPECT_TRUE(near(pixel(*first, static_cast<int>(0.58f * kWidth), kHeight / 2), over(glassColour, over(shadeColour, bg)),
                   0.012f));
  for (const char* when : {"second", "third"}) {
    auto later = drawFrame();
    EXPECT_EQ(renderer_->stats().interfacePrograms, 2) << when;
    // Going through a picture of its own may round a colour once more, hence one level of
    // difference is allowed.
    EXPECT_LE(largestDifference(*first, *later), 1) << when;
  }
}

TEST_F(PixelInterfaceTest, OverlappingLayersKeptInAPictureOfTheirOwnLookAsDrawnStraightAndFollowEachChange) {
  const Vec4 bg(0.1f, 0.3f, 0.8f, 1), shadeColour(0, 0, 0, 0.6f), cardColour(0.9f, 0.8f, 0.1f, 0.9f);
  auto over = [](const Vec4& top, const Vec4& under) {
    return Vec4(Vec3(top) * top.a + Vec3(under) * (1 - top.a), 1);
  };
  // A pop-up: a shade over the screen, a card, and a panel on the card, the last two pictures.
  const Vec4 panelColour(1, 1, 1, 0.5f);
  // Built from the bottom up. For red: 0.1 under the shade is 0.04, the card makes it 0.814, and
  // the half-white panel 0.907.
  const Vec4 shaded = over(shadeColour, bg), carded = over(panelColour, over(cardColour, shaded));
  Image* shade = imageAt("Shade", {0.5f, 0.5f}, {kWidth + 2, kHeight + 2}, shadeColour);
  auto white = Picture::make(4, 4);
  std::fill(white->rgba.begin(), white->rgba.end(), std::uint8_t{255});
  Image* card = imageAt("Card", {0.5f, 0.5f}, {240, 200}, cardColour);
  card->sprite = Sprite::of(white);
  Image* panel = imageAt("Panel", {0.5f, 0.5f}, {220, 180}, panelColour, &card->gameObject());
  panel->sprite = Sprite::of(white);
  auto red = Picture::make(2, 2);
  for (int i = 0; i < 4; ++i) std::copy_n(std::array<std::uint8_t, 4>{255, 0, 0, 255}.begin(), 4, red->pixel(i % 2, i / 2));
  // Far enough to the left to lie beside the card, over the shade alone, so it can be moved
  // without touching the other probes.
  Image* badge = imageAt("Badge", {0.06f, 0.5f}, {30, 30}, kWhite);
  badge->sprite = Sprite::of(red);
  const Vec4 kRedOpaque(1, 0, 0, 1);
  // Every call draws exactly one frame. The number of calls matters, since the interface is drawn
  // differently in the first, second and third frame without a change.
  auto check = [&](const char* when, Vec2 badgeAt, const Vec4& badgeColour) {
    auto pic = drawFrame();
    EXPECT_TRUE(near(pixel(*pic, 5, 5), shaded, 0.012f)) << when << ": the shade";
    EXPECT_TRUE(near(pixel(*pic, kWidth / 2, kHeight / 2), carded, 0.012f)) << when << ": the card over it";
    EXPECT_TRUE(near(pixel(*pic, static_cast<int>(badgeAt.x * kWidth), static_cast<int>((1 - badgeAt.y) * kHeight)),
                     badgeColour, 0.012f))
        << when << ": the badge";
    return pic;
  };
  check("first", {0.06f, 0.5f}, kRedOpaque);
  check("again, into a picture of its own", {0.06f, 0.5f}, kRedOpaque);
  check("from that picture", {0.06f, 0.5f}, kRedOpaque);
  // The statistics are those of the third frame, the last one drawn; a further frame or a change
  // before this line would alter what is measured.
  EXPECT_EQ(renderer_->stats().drawCalls, 1) << "an unchanged interface is laid over the frame in one draw";

  // Moved: drawn where it is and gone from where it was.
  badge->gameObject().getComponent<RectTransform>()->setAnchoredPosition({0, 60});
  check("moved", {0.06f, 0.75f}, kRedOpaque);
  auto pic = drawFrame();
  EXPECT_TRUE(near(pixel(*pic, static_cast<int>(0.06f * kWidth), kHeight / 2), shaded, 0.012f)) << "no trace left";
  // Its picture painted again.
  for (int i = 0; i < 4; ++i) red->pixel(i % 2, i / 2)[1] = 255;
  // The bytes were written in place in the same Picture, so the raised revision is what marks them
  // as new. Full green added to red gives the yellow expected next.
  ++red->revision;
  check("repainted", {0.06f, 0.75f}, Vec4(1, 1, 0, 1));
  // The card's colour, then the shade gone.
  card->color = Vec4(0.2f, 0.9f, 0.3f, 0.9f);
  pic = drawFrame();
  EXPECT_TRUE(near(pixel(*pic, kWidth / 2, kHeight / 2), over(panelColour, over(card->color, shaded)), 0.012f))
      << "recoloured";
  // The card is not a child of the shade, so it stays, now blended straight over the background.
  shade->gameObject().setActive(false);
  pic = drawFrame();
  EXPECT_TRUE(near(pixel(*pic, 5, 5), bg, 0.012f)) << "the shade closed";
  EXPECT_TRUE(near(pixel(*pic, kWidth / 2, kHeight / 2), over(panelColour, over(card->color, bg)), 0.012f));
}

}  // namespace
}  // namespace hf::test

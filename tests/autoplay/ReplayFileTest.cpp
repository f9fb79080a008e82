// Replay files: what is written reads back to the same bits, and a file out of bounds is refused
// with one line that names its line.
#include "engine/replay/Replay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Comparing the two texts alone would miss a value that the writer itself leaves out, since both
// texts would then lack it; the checks on single fields after it close that gap.
TEST(ReplayFile, WhatIsWrittenReadsBackToTheSameBits) {
  hf::Replay r;
  r.setField("level", "hill 3");
  r.setField("build", "Haulfield test build");
  r.header.emplace_back("pref-text", "Gdpr ShowRelevant ");  // a trailing space is part of the value
  hf::ReplayFrame f;
  // The added 1e-13 changes only about the twelfth significant digit, so writing with the default
  // six digits would fail the exact comparison below.
  f.realStep = 1.0 / 60.0 + 1e-13;
  f.gameStep = 0.0123456789f;
  f.screenWidth = 1280;
  f.screenHeight = 720;
  f.input.push_back({hf::Input::Event::Kind::PointerDown, 2, {100.25f, 1.0f / 3.0f}, {}, 0});
  // The space in the name matters: a reader that stopped at the first blank would give back
  // "left".
  f.input.push_back({hf::Input::Event::Kind::KeyDown, 0, {}, "left shift", 0});
  f.input.push_back({hf::Input::Event::Kind::Axis, 0, {}, "Gamepad Steer", -0.3f});
  f.controls.push_back({-0.7f, 0.1f / 3, 1, true});
  r.frames.push_back(f);
  // A frame with no input and no controls must still count, hence the two frames expected below.
  r.frames.push_back({});
  r.endPoses = "0123456789abcdef";

  std::string why;
  auto back = hf::Replay::parse(r.text(), &why);
  // Stops the test here on failure, because the lines below dereference the result.
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->text(), r.text());
  ASSERT_EQ(back->frames.size(), 2u);
  const auto& b = back->frames[0];
  EXPECT_EQ(b.realStep, f.realStep);
  EXPECT_EQ(b.gameStep, f.gameStep);
  EXPECT_EQ(b.screenWidth, 1280);
  ASSERT_EQ(b.input.size(), 3u);
  EXPECT_EQ(b.input[0].position.y, f.input[0].position.y);
  EXPECT_EQ(b.input[1].key, "left shift");
  EXPECT_EQ(b.input[2].key, "Gamepad Steer");
  EXPECT_EQ(b.input[2].value, -0.3f);
  ASSERT_EQ(b.controls.size(), 1u);
  EXPECT_EQ(b.controls[0].throttle, f.controls[0].throttle);
  EXPECT_TRUE(b.controls[0].handbrake);
  EXPECT_EQ(*back->field("pref-text"), "Gdpr ShowRelevant ");
  EXPECT_EQ(back->endPoses, "0123456789abcdef");
}

TEST(ReplayFile, AFileOutOfBoundsIsRefusedNamingItsLine) {
  const std::string head = "haulfield-replay 1\nh level hill 1\nf 0x1p-6 0x1p-6\n";
  struct Case {
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"", "empty"},
      {"haulfield-replay 2\n", "line 1: not a replay"},
      {head + "f nan 0\n", "line 4: expected 'f REAL GAME'"},
      {head + "f 11 0.1\n", "line 4: a time step outside"},
      {head + "f -0.1 0\n", "line 4: a time step outside"},
      {"haulfield-replay 1\ni 3 0 0 0 0 w\n", "line 2: a frame record before the first frame"},
      {head + "i 9 0 0 0 0 w\n", "line 4: an unknown input kind"},
      {head + "i 3 0 0 0 0 hyper\n", "line 4: an unknown key 'hyper'"},
      {head + "i 0 -1 0 0 0\n", "line 4: a pointer id"},
      {head + "i 0 0 1e9 0 0\n", "line 4: a pointer position"},
      {head + "i 5 0 0 0 2 Gamepad Gas\n", "line 4: an axis value"},
      {head + "i 5 0 0 0 0 " + std::string(80, 'x') + "\n", "line 4: a key or axis name longer"},
      {head + "c 0 1.5 0 0\n", "line 4: controls out of their ranges"},
      {head + "c 0 0 0\n", "line 4: expected 'c STEER"},
      {head + "s 0 720\n", "line 4: expected 's W H'"},
      {head + "q\n", "line 4: an unknown record 'q'"},
      {head + "h a\tb\n", "line 4: a control character"},
      {head + "h " + std::string(2000, 'a') + "\n", "line 4: longer than"},
      {head + "end 1234\n", "line 4: expected 'end'"},
      {head + "end 0123456789abcdef\nf 0 0\n", "line 5: records after the end"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so that a message left by the case before cannot match.
    std::string why;
    EXPECT_FALSE(hf::Replay::parse(c.text, &why)) << c.says;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the wording after the prefix is free to change.
    EXPECT_EQ(why.rfind(c.says, 0), 0u) << "'" << why << "' should begin with '" << c.says << "'";
    EXPECT_EQ(why.find('\n'), std::string::npos);
  }
}

}  // namespace

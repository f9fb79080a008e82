/*
 * Runs each test against a scripted ads provider that the test can steer and whose calls it can
 * count.
 */
#pragma once
// A world whose ads come from the scripted provider.
#include "engine/ads/ScriptedProvider.h"
#include "engine/ads/Service.h"
#include "support/TestWorld.h"

namespace hf::test {

class ScriptedAdsTest : public WorldTest {
 protected:
  using Op = ads::ScriptedProvider::Op;
  using Format = ads::AdFormat;
  void SetUp() override {
    WorldTest::SetUp();
    auto provider = std::make_unique<ads::ScriptedProvider>();
    // Taken before the move hands ownership to the service, so the pointer is valid only while the
    // provider lives.
    scripted_ = provider.get();
    w().emplace<ads::Service>(w(), std::move(provider));
  }
  ads::ScriptedProvider& sp() { return *scripted_; }
  ads::Service& service() { return *w().get<ads::Service>(); }

 private:
  ads::ScriptedProvider* scripted_ = nullptr;
};

}  // namespace hf::test

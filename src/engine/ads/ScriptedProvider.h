#pragma once
// A provider for tests: every call is recorded with its parameters, each load fills or not as the
// test says, and the rewarded video's events are raised by the test when it wants them.
#include "engine/ads/AdProvider.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace hf::ads {

class ScriptedProvider final : public AdProvider {
 public:
  enum class Op { Create, Load, Show, Hide, Destroy };
  struct Call {
    Op op;
    AdFormat format;
    std::uint64_t unit;  // the ad object, in creation order
    std::string adUnitId;
    AdSize size;          // banners
    AdPosition position;  // banners
    std::optional<AdRequest> request;  // loads
    double realTime;      // seconds of the world's real clock
  };

  const char* name() const override { return "scripted"; }

  // The answer of loads of a format when nothing is queued (false at first: nothing fills).
  void setReady(AdFormat format, bool ready) { standing_[format] = ready; }
  // Answers for the next loads of a format, in order, before the standing answer.
  void queueReady(AdFormat format, bool ready) { queued_[format].push_back(ready); }
  // Fills the newest ad object of a format now (an advert that arrives late); false when none.
  bool fillLatest(AdFormat format);

  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call> calls(AdFormat format, Op op) const;
  int count(AdFormat format, Op op) const;
  void clearCalls() { calls_.clear(); }
  bool initializeCalled() const { return initializeCalled_; }

  void initialize(std::function<void()> done) override;
  void create(const std::shared_ptr<AdUnit>& unit) override;
  void load(const std::shared_ptr<AdUnit>& unit, const AdRequest& request) override;
  void show(const std::shared_ptr<AdUnit>& unit) override;
  void hide(const std::shared_ptr<AdUnit>& unit) override;
  void destroy(const std::shared_ptr<AdUnit>& unit) override;

 private:
  void record(Op op, const AdUnit& unit, std::optional<AdRequest> request = std::nullopt);

  std::vector<Call> calls_;
  std::map<AdFormat, bool> standing_;
  std::map<AdFormat, std::deque<bool>> queued_;
  std::vector<std::weak_ptr<AdUnit>> units_;
  bool initializeCalled_ = false;
};

}  // namespace hf::ads

#pragma once
// The game's own adverts, for a desktop without an ads network: they promote Haulfield's modes.
// A load fills after a delay in real seconds with a chance (settings "ads.load_delay", "ads.fill_rate").
// Interstitials and rewarded videos cover the screen until closed; a rewarded video pays only when
// it has played to its end. The rewarded video's events come from the provider's own thread.
#include "engine/ads/AdProvider.h"
#include "engine/ads/HouseCreatives.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace hf::ads {

class HouseProvider final : public AdProvider {
 public:
  // Seconds a rewarded video plays before it pays.
  static constexpr double kVideoSeconds = 5.0;

  // Null creatives: drawn with the game's interface widgets.
  explicit HouseProvider(std::unique_ptr<HouseCreatives> creatives = nullptr);
  ~HouseProvider() override;

  const char* name() const override { return "house"; }
  void initialize(std::function<void()> done) override;
  void create(const std::shared_ptr<AdUnit>& unit) override;
  void load(const std::shared_ptr<AdUnit>& unit, const AdRequest& request) override;
  void show(const std::shared_ptr<AdUnit>& unit) override;
  void update() override;

  // What the player does with the full-screen adverts (the creatives' close buttons call these).
  void closeInterstitial();
  void closeRewardedVideo();

  bool interstitialOpen() const { return interstitialOpen_; }
  bool rewardedVideoOpen() const { return video_.open; }
  HouseCreatives& creatives() { return *creatives_; }
  // The promotions the adverts take turns with.
  static const std::vector<HousePromo>& promos();

 private:
  // Runs jobs in order on the provider's own thread.
  class Worker {
   public:
    ~Worker();
    void post(std::function<void()> job);
    // Returns once every job posted so far has run.
    void waitIdle();

   private:
    void run();
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
  };
  struct PendingLoad {
    std::weak_ptr<AdUnit> unit;
    double due;  // real seconds
  };
  struct Video {
    bool open = false;
    double started = 0;  // real seconds
  };

  const HousePromo& nextPromo();
  void finishVideo(bool watched);

  std::unique_ptr<HouseCreatives> creatives_;
  std::vector<PendingLoad> pending_;
  std::vector<std::weak_ptr<AdUnit>> banners_;
  std::mt19937_64 rng_;
  std::size_t promoTurn_ = 0;
  bool interstitialOpen_ = false;
  Video video_;
  Worker worker_;
};

}  // namespace hf::ads

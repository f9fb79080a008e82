/*
 * Answers advert requests locally, against the real clock. A load only queues a due time; update,
 * called at each frame start, answers what is due, moves the open video on and redraws the
 * banners. The rewarded video's events go through Worker, a single thread that runs jobs in
 * posting order, and update ends by waiting for it. One full-screen advert can be open at a time.
 */
#include "engine/ads/HouseProvider.h"

#include "engine/ads/RewardedVideoAd.h"
#include "engine/ads/Service.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"

#include <algorithm>
#include <cmath>

namespace hf::ads {
namespace {
const Setting<double> kLoadDelay{"ads.load_delay", 0.5, "Real seconds before a house advert load is answered", {0}};
const Setting<double> kFillRate{"ads.fill_rate", 1.0, "Share of house advert loads that fill (0..1)", {0, 1}};

// Zero, negative, infinite or NaN becomes 0, so the load is answered at the next update.
double loadDelay() {
  const double d = kLoadDelay.get();
  return std::isfinite(d) && d > 0 ? d : 0.0;
}
double fillRate() {
  const double r = kFillRate.get();
  return std::isfinite(r) ? std::clamp(r, 0.0, 1.0) : 1.0;
}
}  // namespace

// --- worker thread

HouseProvider::Worker::~Worker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void HouseProvider::Worker::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // The thread starts with the first job; the check is made under the lock so that two callers
    // cannot both start one.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  // The worker and waitIdle sleep on the same condition variable, so waking just one could pick
  // the wrong sleeper and leave the job waiting.
  cv_.notify_all();
}

void HouseProvider::Worker::waitIdle() {
  std::unique_lock lock(mutex_);
  // A job leaves the queue before it runs, so an empty queue alone does not mean it has finished;
  // busy_ covers that gap.
  cv_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void HouseProvider::Worker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    // Jobs still queued at shutdown run first: an answer is never lost half way.
    if (jobs_.empty()) return;
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    // The lock is released while the job runs, so that other threads can post meanwhile.
    lock.unlock();
    job();
    lock.lock();
    busy_ = false;
    cv_.notify_all();
  }
}

// --- provider

const std::vector<HousePromo>& HouseProvider::promos() {
  static const std::vector<HousePromo> list{
      {"Hill Mode", "Haul your trailer up steep farm hills"},
      {"Off-road Mode", "Tow through mud, rocks and rivers"},
      {"City Parking", "Back your load into tight city bays"},
      {"Bumpy Road", "Keep the cargo on over every bump"},
  };
  return list;
}

HouseProvider::HouseProvider(std::unique_ptr<HouseCreatives> creatives)
    : creatives_(creatives ? std::move(creatives) : makeUiCreatives()), rng_(Random::engine()()) {}

HouseProvider::~HouseProvider() = default;

void HouseProvider::initialize(std::function<void()> done) { worker_.post(std::move(done)); }

void HouseProvider::create(const std::shared_ptr<AdUnit>& unit) {
  if (unit->format == AdFormat::Banner) banners_.push_back(unit);
}

void HouseProvider::load(const std::shared_ptr<AdUnit>& unit, const AdRequest&) {
  // One answer per ad at a time: a load of an ad that is loaded or loading changes nothing.
  if (unit->loaded) return;
  const bool loading = std::any_of(pending_.begin(), pending_.end(),
                                   [&](const PendingLoad& p) { return p.unit.lock() == unit; });
  if (loading) return;
  // The due time is fixed here: with a delay of 0.5, a load asked at 10.0 is answered by the first
  // update at 10.5 or later.
  pending_.push_back({unit, service().realNow() + loadDelay()});
}

const HousePromo& HouseProvider::nextPromo() {
  const auto& list = promos();
  // Interstitials and videos share this counter: with four promos, turns 0 to 3 go down the list
  // and turn 4 starts over.
  return list[promoTurn_++ % list.size()];
}

void HouseProvider::show(const std::shared_ptr<AdUnit>& unit) {
  if (unit->format == AdFormat::Banner) return;  // drawn every frame while visible
  if (interstitialOpen_ || video_.open) {
    log("An advert is already on screen; the {} is dropped", formatName(unit->format));
    return;
  }
  if (unit->format == AdFormat::Interstitial) {
    interstitialOpen_ = true;
    creatives_->openInterstitial(nextPromo(), [this] { closeInterstitial(); });
    return;
  }
  video_ = {true, service().realNow()};
  creatives_->openRewardedVideo(nextPromo(), kVideoSeconds, [this] { closeRewardedVideo(); });
  RewardedVideoAd& video = service().rewardedVideo();
  worker_.post([&video] {
    video.raiseOpening();
    video.raiseStarted();
  });
}

void HouseProvider::closeInterstitial() {
  if (!interstitialOpen_) return;
  interstitialOpen_ = false;
  creatives_->closeInterstitial();
}

void HouseProvider::closeRewardedVideo() {
  if (video_.open) finishVideo(false);
}

// Clearing open first makes a later close do nothing. One job raises the reward before the close,
// so handlers get them in that order.
void HouseProvider::finishVideo(bool watched) {
  video_.open = false;
  creatives_->closeRewardedVideo();
  RewardedVideoAd& video = service().rewardedVideo();
  worker_.post([&video, watched] {
    if (watched) video.raiseRewarded({"coins", 1});
    video.raiseClosed();
  });
}

void HouseProvider::update() {
  const double now = service().realNow();

  // Answer the loads that are due, in the order they were asked.
  const double rate = fillRate();
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  std::vector<PendingLoad> due;
  std::erase_if(pending_, [&](const PendingLoad& p) {
    if (p.due > now + 1e-9) return false;
    due.push_back(p);
    return true;
  });
  for (auto& p : due) {
    auto unit = p.unit.lock();
    if (!unit || unit->destroyed) continue;
    // The draw lies in [0, 1), so a rate of 0 never fills; a rate of 1 skips the draw.
    const bool fill = rate >= 1.0 || chance(rng_) < rate;
    if (unit->format != AdFormat::RewardedVideo) {
      unit->loaded = fill;
      continue;
    }
    RewardedVideoAd& video = service().rewardedVideo();
    // The flag is set before the event is raised, so it already holds the answer when the handlers
    // run.
    worker_.post([unit, fill, &video] {
      unit->loaded = fill;
      if (fill)
        video.raiseLoaded();
      else
        video.raiseFailedToLoad({3, "No fill"});
    });
  }

  if (video_.open) {
    // For a video started at 20.0, the bar at 22.0 stands at 2 / 5 = 0.4 with 3 seconds left; at
    // 25.0 it ends and pays.
    const double watched = now - video_.started;
    if (watched >= kVideoSeconds - 1e-9)
      finishVideo(true);
    else
      creatives_->setRewardedProgress(watched / kVideoSeconds, kVideoSeconds - watched);
  }

  std::vector<HouseBanner> draw;
  std::erase_if(banners_, [](const std::weak_ptr<AdUnit>& w) {
    auto u = w.lock();
    return !u || u->destroyed;
  });
  for (auto& w : banners_) {
    auto u = w.lock();
    // The promo follows from the id, not from nextPromo, so a banner keeps its text from frame to
    // frame: id 5 gives 5 % 4 = 1, the second promo.
    if (u && u->visible && u->loaded) draw.push_back({u->id, u->position, u->size, promos()[u->id % promos().size()]});
  }
  creatives_->drawBanners(draw);

  // The answers raised on the provider's thread are all queued before the service hands them over.
  worker_.waitIdle();
}

}  // namespace hf::ads

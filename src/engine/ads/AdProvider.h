#pragma once
// Where adverts come from. The layer's ad objects call their provider on the main thread; a
// provider may answer (fill an ad, raise the rewarded video's events) from a thread of its own,
// and the service hands those answers to the main thread.
#include "engine/ads/AdTypes.h"
#include "engine/ads/AdUnit.h"

#include <functional>
#include <memory>

namespace hf::ads {

class Service;

class AdProvider {
 public:
  virtual ~AdProvider() = default;
  virtual const char* name() const = 0;

  // Called by the service once, before anything else.
  void bind(Service& service) { service_ = &service; }

  // Calls `done` (on any thread) once the provider is ready.
  virtual void initialize(std::function<void()> done) { done(); }
  // A new ad object exists (banners: before their first load).
  virtual void create(const std::shared_ptr<AdUnit>&) {}
  virtual void load(const std::shared_ptr<AdUnit>& unit, const AdRequest& request) = 0;
  // Full-screen formats: present the loaded ad. Banners: the view was shown.
  virtual void show(const std::shared_ptr<AdUnit>& unit) = 0;
  // Banners only.
  virtual void hide(const std::shared_ptr<AdUnit>&) {}
  virtual void destroy(const std::shared_ptr<AdUnit>&) {}
  // Main thread, at the start of every frame, before answers are handed over.
  virtual void update() {}

 protected:
  Service& service() const { return *service_; }

 private:
  Service* service_ = nullptr;
};

// The provider that never fills: every load fails.
class NoProvider final : public AdProvider {
 public:
  const char* name() const override { return "none"; }
  void load(const std::shared_ptr<AdUnit>& unit, const AdRequest& request) override;
  void show(const std::shared_ptr<AdUnit>&) override {}
};

}  // namespace hf::ads

/*
 * Turns calls on a move-only handle into requests on a world's HttpClient and reads their results
 * once the client's thread has finished. Both share one RequestState, and its done flag decides
 * who may touch the result fields. The result getters go through finished(), so before completion,
 * or on an empty handle, they give false, 0, null or an empty string.
 */
#include "engine/net/WebRequest.h"

#include "engine/core/World.h"
#include "engine/net/HttpClient.h"

namespace hf {
namespace {
// Getters that return a reference need a string that outlives the call.
const std::string kEmpty;
}

WebRequest WebRequest::get(std::string url) { return get(World::current(), std::move(url)); }
WebRequest WebRequest::getPicture(std::string url) { return getPicture(World::current(), std::move(url)); }

WebRequest WebRequest::get(World& world, std::string url) {
  return WebRequest(HttpClient::of(world).submit(std::move(url), RequestState::Kind::Text, kTextLimit));
}

WebRequest WebRequest::getPicture(World& world, std::string url) {
  return WebRequest(HttpClient::of(world).submit(std::move(url), RequestState::Kind::Picture, kPictureLimit));
}

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
  // Without this test a self-move would dispose the very request it is meant to keep.
  if (this != &other) {
    dispose();
    state_ = std::move(other.state_);
  }
  return *this;
}

WebRequest::~WebRequest() { dispose(); }

void WebRequest::dispose() {
  if (!state_) return;
  if (!state_->done.load(std::memory_order_acquire)) {
    // The flag is set before the wake, because the wake makes the client's thread look at it.
    state_->cancelled.store(true, std::memory_order_release);
    if (state_->wake) state_->wake();
  }
  state_.reset();
}

// The acquire load makes the fields written before done was set visible here.
const RequestState* WebRequest::finished() const {
  return state_ && state_->done.load(std::memory_order_acquire) ? state_.get() : nullptr;
}

bool WebRequest::isDone() const { return finished() != nullptr; }
bool WebRequest::isNetworkError() const { return finished() && finished()->networkError; }
bool WebRequest::isHttpError() const { return finished() && finished()->httpError; }
long WebRequest::responseCode() const { return finished() ? finished()->code : 0; }
const std::string& WebRequest::error() const { return finished() ? finished()->error : kEmpty; }
const std::string& WebRequest::text() const { return finished() ? finished()->text : kEmpty; }
PictureRef WebRequest::picture() const { return finished() ? finished()->picture : nullptr; }
const std::string& WebRequest::url() const { return state_ ? state_->url : kEmpty; }

}  // namespace hf

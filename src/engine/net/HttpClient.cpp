#include "engine/net/HttpClient.h"

#include "engine/core/World.h"
#include "engine/net/PictureDecoder.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace hf {
namespace {

// Redirects followed before a request fails.
constexpr long kMaxRedirects = 5;
// Longest wait of the thread when nothing happens, in milliseconds (a wake-up cuts it short).
constexpr int kIdlePollMs = 1000;

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  std::shared_ptr<RequestState> state;
  CURL* easy = nullptr;
  std::string body;
  std::string statusLine;
  bool tooLarge = false;
  char errorText[CURL_ERROR_SIZE] = {};
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t.body.size() + n > t.state->limit) {
    t.tooLarge = true;
    return 0;  // aborts the transfer
  }
  t.body.append(data, n);
  return n;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  std::string_view line(data, n);
  // Each response of a redirect chain starts with its status line; the last one counts.
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
    t.statusLine.assign(line);
  }
  return n;
}

void finish(Transfer& t, CURLcode result) {
  RequestState& s = *t.state;
  if (result != CURLE_OK) {
    s.networkError = true;
    if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
      s.error = fmt::format("Response body larger than {} bytes: {}", s.limit, s.url);
    else
      s.error = t.errorText[0] ? std::string(t.errorText) : std::string(curl_easy_strerror(result));
  } else {
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &s.code);
    if (s.code >= 400) {
      s.httpError = true;
      s.error = t.statusLine.empty() ? fmt::format("HTTP {}", s.code) : t.statusLine;
    }
    if (s.kind == RequestState::Kind::Picture) {
      if (!s.httpError)
        s.picture = decodePicture(reinterpret_cast<const std::uint8_t*>(t.body.data()), t.body.size());
    } else {
      s.text = std::move(t.body);
    }
  }
  s.done.store(true, std::memory_order_release);
}

void finishAborted(Transfer& t) {
  t.state->networkError = true;
  t.state->error = "Request aborted";
  t.state->done.store(true, std::memory_order_release);
}

}  // namespace

struct HttpClient::Core {
  mutable std::mutex mutex;
  std::vector<std::shared_ptr<RequestState>> incoming;
  std::size_t pending = 0;
  bool stopping = false;
  CURLM* multi = nullptr;
  std::thread thread;

  void run();
  bool start(Transfer& t);
};

bool HttpClient::Core::start(Transfer& t) {
  t.easy = curl_easy_init();
  if (!t.easy) return false;
  const RequestState& s = *t.state;
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_URL, s.url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
  // An aborted request leaves a host lookup still in progress to end on its own: without a network
  // it can take the resolver's whole time-out, and neither quitting nor the other requests wait.
  curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
  // Addresses come from the network: only web schemes, also after a redirect.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!s.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, s.caFile.c_str());
  // A declared length over the bound is refused before the body comes; onBody catches the rest.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.limit));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  return curl_multi_add_handle(multi, e) == CURLM_OK;
}

void HttpClient::Core::run() {
  std::vector<std::unique_ptr<Transfer>> active;
  auto release = [&](std::size_t i) {
    curl_multi_remove_handle(multi, active[i]->easy);
    curl_easy_cleanup(active[i]->easy);
    active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
    std::lock_guard lock(mutex);
    --pending;
  };
  for (;;) {
    std::vector<std::shared_ptr<RequestState>> fresh;
    {
      std::lock_guard lock(mutex);
      if (stopping) break;
      fresh.swap(incoming);
    }
    for (auto& state : fresh) {
      auto t = std::make_unique<Transfer>();
      t->state = std::move(state);
      if (!start(*t)) {
        if (t->easy) curl_easy_cleanup(t->easy);
        t->state->networkError = true;
        t->state->error = "Cannot start the request";
        t->state->done.store(true, std::memory_order_release);
        std::lock_guard lock(mutex);
        --pending;
        continue;
      }
      active.push_back(std::move(t));
    }
    for (std::size_t i = active.size(); i-- > 0;) {
      if (active[i]->state->cancelled.load(std::memory_order_acquire)) {
        finishAborted(*active[i]);
        release(i);
      }
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      for (std::size_t i = 0; i < active.size(); ++i) {
        if (active[i]->easy != msg->easy_handle) continue;
        finish(*active[i], msg->data.result);
        release(i);
        break;
      }
    }
    curl_multi_poll(multi, nullptr, 0, kIdlePollMs, nullptr);
  }
  for (std::size_t i = active.size(); i-- > 0;) {
    finishAborted(*active[i]);
    release(i);
  }
}

HttpClient::HttpClient() : core_(std::make_shared<Core>()) {
  globalInit();
  core_->multi = curl_multi_init();
  core_->thread = std::thread([core = core_.get()] { core->run(); });
}

HttpClient::~HttpClient() {
  {
    std::lock_guard lock(core_->mutex);
    core_->stopping = true;
  }
  curl_multi_wakeup(core_->multi);
  core_->thread.join();
  for (auto& state : core_->incoming) {
    state->networkError = true;
    state->error = "Request aborted";
    state->done.store(true, std::memory_order_release);
  }
  curl_multi_cleanup(core_->multi);
}

HttpClient& HttpClient::of(World& world) {
  if (auto* client = world.get<HttpClient>()) return *client;
  return world.emplace<HttpClient>();
}

std::shared_ptr<RequestState> HttpClient::submit(std::string url, RequestState::Kind kind, std::size_t limit) {
  auto state = std::make_shared<RequestState>();
  state->url = std::move(url);
  state->kind = kind;
  state->limit = limit;
  state->caFile = kNetCaFile.get();
  std::weak_ptr<Core> weak = core_;
  state->wake = [weak] {
    if (auto core = weak.lock()) curl_multi_wakeup(core->multi);
  };
  {
    std::lock_guard lock(core_->mutex);
    core_->incoming.push_back(state);
    ++core_->pending;
  }
  curl_multi_wakeup(core_->multi);
  return state;
}

std::size_t HttpClient::pending() const {
  std::lock_guard lock(core_->mutex);
  return core_->pending;
}

}  // namespace hf

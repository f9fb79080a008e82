#include "engine/net/HttpClient.h"

#include "engine/core/World.h"
#include "engine/net/PictureDecoder.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <type_traits>
#include <utility>
#include <thread>
#include <vector>

namespace hf {
namespace {

// Redirects followed before a request fails.
constexpr long kMaxRedirects = 5;
// Longest wait of the thread when nothing happens, in milliseconds (a wake-up cuts it short).
constexpr int kIdlePollMs = 1000;

// libcurl, loaded by the client's thread when the first client starts rather than with the game:
// it and the libraries it brings (TLS, name lookups, compression) are a large part of what a
// process start loads and links, and nothing of the first frames needs the network.
struct Curl {
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  const char* (*easy_strerror)(CURLcode);
  void (*easy_cleanup)(CURL*);
  CURLM* (*multi_init)();
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
  CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*);
  CURLMcode (*multi_wakeup)(CURLM*);
  CURLMcode (*multi_cleanup)(CURLM*);
};

// The library, initialised once; null when it cannot be loaded (`why` says why).
const Curl* curl(std::string* why) {
  static std::string problem;
  static const Curl* const lib = []() -> const Curl* {
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* e = dlerror();
      problem = std::string("The network library cannot be loaded: ") + (e ? e : "libcurl.so.4");
      return nullptr;
    }
    static Curl c;
    bool complete = true;
    auto find = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
      complete = complete && fn != nullptr;
    };
    find(c.global_init, "curl_global_init");
    find(c.easy_init, "curl_easy_init");
    find(c.easy_setopt, "curl_easy_setopt");
    find(c.easy_getinfo, "curl_easy_getinfo");
    find(c.easy_strerror, "curl_easy_strerror");
    find(c.easy_cleanup, "curl_easy_cleanup");
    find(c.multi_init, "curl_multi_init");
    find(c.multi_add_handle, "curl_multi_add_handle");
    find(c.multi_remove_handle, "curl_multi_remove_handle");
    find(c.multi_perform, "curl_multi_perform");
    find(c.multi_info_read, "curl_multi_info_read");
    find(c.multi_poll, "curl_multi_poll");
    find(c.multi_wakeup, "curl_multi_wakeup");
    find(c.multi_cleanup, "curl_multi_cleanup");
    if (!complete) {
      problem = "The network library is too old (libcurl 7.85 or later is needed)";
      return nullptr;
    }
    c.global_init(CURL_GLOBAL_DEFAULT);
    return &c;
  }();
  if (!lib && why) *why = problem;
  return lib;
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

void finish(const Curl* lib, Transfer& t, CURLcode result) {
  RequestState& s = *t.state;
  if (result != CURLE_OK) {
    s.networkError = true;
    if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
      s.error = fmt::format("Response body larger than {} bytes: {}", s.limit, s.url);
    else
      s.error = t.errorText[0] ? std::string(t.errorText) : std::string(lib->easy_strerror(result));
  } else {
    lib->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &s.code);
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

void fail(RequestState& s, std::string why) {
  s.networkError = true;
  s.error = std::move(why);
  s.done.store(true, std::memory_order_release);
}

}  // namespace

struct HttpClient::Core {
  mutable std::mutex mutex;
  std::vector<std::shared_ptr<RequestState>> incoming;
  std::size_t pending = 0;
  bool stopping = false;
  // Set by the thread once the library is loaded (under the mutex); null until then, and for good
  // when it cannot be loaded.
  const Curl* lib = nullptr;
  CURLM* multi = nullptr;
  std::condition_variable changed;  // a request or the stop, for a thread without the library
  std::thread thread;

  void run();
  bool start(Transfer& t);
  // Cuts the thread's wait short; before the library is there the thread looks at its requests
  // before it first waits anyway.
  void wake() {
    {
      std::lock_guard lock(mutex);
      if (multi) lib->multi_wakeup(multi);
    }
    changed.notify_all();
  }
};

bool HttpClient::Core::start(Transfer& t) {
  t.easy = lib->easy_init();
  if (!t.easy) return false;
  const RequestState& s = *t.state;
  CURL* e = t.easy;
  lib->easy_setopt(e, CURLOPT_URL, s.url.c_str());
  lib->easy_setopt(e, CURLOPT_PRIVATE, &t);
  lib->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  lib->easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
  // An aborted request leaves a host lookup still in progress to end on its own: without a network
  // it can take the resolver's whole time-out, and neither quitting nor the other requests wait.
  lib->easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
  // Addresses come from the network: only web schemes, also after a redirect.
  lib->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  lib->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  lib->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  lib->easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
  lib->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  lib->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!s.caFile.empty()) lib->easy_setopt(e, CURLOPT_CAINFO, s.caFile.c_str());
  // A declared length over the bound is refused before the body comes; onBody catches the rest.
  lib->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.limit));
  lib->easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
  lib->easy_setopt(e, CURLOPT_WRITEDATA, &t);
  lib->easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
  lib->easy_setopt(e, CURLOPT_HEADERDATA, &t);
  return lib->multi_add_handle(multi, e) == CURLM_OK;
}

void HttpClient::Core::run() {
  std::string why;
  const Curl* loaded = curl(&why);
  CURLM* made = loaded ? loaded->multi_init() : nullptr;
  if (loaded && !made) why = "The network library cannot start";
  {
    std::lock_guard lock(mutex);
    lib = made ? loaded : nullptr;
    multi = made;
  }
  if (!made) {
    // Every request, now and later, fails with the reason.
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stopping || !incoming.empty(); });
      if (stopping) return;
      for (auto& state : std::exchange(incoming, {})) {
        fail(*state, why);
        --pending;
      }
    }
  }
  std::vector<std::unique_ptr<Transfer>> active;
  auto release = [&](std::size_t i) {
    lib->multi_remove_handle(multi, active[i]->easy);
    lib->easy_cleanup(active[i]->easy);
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
        if (t->easy) lib->easy_cleanup(t->easy);
        fail(*t->state, "Cannot start the request");
        std::lock_guard lock(mutex);
        --pending;
        continue;
      }
      active.push_back(std::move(t));
    }
    for (std::size_t i = active.size(); i-- > 0;) {
      if (active[i]->state->cancelled.load(std::memory_order_acquire)) {
        fail(*active[i]->state, "Request aborted");
        release(i);
      }
    }
    int running = 0;
    lib->multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = lib->multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      for (std::size_t i = 0; i < active.size(); ++i) {
        if (active[i]->easy != msg->easy_handle) continue;
        finish(lib, *active[i], msg->data.result);
        release(i);
        break;
      }
    }
    lib->multi_poll(multi, nullptr, 0, kIdlePollMs, nullptr);
  }
  for (std::size_t i = active.size(); i-- > 0;) {
    fail(*active[i]->state, "Request aborted");
    release(i);
  }
}

HttpClient::HttpClient() : core_(std::make_shared<Core>()) {
  core_->thread = std::thread([core = core_.get()] { core->run(); });
}

HttpClient::~HttpClient() {
  {
    std::lock_guard lock(core_->mutex);
    core_->stopping = true;
  }
  core_->wake();
  core_->thread.join();
  for (auto& state : core_->incoming) fail(*state, "Request aborted");
  if (core_->multi) core_->lib->multi_cleanup(core_->multi);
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
    if (auto core = weak.lock()) core->wake();
  };
  {
    std::lock_guard lock(core_->mutex);
    core_->incoming.push_back(state);
    ++core_->pending;
  }
  core_->wake();
  return state;
}

std::size_t HttpClient::pending() const {
  std::lock_guard lock(core_->mutex);
  return core_->pending;
}

}  // namespace hf

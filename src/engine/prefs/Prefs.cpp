#include "engine/prefs/Prefs.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <sqlite3.h>

#include <chrono>
#include <algorithm>
#include <ctime>
#include <fstream>
#include <limits>
#include <system_error>

namespace hf {

struct Prefs::Db {
  sqlite3* handle = nullptr;
  ~Db() {
    if (handle) sqlite3_close(handle);
  }
};

namespace {

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::string utcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// Moves the store and its journal files aside, keeping them for whoever wants to look.
// False (one line logged) when the folder does not let it move.
bool moveAside(const std::filesystem::path& file) {
  const std::string stamp = utcStamp();
  std::error_code ec;
  std::filesystem::path target = file;
  target += ".damaged-" + stamp;
  // A store damaged again within the same second must not replace the one kept before.
  auto taken = [&](const std::filesystem::path& t) {
    return std::filesystem::exists(t, ec) || std::filesystem::exists(t.string() + "-wal", ec) ||
           std::filesystem::exists(t.string() + "-shm", ec);
  };
  for (int n = 2; taken(target); ++n) {
    target = file;
    target += ".damaged-" + stamp + "-" + std::to_string(n);
  }
  std::filesystem::rename(file, target, ec);
  if (ec) {
    log("Preference store {} is damaged and cannot be moved aside ({}); preferences are kept in memory only",
        file.string(), ec.message());
    return false;
  }
  // The journal files go with it under the same name: left beside the fresh store, a stale one
  // would be taken for the new store's own.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path side = file;
    side += suffix;
    if (!std::filesystem::exists(side, ec)) continue;
    std::filesystem::path sideTarget = target;
    sideTarget += suffix;
    std::filesystem::rename(side, sideTarget, ec);
    if (ec) std::filesystem::remove(side, ec);
  }
  log("Preference store {} was damaged; kept it as {} and started afresh", file.string(), target.string());
  return true;
}

// A URI naming `file` for sqlite3_open_v2, with `query` appended.
std::string fileUri(const std::filesystem::path& file, const char* query) {
  std::string uri = "file:";
  for (char ch : file.string()) {
    if (ch == '%' || ch == '?' || ch == '#')
      uri += fmt::format("%{:02x}", static_cast<unsigned char>(ch));
    else
      uri += ch;
  }
  return uri + "?" + query;
}

// True when `file` is certainly not a healthy store: not an SQLite file at all, or one that SQLite
// finds corrupt. Only reads: the journal files beside it are left as they are, so that a damaged
// store is put aside together with them (a connection that may write would fold or drop them).
bool damagedOnDisk(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size == 0) return false;  // missing, or empty: a fresh store
  static constexpr char kMagic[] = "SQLite format 3";  // with its '\0', the first 16 bytes
  char head[sizeof kMagic] = {};
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;  // not for us to judge: the usual opening says what is wrong
  // Shorter than the header, or another header: not a store (SQLite would take a short file for
  // an empty store and write over it).
  if (!in.read(head, sizeof head) || !std::equal(head, head + sizeof head, kMagic)) return true;

  sqlite3* db = nullptr;
  const std::string uri = fileUri(file, "mode=ro");
  bool damaged = false;
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &check, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(check);
      if (rc == SQLITE_ROW)
        damaged = std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) != "ok";
    }
    sqlite3_finalize(check);
    const int code = sqlite3_errcode(db) & 0xff;
    damaged = damaged || code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
  }
  sqlite3_close(db);
  return damaged;
}

}  // namespace

Prefs::Prefs() = default;
Prefs::~Prefs() = default;

std::unique_ptr<Prefs> Prefs::open(const std::filesystem::path& dataDir) {
  auto p = std::make_unique<Prefs>();
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  const auto file = dataDir / "prefs.sqlite";
  if (ec && !std::filesystem::is_directory(dataDir)) {
    log("Cannot use data folder {} ({}); preferences are kept in memory only", dataDir.string(), ec.message());
    return p;
  }
  // A damaged store goes aside with its journal files before a connection that writes opens it.
  if (damagedOnDisk(file) && !moveAside(file)) return p;
  if (p->openFile(file) && p->loadAll()) return p;
  p->db_.reset();
  p->values_.clear();
  if (std::filesystem::exists(file, ec)) {
    // A store that reads but cannot be written is not damaged: play on with what it holds.
    if (p->readOnly(file)) {
      log("Cannot write preferences to {}; the saved ones are read and changes are kept in memory only",
          file.string());
      return p;
    }
    // The file is not a readable store: keep it aside and make a new one.
    if (!moveAside(file)) return p;
    if (p->openFile(file) && p->loadAll()) return p;
  }
  p->db_.reset();
  p->values_.clear();
  log("Cannot write preferences to {}; they are kept in memory only", file.string());
  return p;
}

bool Prefs::openFile(const std::filesystem::path& file) {
  auto db = std::make_unique<Db>();
  if (sqlite3_open_v2(file.c_str(), &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    return false;
  // A file the player may not write opens read-only; saving to it would fail every time.
  if (sqlite3_db_readonly(db->handle, "main") != 0) return false;
  sqlite3_busy_timeout(db->handle, 2000);
  // WAL with full sync: a commit that returned is on disk, and a crash mid-write never damages it.
  if (!exec(db->handle, "PRAGMA journal_mode=WAL;") || !exec(db->handle, "PRAGMA synchronous=FULL;") ||
      !exec(db->handle, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value);"))
    return false;
  db_ = std::move(db);
  file_ = file;
  return true;
}

bool Prefs::readOnly(const std::filesystem::path& file) {
  // Reading a store in a folder that cannot be written: first as usual, then as a file nobody
  // changes (without the lock files the folder cannot hold; only what was checkpointed is seen).
  for (bool immutable : {false, true}) {
    auto db = std::make_unique<Db>();
    const std::string uri = fileUri(file, immutable ? "mode=ro&immutable=1" : "mode=ro");
    if (sqlite3_open_v2(uri.c_str(), &db->handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
      continue;
    db_ = std::move(db);
    const bool ok = loadAll();
    db_.reset();
    if (ok) return true;
    values_.clear();
  }
  return false;
}

bool Prefs::loadAll() {
  sqlite3* db = db_->handle;
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &check, nullptr) != SQLITE_OK) return false;
  const bool healthy = sqlite3_step(check) == SQLITE_ROW &&
                       std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
  sqlite3_finalize(check);
  if (!healthy) return false;

  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs;", -1, &st, nullptr) != SQLITE_OK) return false;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (!k) continue;
    const std::string key(k);
    switch (sqlite3_column_type(st, 1)) {
      case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(st, 1);
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
          log("Preference '{}' holds {}, outside the 32-bit range; ignored", key, static_cast<long long>(v));
          break;
        }
        values_[key] = static_cast<std::int32_t>(v);
        break;
      }
      case SQLITE_TEXT: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        values_[key] = std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
        break;
      }
      default: log("Preference '{}' is neither a number nor a text; ignored", key); break;
    }
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

std::int32_t Prefs::getInt(std::string_view key, std::int32_t def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
  return def;
}

std::string Prefs::getString(std::string_view key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return def;
}

bool Prefs::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Prefs::setInt(std::string_view key, std::int32_t value) {
  values_[std::string(key)] = value;
  pending_[std::string(key)] = value;
}

void Prefs::setString(std::string_view key, std::string value) {
  values_[std::string(key)] = value;
  pending_[std::string(key)] = std::move(value);
}

bool Prefs::save() {
  if (batches_ > 0) {
    saveWanted_ = true;
    return true;
  }
  if (!db_) {
    pending_.clear();  // a memory-only store has nowhere else to put them
    return true;
  }
  sqlite3* db = db_->handle;
  if (!exec(db, "BEGIN IMMEDIATE;")) {
    log("Cannot save preferences: {}", sqlite3_errmsg(db));
    return false;
  }
  sqlite3_stmt* st = nullptr;
  bool ok = sqlite3_prepare_v2(db,
                               "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value;",
                               -1, &st, nullptr) == SQLITE_OK;
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
    sqlite3_bind_text(st, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_TRANSIENT);
    if (auto* i = std::get_if<std::int32_t>(&it->second))
      sqlite3_bind_int(st, 2, *i);
    else {
      const auto& s = std::get<std::string>(it->second);
      sqlite3_bind_text(st, 2, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  if (ok) ok = exec(db, "COMMIT;");
  if (!ok) {
    log("Cannot save preferences: {}", sqlite3_errmsg(db));
    exec(db, "ROLLBACK;");
    return false;
  }
  pending_.clear();
  ++commits_;
  return true;
}

bool Prefs::Batch::end() {
  if (!open_) return true;
  open_ = false;
  if (--prefs_.batches_ > 0 || !prefs_.saveWanted_) return true;
  prefs_.saveWanted_ = false;
  return prefs_.save();
}

Prefs& prefs() {
  World& w = World::current();
  if (auto* p = w.get<Prefs>()) return *p;
  return w.provide<Prefs>(std::make_unique<Prefs>());
}

}  // namespace hf

#pragma once
// The persistent key-value preference store: keys with an integer or a string value.
// Writes change memory at once; save() commits every pending write to prefs.sqlite in one
// transaction; flush() (a clean quit) saves what was not yet saved. Nothing deletes a key.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace hf {

class Prefs {
 public:
  using Value = std::variant<std::int32_t, std::string>;

  // A store kept in memory only (tests, or a data folder that cannot be written).
  Prefs();
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // Opens (or creates) `dataDir`/prefs.sqlite. A damaged file is moved aside and a fresh one made;
  // a folder or file that cannot be written leaves the store in memory, holding what the file
  // holds when it can be read. Each case logs one line.
  static std::unique_ptr<Prefs> open(const std::filesystem::path& dataDir);

  // A read of the other type, or of an absent key, returns the default.
  std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) const;
  std::string getString(std::string_view key, const std::string& defaultValue = {}) const;
  bool hasKey(std::string_view key) const;
  // Every key with its value, as the game reads them now.
  const std::map<std::string, Value, std::less<>>& entries() const { return values_; }
  void setInt(std::string_view key, std::int32_t value);
  void setString(std::string_view key, std::string value);

  // Commits every pending write in one transaction. Returns false (one log line) when it cannot.
  // While a Batch is open it only notes that a commit is wanted (and returns true): the batch's
  // end makes it.
  bool save();
  // Several steps that each save (a first start's values) committed as one: all of them reach the
  // file, or none. Reads see every write at once, as without a batch. Batches may nest; the
  // outermost one commits, when a save was asked for inside it.
  class Batch {
   public:
    explicit Batch(Prefs& prefs) : prefs_(prefs) { ++prefs_.batches_; }
    ~Batch() { end(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Ends the batch early; the result of its commit (true when none was needed).
    bool end();

   private:
    Prefs& prefs_;
    bool open_ = true;
  };
  // Saves if anything is pending; called on a clean quit.
  bool flush() { return pending_.empty() ? true : save(); }
  bool persistent() const { return db_ != nullptr; }
  std::size_t pendingCount() const { return pending_.size(); }
  const std::filesystem::path& file() const { return file_; }
  // Transactions committed to the file since it was opened.
  std::size_t commits() const { return commits_; }

 private:
  struct Db;
  bool openFile(const std::filesystem::path& file);
  bool loadAll();
  // Reads a store that cannot be written into memory; false when it cannot be read either.
  bool readOnly(const std::filesystem::path& file);

  std::map<std::string, Value, std::less<>> values_;
  std::map<std::string, Value, std::less<>> pending_;
  std::unique_ptr<Db> db_;
  std::filesystem::path file_;
  std::size_t commits_ = 0;
  int batches_ = 0;          // open batches
  bool saveWanted_ = false;  // save() called inside them
};

// The store of the running world; a world without one gets an in-memory store on first use.
Prefs& prefs();

}  // namespace hf

#pragma once
// Host lookups that hang, for the tests: while a HangingLookups lives, a name ending in
// ".hang.invalid" blocks in the system's lookup call until the object goes (or 5 s have passed);
// every other name is looked up as usual.
namespace hf::test {

class HangingLookups {
 public:
  HangingLookups();
  // Lets every hanging lookup end and waits until they have.
  ~HangingLookups();
  HangingLookups(const HangingLookups&) = delete;
  HangingLookups& operator=(const HangingLookups&) = delete;

  // Waits until `count` hanging lookups have begun; false when they have not within 5 s.
  bool waitBegun(int count);
  // Hanging lookups that have ended so far.
  int ended() const;
};

}  // namespace hf::test

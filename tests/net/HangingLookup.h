#pragma once
// A host lookup that hangs, for the tests: a name ending in ".hang.invalid" blocks in the system's
// lookup call until the test lets it go (or 5 s have passed); every other name is looked up as usual.
namespace hf::test::hanging_lookup {

// Waits until `count` hanging lookups have begun; false when they have not within 5 s.
bool waitBegun(int count);
// Lookups that have ended so far.
int ended();
// Lets every hanging lookup end and waits until they have.
void releaseAll();

}  // namespace hf::test::hanging_lookup

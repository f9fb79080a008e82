#pragma once
// What `haulfield --version` prints: the name, the version and the build (its commit when known).

namespace app {

const char* versionLine();

}  // namespace app

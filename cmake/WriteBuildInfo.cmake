# Writes the game's build description (run at every build; the file changes only when the commit does).
#   cmake -DSOURCE_DIR=... -DOUTPUT=.../BuildInfo.cpp -DVERSION=0.1 -DBUILD_TYPE=Release -P WriteBuildInfo.cmake
set(commit "")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed)
    set(commit "")
  endif()
endif()
if(commit STREQUAL "")
  set(build "${BUILD_TYPE} build, commit unknown")
else()
  set(build "${BUILD_TYPE} build of commit ${commit}")
endif()
set(text "// Written by cmake/WriteBuildInfo.cmake at build time.
#include \"app/BuildInfo.h\"

namespace app {
const char* versionLine() { return \"Haulfield ${VERSION} (${build})\"; }
}  // namespace app
")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()

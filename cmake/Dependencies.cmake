# Every outside library, found once. Targets named here are the only way code links them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
# Bullet's own CMake config is broken on Debian (relative paths); pkg-config is right.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(EXPAT REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
# The tests and benchmarks only (a package build goes without them).
if(HF_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)
endif()
if(HF_BUILD_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()

# tweeny ships headers only, and no CMake file.
add_library(hf_tweeny INTERFACE)
target_include_directories(hf_tweeny SYSTEM INTERFACE /usr/include/tweeny)

# cpp-httplib (tests only: the local HTTPS server). Debian's header only declares; the code is in
# libcpp-httplib, built with OpenSSL support.
find_library(HF_HTTPLIB_LIBRARY cpp-httplib REQUIRED)
add_library(hf_httplib INTERFACE)
target_compile_definitions(hf_httplib INTERFACE CPPHTTPLIB_OPENSSL_SUPPORT)
target_link_libraries(hf_httplib INTERFACE ${HF_HTTPLIB_LIBRARY} OpenSSL::SSL OpenSSL::Crypto Threads::Threads)

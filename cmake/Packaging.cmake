# The Debian package (./run.sh package, or cpack -G DEB in a build tree): everything that installs,
# below /usr. Its dependencies are read from the libraries the program links (dpkg-shlibdeps), plus
# what it opens at run time: the font, OpenGL, the web library and the desktop's link opener.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME haulfield)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tractor-towing game")
set(CPACK_PACKAGE_DESCRIPTION "A single-player 3D tractor-towing game. Walk up to your tractor, climb in,
reverse into the hitch zone in line with a trailer or a car, couple the load
and tow it through the gates to a parking bay before the clock runs out.")
set(HF_PACKAGE_MAINTAINER "Haulfield developers <developers@haulfield.invalid>" CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${HF_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libegl1, libcurl4 (>= 7.85)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, xdg-utils")
include(CPack)

# `cpack -G DEB` in a build folder gives a Debian package of the installed files.
set(CPACK_PACKAGE_NAME linkbar)
set(CPACK_PACKAGE_VENDOR Orvane)
set(CPACK_PACKAGE_CONTACT "Orvane <linkbar@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side bar of web and e-mail addresses (Orvane网址邮件收藏)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A narrow, borderless, always-on-top side bar holding a tree of categories with web "
    "addresses, e-mail addresses and file paths. It docks at the top edge of the screen, imports "
    "the Favorites folder and keeps its data in two GBK text files that load unchanged from the "
    "Windows original.")
set(CPACK_PACKAGE_HOMEPAGE_URL https://linkbar.example.org)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the program links give the dependencies; the fonts are looked up by name. Qt's
# SQLite driver, which reads Firefox's bookmarks, is a plugin that no linked library names.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-wqy-microhei)
include(CPack)

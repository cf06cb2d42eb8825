# Installs the recording service for the prefix of this install, known only now: cpack installs
# the package with /usr, cmake --install with its --prefix. Debian keeps the units of /usr in
# /lib/systemd/system; any other prefix keeps them under its own lib/systemd/system, which
# systemd reads too for /usr/local. The unit starts the program installed with it.
# Given: portlampen_bindir (CMAKE_INSTALL_BINDIR), portlampen_service_template and
# portlampen_service_folder (where the unit is made before it is installed).
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(portlampen_unit_dir /lib/systemd/system)
else()
    set(portlampen_unit_dir "${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
endif()
# As GNUInstallDirs makes it at configure time, but of this install's prefix.
if(IS_ABSOLUTE "${portlampen_bindir}")
    set(CMAKE_INSTALL_FULL_BINDIR "${portlampen_bindir}")
else()
    set(CMAKE_INSTALL_FULL_BINDIR "${CMAKE_INSTALL_PREFIX}/${portlampen_bindir}")
endif()
# One unit made for each root and prefix: cpack and cmake --install may run at once.
string(MD5 portlampen_install "$ENV{DESTDIR} ${CMAKE_INSTALL_PREFIX}")
set(portlampen_service_made
    "${portlampen_service_folder}/${portlampen_install}/portlampen-record.service")
configure_file("${portlampen_service_template}" "${portlampen_service_made}" @ONLY)
file(INSTALL DESTINATION "${portlampen_unit_dir}" TYPE FILE FILES "${portlampen_service_made}")

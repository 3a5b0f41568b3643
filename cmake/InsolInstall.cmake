# What `cmake --install build --prefix DIR` installs: the libraries and their headers, a CMake
# package (find_package(insol CONFIG) gives insol::core and insol::kernel), a pkg-config file,
# the default coefficient file under share/insol, and the programs.
include(CMakePackageConfigHelpers)

install(TARGETS insol_core insol_kernel EXPORT insolTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/insol ${INSOL_GENERATED_INCLUDE}/insol
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES data/INSOL.IN DESTINATION ${INSOL_DATA_INSTALL_DIR})

set(INSOL_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/insol)
install(EXPORT insolTargets NAMESPACE insol:: DESTINATION ${INSOL_CMAKE_INSTALL_DIR})
configure_package_config_file(cmake/insolConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/insolConfig.cmake
  INSTALL_DESTINATION ${INSOL_CMAKE_INSTALL_DIR}
  PATH_VARS INSOL_DATA_INSTALL_DIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/insolConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/insolConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/insolConfigVersion.cmake
        DESTINATION ${INSOL_CMAKE_INSTALL_DIR})

# pkg-config finds the prefix from where the file lies, so the installed tree can be moved.
file(RELATIVE_PATH INSOL_PC_TO_PREFIX ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
configure_file(cmake/insol.pc.in ${CMAKE_CURRENT_BINARY_DIR}/insol.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/insol.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS insol RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/man/insol.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(INSOL_WITH_PICTURES_BUILT)
  install(TARGETS insol-plot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES docs/man/insol-plot.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(INSOL_WITH_GRID_BUILT)
  install(TARGETS insol-grid RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES docs/man/insol-grid.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Desktop integration: opening a file given at start, one window for all.
th_add_test(tst_instance ${CMAKE_CURRENT_LIST_DIR}/tst_instance.cpp GUI)
add_dependencies(tst_instance tomeharbourage)
th_add_test(tst_conventions ${CMAKE_CURRENT_LIST_DIR}/tst_conventions.cpp GUI)
# The Debian package, built once by the test from this build's CPack configuration.
th_add_test(tst_package ${CMAKE_CURRENT_LIST_DIR}/tst_package.cpp)
target_compile_definitions(tst_package PRIVATE TH_CPACK="${CMAKE_CPACK_COMMAND}" TH_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(tst_package tomeharbourage bth manpages)
th_add_test(tst_translations ${CMAKE_CURRENT_LIST_DIR}/tst_translations.cpp GUI)
# File > Open Recent, the desktop's list of recent files, collections dropped on the window.
th_add_test(tst_desktopfiles ${CMAKE_CURRENT_LIST_DIR}/tst_desktopfiles.cpp GUI)

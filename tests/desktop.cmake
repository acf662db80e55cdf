# Desktop integration: opening a file given at start, one window for all.
th_add_test(tst_instance ${CMAKE_CURRENT_LIST_DIR}/tst_instance.cpp GUI)
add_dependencies(tst_instance tomeharbourage)
th_add_test(tst_conventions ${CMAKE_CURRENT_LIST_DIR}/tst_conventions.cpp GUI)

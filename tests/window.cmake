th_add_test(tst_updatecheck ${CMAKE_CURRENT_LIST_DIR}/tst_updatecheck.cpp)
th_add_test(tst_window ${CMAKE_CURRENT_LIST_DIR}/tst_window.cpp GUI)

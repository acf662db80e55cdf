# Collection setup: the default structure, the new-collection wizard and the structure editor.
th_add_test(tst_defaultstructure ${CMAKE_CURRENT_LIST_DIR}/tst_defaultstructure.cpp)
th_add_test(tst_newcollection ${CMAKE_CURRENT_LIST_DIR}/tst_newcollection.cpp)
th_add_test(tst_setupdialogs ${CMAKE_CURRENT_LIST_DIR}/tst_setupdialogs.cpp GUI)
th_add_test(tst_bthnew ${CMAKE_CURRENT_LIST_DIR}/tst_bthnew.cpp)
add_dependencies(tst_bthnew bth)

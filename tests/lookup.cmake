# Online lookup: the store page walks, the sources against a local server, the item built.
th_add_test(tst_lookup ${CMAKE_CURRENT_LIST_DIR}/tst_lookup.cpp ${CMAKE_CURRENT_LIST_DIR}/lookupserver.h)
th_add_test(tst_bthlookup ${CMAKE_CURRENT_LIST_DIR}/tst_bthlookup.cpp ${CMAKE_CURRENT_LIST_DIR}/lookupserver.h)
add_dependencies(tst_bthlookup bth)
th_add_test(tst_quickadd ${CMAKE_CURRENT_LIST_DIR}/tst_quickadd.cpp ${CMAKE_CURRENT_LIST_DIR}/lookupserver.h GUI)
th_add_test(tst_websearch ${CMAKE_CURRENT_LIST_DIR}/tst_websearch.cpp ${CMAKE_CURRENT_LIST_DIR}/lookupserver.h GUI)
# Camera frames and barcodes (headless), bth scan, and the camera widgets.
th_add_test(tst_barcodes ${CMAKE_CURRENT_LIST_DIR}/tst_barcodes.cpp)
add_dependencies(tst_barcodes bth)
th_add_test(tst_camera ${CMAKE_CURRENT_LIST_DIR}/tst_camera.cpp ${CMAKE_CURRENT_LIST_DIR}/lookupserver.h
            ${CMAKE_CURRENT_LIST_DIR}/windowfixtures.h GUI)

th_add_test(tst_collectionfile ${CMAKE_CURRENT_LIST_DIR}/tst_collectionfile.cpp ${CMAKE_CURRENT_LIST_DIR}/collectionbytes.h)
th_add_test(tst_scrambler ${CMAKE_CURRENT_LIST_DIR}/tst_scrambler.cpp)
th_add_test(tst_imagestore ${CMAKE_CURRENT_LIST_DIR}/tst_imagestore.cpp)
# Where the open collection lives: its file, folders and icon cache.
th_add_test(tst_location ${CMAKE_CURRENT_LIST_DIR}/tst_location.cpp)
th_add_test(tst_safesave ${CMAKE_CURRENT_LIST_DIR}/tst_safesave.cpp)
th_add_test(tst_backup ${CMAKE_CURRENT_LIST_DIR}/tst_backup.cpp)
# The open collection as a document: change signals, undo, Save as.
th_add_test(tst_document ${CMAKE_CURRENT_LIST_DIR}/tst_document.cpp)
th_add_test(tst_backupmanagerdlg ${CMAKE_CURRENT_LIST_DIR}/tst_backupmanagerdlg.cpp GUI)
# The bth tool end to end.
th_add_test(tst_bth ${CMAKE_CURRENT_LIST_DIR}/tst_bth.cpp)
add_dependencies(tst_bth bth)
# Its commands on items: list, show, set, remove, add without a lookup.
th_add_test(tst_bthitems ${CMAKE_CURRENT_LIST_DIR}/tst_bthitems.cpp)
add_dependencies(tst_bthitems bth)
# The fuzz corpus replayed under AddressSanitizer and UBSan.
include(${CMAKE_SOURCE_DIR}/fuzz/replay.cmake)

# Item editing: the picture operations and the image adjustment dialog.
th_add_test(tst_imageops ${CMAKE_CURRENT_LIST_DIR}/tst_imageops.cpp)
th_add_test(tst_imgadj ${CMAKE_CURRENT_LIST_DIR}/tst_imgadj.cpp ${CMAKE_CURRENT_LIST_DIR}/lookupserver.h GUI)
th_add_test(tst_entryform ${CMAKE_CURRENT_LIST_DIR}/tst_entryform.cpp)
th_add_test(tst_itemediting ${CMAKE_CURRENT_LIST_DIR}/tst_itemediting.cpp ${CMAKE_CURRENT_LIST_DIR}/windowfixtures.h
            ${CMAKE_CURRENT_LIST_DIR}/lookupserver.h GUI)

# The editors of the item form: picture and text lists, the star rating.
th_add_test(tst_editorlists ${CMAKE_CURRENT_LIST_DIR}/tst_editorlists.cpp ${CMAKE_CURRENT_LIST_DIR}/picturefiles.h)
th_add_test(tst_editors ${CMAKE_CURRENT_LIST_DIR}/tst_editors.cpp ${CMAKE_CURRENT_LIST_DIR}/picturefiles.h GUI)

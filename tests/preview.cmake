# The item preview: pages, statistics and layout rules (core), the panel, its
# web page and the layout manager (offscreen).
th_add_test(tst_preview ${CMAKE_CURRENT_LIST_DIR}/tst_preview.cpp)
th_add_test(tst_itempreview ${CMAKE_CURRENT_LIST_DIR}/tst_itempreview.cpp ${CMAKE_CURRENT_LIST_DIR}/windowfixtures.h GUI)

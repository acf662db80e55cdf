# Finding items: filters, cell texts, categories, item views and the filter editor.
th_add_test(tst_filtereval ${CMAKE_CURRENT_LIST_DIR}/tst_filtereval.cpp ${CMAKE_CURRENT_LIST_DIR}/findingfixture.h)
th_add_test(tst_categories ${CMAKE_CURRENT_LIST_DIR}/tst_categories.cpp ${CMAKE_CURRENT_LIST_DIR}/findingfixture.h)
th_add_test(tst_itemviews ${CMAKE_CURRENT_LIST_DIR}/tst_itemviews.cpp ${CMAKE_CURRENT_LIST_DIR}/findingfixture.h GUI)

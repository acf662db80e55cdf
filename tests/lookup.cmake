# Online lookup: the store page walks, the sources against a local server, the item built.
th_add_test(tst_lookup ${CMAKE_CURRENT_LIST_DIR}/tst_lookup.cpp ${CMAKE_CURRENT_LIST_DIR}/lookupserver.h)

# The field-type table and the text forms of a value.
th_add_test(tst_valuetext ${CMAKE_CURRENT_LIST_DIR}/tst_valuetext.cpp)
th_add_test(tst_numbertext ${CMAKE_CURRENT_LIST_DIR}/tst_numbertext.cpp)

# The Authors Manager: its rules headless, the dialog and the window's Tools menu offscreen.
th_add_test(tst_personlist ${CMAKE_CURRENT_LIST_DIR}/tst_personlist.cpp)
th_add_test(tst_personsdlg ${CMAKE_CURRENT_LIST_DIR}/tst_personsdlg.cpp ${CMAKE_CURRENT_LIST_DIR}/windowfixtures.h GUI)

# The open-collection dialog and the settings and currency dialogs.
th_add_test(tst_settingschoices ${CMAKE_CURRENT_LIST_DIR}/tst_settingschoices.cpp)
th_add_test(tst_openfilelist ${CMAKE_CURRENT_LIST_DIR}/tst_openfilelist.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collectionfixtures.h)
th_add_test(tst_openfiledlg ${CMAKE_CURRENT_LIST_DIR}/tst_openfiledlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collectionfixtures.h GUI)
th_add_test(tst_settingsdlgs ${CMAKE_CURRENT_LIST_DIR}/tst_settingsdlgs.cpp GUI)
# Every dialog of the collection window: its parent, Escape, Enter and Ctrl+Enter, the keyboard after it.
th_add_test(tst_dialogkeys ${CMAKE_CURRENT_LIST_DIR}/tst_dialogkeys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/windowfixtures.h GUI)

th_add_test(tst_updatecheck ${CMAKE_CURRENT_LIST_DIR}/tst_updatecheck.cpp)
# The address of the auction site's search for the current book.
th_add_test(tst_ebayquery ${CMAKE_CURRENT_LIST_DIR}/tst_ebayquery.cpp)
th_add_test(tst_window ${CMAKE_CURRENT_LIST_DIR}/tst_window.cpp GUI)
# A test runs the command-line tool beside the window.
add_dependencies(tst_window bth)
# The current book stays one the user sees through filters, deletes, edits and views.
th_add_test(tst_currentitem ${CMAKE_CURRENT_LIST_DIR}/tst_currentitem.cpp GUI)
# The thumbnails of books with covers: made while painting and in the background, from and into the icon cache.
th_add_test(tst_thumbnails ${CMAKE_CURRENT_LIST_DIR}/tst_thumbnails.cpp GUI)
# Browsing: the quick search of the command row and the category tree's groups (authors too).
th_add_test(tst_browsing ${CMAKE_CURRENT_LIST_DIR}/tst_browsing.cpp GUI)
# Long work in the window: an open's progress and Cancel, the day's backup beside the window.
th_add_test(tst_longwork ${CMAKE_CURRENT_LIST_DIR}/tst_longwork.cpp ${CMAKE_CURRENT_LIST_DIR}/windowfixtures.h GUI)
# The window from the keyboard: menus, Tab, the shortcuts, Delete, a second start over an open dialog.
th_add_test(tst_windowkeys ${CMAKE_CURRENT_LIST_DIR}/tst_windowkeys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/windowfixtures.h GUI)
# Names for screen readers in the window and its dialogs, and German texts that fit.
th_add_test(tst_accessiblenames ${CMAKE_CURRENT_LIST_DIR}/tst_accessiblenames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/windowfixtures.h GUI)

# Reports and CSV: cell forms, records, round trips, Goodreads, the import as
# one undo step (core); report pages and the PDF list (core, offscreen); the
# bth commands (as a process); the window's entries (offscreen).
th_add_test(tst_csv ${CMAKE_CURRENT_LIST_DIR}/tst_csv.cpp)
th_add_test(tst_report ${CMAKE_CURRENT_LIST_DIR}/tst_report.cpp)
th_add_test(tst_bthcsv ${CMAKE_CURRENT_LIST_DIR}/tst_bthcsv.cpp)
add_dependencies(tst_bthcsv bth)
th_add_test(tst_windowoutput ${CMAKE_CURRENT_LIST_DIR}/tst_windowoutput.cpp ${CMAKE_CURRENT_LIST_DIR}/windowfixtures.h GUI)
# Books from Tellico and calibre: the window's import and bth import.
th_add_test(tst_bookimport ${CMAKE_CURRENT_LIST_DIR}/tst_bookimport.cpp ${CMAKE_CURRENT_LIST_DIR}/windowfixtures.h GUI)
add_dependencies(tst_bookimport bth)

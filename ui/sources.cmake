# The parts every window and dialog is made of: the dialog frame and its
# content's title row and buttons, the main window's frame, and the message
# pages. Only the core below them; nothing of the dialogs above.
list(APPEND GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dialogframe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/framelesswindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/focusring.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialogparts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/infodlg.cpp
)

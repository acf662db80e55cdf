list(APPEND CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/filtereval.cpp
)
list(APPEND GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/datafilterdlg.cpp
)

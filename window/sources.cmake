list(APPEND GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/collector.cpp
    ${CMAKE_CURRENT_LIST_DIR}/infodlg.cpp
)

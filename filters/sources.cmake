list(APPEND CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/filtereval.cpp
    ${CMAKE_CURRENT_LIST_DIR}/searchtexts.cpp
)
list(APPEND GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/datafilterdlg.cpp
)

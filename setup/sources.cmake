list(APPEND CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/defaultstructure.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shownvalues.cpp
    ${CMAKE_CURRENT_LIST_DIR}/newcollection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/structureedit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/createcollection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/samplecollection.cpp
)
list(APPEND GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/setupwidgets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setuppages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/newfiledlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dbstructuredlg.cpp
)

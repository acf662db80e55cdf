# Presentation and output: the preview's pages, statistics and the layout
# manager's rules (core); the item preview and the layout manager (gui).
list(APPEND CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/previewtemplate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collectionstats.cpp
    ${CMAKE_CURRENT_LIST_DIR}/layoutrows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/csvwriter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/csvreader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/goodreads.cpp
    ${CMAKE_CURRENT_LIST_DIR}/csvexchange.cpp
    ${CMAKE_CURRENT_LIST_DIR}/csvmapping.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bookimport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tellicofile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tellicoexport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/calibrelibrary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/librarything.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reportbuilder.cpp
)
list(APPEND GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/itempreview.cpp
    ${CMAKE_CURRENT_LIST_DIR}/layoutmanagerdlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reportdlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/csvmapdlg.cpp
)

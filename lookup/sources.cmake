# Online lookup: sources, page walks and fetching (core); the quick-add dialog (gui).
list(APPEND CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/htmltree.cpp
    ${CMAKE_CURRENT_LIST_DIR}/storepages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/isbn.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lookupitem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lookupsources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lookupfetcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lookupsession.cpp
    ${CMAKE_CURRENT_LIST_DIR}/typingwatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lookupprefs.cpp
)
list(APPEND GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/adddlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/websearchpanel.cpp
)
# Camera frames and barcodes (core); the camera widgets (gui).
list(APPEND CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/barcodereader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cameraframe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/camframes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cameracapture.cpp
)
list(APPEND GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/camwidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/camscanwidget.cpp
)

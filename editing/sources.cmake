# Item editing: the picture operations (core) and the image adjustment dialog (gui).
list(APPEND CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/imageops.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cropselection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/entryform.cpp
    ${CMAKE_CURRENT_LIST_DIR}/typedvalue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/categoryvalues.cpp
    ${CMAKE_CURRENT_LIST_DIR}/categorygroups.cpp
)
list(APPEND GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/imgadj.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fieldeditors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/entrydlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/catmanagerdlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/categorymanager.cpp
)

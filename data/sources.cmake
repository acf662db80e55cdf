list(APPEND CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fieldvalue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fieldtypes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/valuetext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/numbertext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collectiondb.cpp
    ${CMAKE_CURRENT_LIST_DIR}/programfolders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/storage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/thumbnails.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picturefolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collectionlocation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scrambler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collectionfile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/backup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/document.cpp
    ${CMAKE_CURRENT_LIST_DIR}/documentcommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/readprogress.cpp
)

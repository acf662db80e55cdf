list(APPEND CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fieldvalue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collectiondb.cpp
    ${CMAKE_CURRENT_LIST_DIR}/storage.cpp
)

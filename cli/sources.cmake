# bth, the command-line tool: main, the option layer, the shared opening of
# a collection, and the commands by group.
set(BTH_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tool.cpp
    ${CMAKE_CURRENT_LIST_DIR}/options.cpp
    ${CMAKE_CURRENT_LIST_DIR}/commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/opencollection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dumpjson.cpp
    ${CMAKE_CURRENT_LIST_DIR}/verifyrules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cmd_collection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cmd_items.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cmd_backup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cmd_csv.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cmd_import.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cmd_report.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cmd_lookup.cpp
)

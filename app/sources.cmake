list(APPEND CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/appsettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/colourschemes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hosts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/translator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/desktoprecent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/commandline.cpp
    ${CMAKE_CURRENT_LIST_DIR}/instanceserver.cpp
)
list(APPEND GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/euladlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vorlixdlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/th.cpp
    ${CMAKE_CURRENT_LIST_DIR}/startup.cpp
)
# The settings and currency dialogs: their choices and stored values (core), the dialogs (gui).
list(APPEND CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/settingschoices.cpp
)
list(APPEND GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/settingsdlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cursettingsdlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/backupmanagerdlg.cpp
)

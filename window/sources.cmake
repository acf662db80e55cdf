list(APPEND GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/collector.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collectorcommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collectoractions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collectoritems.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collectorpreview.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collectoroutput.cpp
)
list(APPEND CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/statusmessages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/updatecheck.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ebayquery.cpp
)
list(APPEND GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/statuswidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/manualwindow.cpp
)
# Finding items: cell texts and the grid's table (core); item views, the
# category tree, search and filter commands (gui). The category grouping and
# the Category Manager are in editing/.
list(APPEND CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/gridmodel.cpp
)
# The open-collection dialog: the headers of the known collections (core) and the dialog (gui).
list(APPEND CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/openfilelist.cpp
)
list(APPEND GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/openfiledlg.cpp
)
list(APPEND GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/datagrid.cpp
    ${CMAKE_CURRENT_LIST_DIR}/listwidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/categorylist.cpp
    ${CMAKE_CURRENT_LIST_DIR}/findcommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/quicksearch.cpp
)
# The Authors Manager: the rules of its list and form (core) and the dialog (gui).
list(APPEND CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/personlist.cpp
)
list(APPEND GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/personsdlg.cpp
)
# File > Open Recent.
list(APPEND GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/recentmenu.cpp
)

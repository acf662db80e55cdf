# The editors of the item form: picture lists, text lists and the star rating.
# Their list operations, picture checks and star geometry (core); the widgets (gui).
list(APPEND CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/imagelist.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picturefile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picturesource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ratingstars.cpp
)
list(APPEND GUI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/imagemanager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/slmanager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ratingwidget.cpp
)

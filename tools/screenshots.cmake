# The screenshot maker (built on request: cmake --build build --target th_screenshots).
add_executable(th_screenshots EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tools/screenshots.cpp)
target_link_libraries(th_screenshots PRIVATE thgui)
# The item preview's shots, taken from the screen (the page is drawn by the web engine).
add_executable(th_previewshots EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tools/previewshots.cpp)
target_link_libraries(th_previewshots PRIVATE thgui)
# The online lookup's shots: the quick-add dialog and the item form's web search page, from a local server.
add_executable(th_lookupshots EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tools/lookupshots.cpp ${CMAKE_SOURCE_DIR}/tests/lookupserver.h)
target_link_libraries(th_lookupshots PRIVATE thgui thtestkit)
target_compile_definitions(th_lookupshots PRIVATE TH_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# Browsing: the quick search, the grouping by authors and the "System" scheme, light and dark.
add_executable(th_browsingshots EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tools/browsingshots.cpp)
target_link_libraries(th_browsingshots PRIVATE thgui)

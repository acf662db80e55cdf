# Finding items: filter evaluation, grid, category tree and thumbnails with 100 000 items.
add_executable(bench_finding ${CMAKE_CURRENT_LIST_DIR}/finding_bench.cpp)
target_link_libraries(bench_finding PRIVATE thgui thtestkit benchmark::benchmark)
th_warnings(bench_finding)

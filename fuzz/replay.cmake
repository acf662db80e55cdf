# The fuzz corpus replayed under AddressSanitizer and UBSan with the ordinary
# compiler, as part of the tests (no libFuzzer needed).
include(${CMAKE_SOURCE_DIR}/fuzz/sources.cmake)
foreach(t ${TH_FUZZ_TARGETS})
    add_executable(replay_${t} ${CMAKE_SOURCE_DIR}/fuzz/replay.cpp ${CMAKE_SOURCE_DIR}/fuzz/fuzz_${t}.cpp
                   ${CMAKE_SOURCE_DIR}/fuzz/fuzzenv.h ${TH_FUZZ_CORE_SOURCES})
    target_include_directories(replay_${t} PRIVATE ${CMAKE_SOURCE_DIR} ${GUMBO_INCLUDE_DIR})
    target_compile_definitions(replay_${t} PRIVATE TH_VERSION="${PROJECT_VERSION}")
    target_compile_options(replay_${t} PRIVATE -g -O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined
                           -fno-omit-frame-pointer)
    target_link_options(replay_${t} PRIVATE -fsanitize=address,undefined)
    target_link_libraries(replay_${t} PRIVATE Qt6::Core Qt6::Gui ${GUMBO_LIBRARY} JPEG::JPEG)
    add_test(NAME fuzz_replay_${t} COMMAND replay_${t} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${t})
    set_tests_properties(fuzz_replay_${t} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1"
        TIMEOUT 300)
endforeach()

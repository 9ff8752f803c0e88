# Included into the top-level project (CMAKE_PROJECT_INCLUDE) by test.sh for a
# clang build; adds the libFuzzer target of the file readers.
add_executable(fuzz_readers ${CMAKE_CURRENT_LIST_DIR}/ReaderFuzz.cpp)
target_include_directories(fuzz_readers PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(fuzz_readers PRIVATE quorvik_engine)
target_link_options(fuzz_readers PRIVATE -fsanitize=fuzzer)
set_target_properties(fuzz_readers PROPERTIES CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON)

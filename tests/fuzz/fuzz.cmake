# Included right after the top-level project() (CMAKE_PROJECT_Quorvik_INCLUDE)
# by test.sh for a clang build of its own: every library of the tree is
# instrumented for libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer,
# and the libFuzzer target of the file readers is added.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "The fuzz build needs clang: configure it with CC=clang CXX=clang++")
endif()

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)

# The engine libraries are defined after this file; the names resolve when
# the build is generated.
add_executable(fuzz_readers ${CMAKE_CURRENT_LIST_DIR}/ReaderFuzz.cpp)
target_include_directories(fuzz_readers PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(fuzz_readers PRIVATE quorvik_engine)
target_link_options(fuzz_readers PRIVATE -fsanitize=fuzzer)
set_target_properties(fuzz_readers PROPERTIES CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON)

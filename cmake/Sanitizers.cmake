# Checked builds, each in its own build folder:
#   NORRIK_SANITIZE: AddressSanitizer + UndefinedBehaviorSanitizer; any finding stops the process.
#   NORRIK_FUZZ (clang only): coverage for libFuzzer; the fuzz/ targets become fuzzers.
option(NORRIK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(NORRIK_FUZZ "Build the fuzz/ targets as libFuzzer fuzzers (clang)" OFF)

if(NORRIK_SANITIZE)
  set(NORRIK_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12's vptr check misreads objects of some library types; clang's is sound.
    list(APPEND NORRIK_SANITIZE_FLAGS -fno-sanitize=vptr)
  endif()
  add_compile_options(${NORRIK_SANITIZE_FLAGS})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The instrumentation makes GCC see uninitialized reads in std::regex and std::function that are not there.
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(${NORRIK_SANITIZE_FLAGS})
endif()

if(NORRIK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "NORRIK_FUZZ needs clang: CC=clang CXX=clang++ cmake -DNORRIK_FUZZ=ON ...")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

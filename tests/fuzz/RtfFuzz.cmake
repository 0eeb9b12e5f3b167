# The RTF reader's fuzz harness. The suite runs the saved inputs (RtfInputs/); the libFuzzer
# program is built only under clang with libFuzzer, for runs by hand, e.g.
#   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
#         -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fsanitize=fuzzer-no-link"
#   cmake --build build-fuzz --target fuzz_rtf_reader
#   build-fuzz/fuzz/fuzz_rtf_reader -max_total_time=600 corpus-dir tests/fuzz/RtfInputs
emr_test(test_rtf_inputs SOURCES RtfInputsTest.cpp RtfFuzzCheck.h DEPENDS emr_platform_richtext)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
  check_cxx_source_compiles("extern \"C\" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }"
                            EMR_HAVE_LIBFUZZER)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(EMR_HAVE_LIBFUZZER)
    add_executable(fuzz_rtf_reader RtfReaderFuzz.cpp RtfFuzzCheck.h)
    emr_apply_common(fuzz_rtf_reader)
    target_link_options(fuzz_rtf_reader PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_rtf_reader PRIVATE emr_platform_richtext Qt6::Gui)
    set_target_properties(fuzz_rtf_reader PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  endif()
endif()

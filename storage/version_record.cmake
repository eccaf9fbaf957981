# The version record: the reader library (plain C++, no Qt) and the build tool
# that writes the record embedded by zerkalon_embed_version_record().
# Included by storage/CMakeLists.txt, or by that function when storage/ does
# not include it; only the first inclusion counts.
include_guard(GLOBAL)
add_library(zerkalon_version STATIC
  ${CMAKE_CURRENT_LIST_DIR}/elf_section.cpp
  ${CMAKE_CURRENT_LIST_DIR}/version_record.cpp
)
# Its includes name their folder from the project root, the folder above this one.
target_include_directories(zerkalon_version PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)

if(ZERKALON_FUZZ)
  # Instrument the parsers themselves, not only the fuzz entry point.
  target_compile_options(zerkalon_version PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
endif()
add_executable(zerkalon_write_version_record ${CMAKE_CURRENT_LIST_DIR}/../cmake/write_version_record.cpp)
target_link_libraries(zerkalon_write_version_record PRIVATE zerkalon_version)
# A build helper, not a program of the program folder.
set_target_properties(zerkalon_write_version_record PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/buildtools)

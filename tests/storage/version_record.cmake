# The version record: its format, the ELF section reader, and the record the
# build really embeds (in two small programs of the suite's own).
add_executable(version_probe ${CMAKE_CURRENT_LIST_DIR}/version_probe.cpp)
zerkalon_embed_version_record(version_probe)
add_executable(version_probe_dated ${CMAKE_CURRENT_LIST_DIR}/version_probe.cpp)
zerkalon_embed_version_record(version_probe_dated FILE_VERSION 2006.10.30.1040 PRODUCT_VERSION 1.0.0.0)

add_executable(version_record_tests ${CMAKE_CURRENT_LIST_DIR}/version_record_test.cpp)
target_link_libraries(version_record_tests PRIVATE zerkalon_version zerkalon_test_support GTest::gtest_main)
target_compile_definitions(version_record_tests PRIVATE
  ZK_PROBE="$<TARGET_FILE:version_probe>"
  ZK_PROBE_DATED="$<TARGET_FILE:version_probe_dated>"
  ZK_PROJECT_VERSION="${CMAKE_PROJECT_VERSION}")
add_dependencies(version_record_tests version_probe version_probe_dated)
gtest_discover_tests(version_record_tests DISCOVERY_TIMEOUT 60)

# The About window, driven offscreen.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
add_executable(about_tests ${CMAKE_CURRENT_LIST_DIR}/about_test.cpp)
# The test builds its program files with the shared ELF image helper.
target_link_libraries(about_tests PRIVATE zerkalon_about zerkalon_version zerkalon_test_support Qt6::Test GTest::gtest)
gtest_discover_tests(about_tests
  DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS qt)

# The About window: library zerkalon_about, used by the main
# window's About command.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
include(${CMAKE_CURRENT_LIST_DIR}/../storage/version_record.cmake)  # zerkalon_version, once
add_library(zerkalon_about STATIC
  ${CMAKE_CURRENT_LIST_DIR}/about_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/about_dialog.h
)
set_target_properties(zerkalon_about PROPERTIES AUTOMOC ON)
target_link_libraries(zerkalon_about PUBLIC zerkalon_look Qt6::Widgets zerkalon_version zerkalon_storage)

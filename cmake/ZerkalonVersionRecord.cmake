# zerkalon_embed_version_record(<target> [FILE_VERSION <v>] [PRODUCT_VERSION <v>])
#
# Gives the program <target> its version record (see storage/version_record.h):
# after every link the record is written by zerkalon_write_version_record and
# added to the linked file as the section ".zerkalon.version" with objcopy.
# The section is not loaded at run time; the About window reads it from the
# file. Both versions default to the project version in four numbers
# (1.0.0 -> 1.0.0.0).
include_guard(GLOBAL)
set(ZERKALON_VERSION_RECORD_SOURCES ${CMAKE_CURRENT_LIST_DIR}/../storage/version_record.cmake)

# <version> padded with zeros (or cut) to exactly four dot-separated numbers.
function(zerkalon_version_quad out version)
  string(REPLACE "." ";" parts "${version}")
  list(LENGTH parts n)
  while(n LESS 4)
    list(APPEND parts 0)
    math(EXPR n "${n} + 1")
  endwhile()
  list(SUBLIST parts 0 4 parts)
  list(JOIN parts "." quad)
  set(${out} "${quad}" PARENT_SCOPE)
endfunction()

function(zerkalon_embed_version_record target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILE_VERSION;PRODUCT_VERSION" "")
  if(NOT TARGET zerkalon_write_version_record)
    include(${ZERKALON_VERSION_RECORD_SOURCES})
  endif()
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "zerkalon_embed_version_record(${target}): objcopy not found (Debian: binutils)")
  endif()
  zerkalon_version_quad(default_version "${CMAKE_PROJECT_VERSION}")
  if(NOT DEFINED arg_FILE_VERSION)
    set(arg_FILE_VERSION "${default_version}")
  endif()
  if(NOT DEFINED arg_PRODUCT_VERSION)
    set(arg_PRODUCT_VERSION "${default_version}")
  endif()

  set(record "${CMAKE_CURRENT_BINARY_DIR}/${target}.version-record")
  set(section ".zerkalon.version")
  # Removing first keeps the step repeatable on a file that has the section.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND zerkalon_write_version_record "${record}" "${arg_FILE_VERSION}" "${arg_PRODUCT_VERSION}"
    COMMAND "${CMAKE_OBJCOPY}" --remove-section=${section}
            --add-section ${section}=${record}
            --set-section-flags ${section}=contents,readonly,noload
            "$<TARGET_FILE:${target}>"
    COMMENT "Embedding version record ${arg_FILE_VERSION} in ${target}"
    VERBATIM)
  add_dependencies(${target} zerkalon_write_version_record)
endfunction()

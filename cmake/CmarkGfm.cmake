# cmark-gfm 0.29.0.gfm.13, built from its upstream source as a static library of ours
# (`CorvaneCmarkGfm`: the parser, its HTML renderer and the GFM extensions). Debian 12's package
# is gfm.6, which lacks the fixes for quadratic parsing on crafted input. scripts/deps.sh fetches
# and checks the source into .deps/; a configure without it runs that step itself. Its sources
# are never part of the repository.
set(CORVANE_CMARK_GFM_VERSION 0.29.0.gfm.13)
set(CORVANE_CMARK_GFM_SOURCE_DIR "${CMAKE_SOURCE_DIR}/.deps/cmark-gfm-${CORVANE_CMARK_GFM_VERSION}"
  CACHE PATH "Unpacked cmark-gfm ${CORVANE_CMARK_GFM_VERSION} source")

if(NOT EXISTS "${CORVANE_CMARK_GFM_SOURCE_DIR}/.corvane-verified")
  message(STATUS "Fetching cmark-gfm ${CORVANE_CMARK_GFM_VERSION} source (scripts/deps.sh)")
  execute_process(
    COMMAND bash -c "source '${CMAKE_SOURCE_DIR}/scripts/deps.sh' && corvane_fetch_cmark_gfm"
    RESULT_VARIABLE fetch_result)
  if(NOT fetch_result EQUAL 0 OR NOT EXISTS "${CORVANE_CMARK_GFM_SOURCE_DIR}/.corvane-verified")
    message(FATAL_ERROR "cmark-gfm ${CORVANE_CMARK_GFM_VERSION} source is missing: run scripts/deps.sh")
  endif()
endif()

set(src "${CORVANE_CMARK_GFM_SOURCE_DIR}/src")
set(ext "${CORVANE_CMARK_GFM_SOURCE_DIR}/extensions")
file(STRINGS "${CORVANE_CMARK_GFM_SOURCE_DIR}/CMakeLists.txt" gfm_line REGEX "^set\\(PROJECT_VERSION_GFM ")
if(NOT gfm_line STREQUAL "set(PROJECT_VERSION_GFM 13)")
  message(FATAL_ERROR "${CORVANE_CMARK_GFM_SOURCE_DIR} is not cmark-gfm ${CORVANE_CMARK_GFM_VERSION}")
endif()

# The headers its own build generates.
set(gen "${CMAKE_BINARY_DIR}/cmark-gfm")
set(public "${gen}/include")
set(PROJECT_VERSION_MAJOR 0)
set(PROJECT_VERSION_MINOR 29)
set(PROJECT_VERSION_PATCH 0)
set(PROJECT_VERSION_GFM 13)
configure_file("${src}/cmark-gfm_version.h.in" "${public}/cmark-gfm_version.h")
set(HAVE_STDBOOL_H 1)
set(HAVE___BUILTIN_EXPECT 1)
set(HAVE___ATTRIBUTE__ 1)
configure_file("${src}/config.h.in" "${gen}/config.h")
unset(PROJECT_VERSION_MAJOR)
unset(PROJECT_VERSION_MINOR)
unset(PROJECT_VERSION_PATCH)
unset(PROJECT_VERSION_GFM)

set(CORVANE_CMARK_GFM_SOURCES)
foreach(f cmark node iterator blocks inlines scanners utf8 buffer references footnotes map render man xml
          html commonmark plaintext latex houdini_href_e houdini_html_e houdini_html_u cmark_ctype arena
          linked_list syntax_extension registry plugin)
  list(APPEND CORVANE_CMARK_GFM_SOURCES "${src}/${f}.c")
endforeach()
foreach(f core-extensions table strikethrough autolink tagfilter ext_scanners tasklist)
  list(APPEND CORVANE_CMARK_GFM_SOURCES "${ext}/${f}.c")
endforeach()

add_library(CorvaneCmarkGfm STATIC ${CORVANE_CMARK_GFM_SOURCES})
include(GenerateExportHeader)
generate_export_header(CorvaneCmarkGfm BASE_NAME cmark-gfm EXPORT_FILE_NAME "${public}/cmark-gfm_export.h")
generate_export_header(CorvaneCmarkGfm BASE_NAME cmark-gfm-extensions
  EXPORT_FILE_NAME "${public}/cmark-gfm-extensions_export.h")
target_compile_definitions(CorvaneCmarkGfm PUBLIC CMARK_GFM_STATIC_DEFINE CMARK_GFM_EXTENSIONS_STATIC_DEFINE)
# Users see only the public headers; the library's internal ones ("node.h", "buffer.h", ...) stay
# private to it.
foreach(h "${src}/cmark-gfm.h" "${src}/cmark-gfm-extension_api.h" "${ext}/cmark-gfm-core-extensions.h")
  configure_file("${h}" "${public}" COPYONLY)
endforeach()
target_include_directories(CorvaneCmarkGfm SYSTEM PUBLIC "${public}")
target_include_directories(CorvaneCmarkGfm PRIVATE "${src}" "${ext}" "${gen}")
set_target_properties(CorvaneCmarkGfm PROPERTIES C_STANDARD 99 POSITION_INDEPENDENT_CODE ON)
# Third-party code: its warnings are not ours to fix.
target_compile_options(CorvaneCmarkGfm PRIVATE -w)

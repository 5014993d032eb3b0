# cmake -DSRC=<file> -DDST=<file> -P CopyPageResource.cmake
# Copies one page script, style sheet or font into a resource bundle, refusing a script that holds
# a template placeholder or "</script", and a style sheet that holds a placeholder or "</style":
# either would corrupt every page the template builds.
if(NOT EXISTS "${SRC}")
  message(FATAL_ERROR "Missing page resource ${SRC}: run `npm ci --ignore-scripts` in the project folder")
endif()
get_filename_component(ext "${DST}" LAST_EXT)
if(ext STREQUAL ".js" OR ext STREQUAL ".css" OR ext STREQUAL ".html")
  file(READ "${SRC}" content)
  string(TOLOWER "${content}" lowered)
  if(NOT ext STREQUAL ".html")
    foreach(p TITLE SCRIPT_NONCE CUSTOM_CSS ARTICLE_CLASSES HIGHLIGHT_LIGHT_CSS HIGHLIGHT_DARK_CSS
              HIGHLIGHT_JS MERMAID_JS MATHJAX_JS CONTENT)
      string(FIND "${content}" "{{${p}}}" at)
      if(NOT at EQUAL -1)
        message(FATAL_ERROR "${SRC} contains the template placeholder {{${p}}}")
      endif()
    endforeach()
  endif()
  if(ext STREQUAL ".js")
    string(FIND "${lowered}" "</script" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${SRC} contains \"</script\", which would end its script element")
    endif()
    # The PDF render inserts its print style sheet before every "</style>" of the page; one inside
    # a script would corrupt the library.
    string(FIND "${content}" "</style>" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${SRC} contains \"</style>\", which the PDF print style sheet insertion would corrupt")
    endif()
  elseif(ext STREQUAL ".css")
    string(FIND "${lowered}" "</style" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${SRC} contains \"</style\", which would end its style element")
    endif()
  endif()
endif()
configure_file("${SRC}" "${DST}" COPYONLY)

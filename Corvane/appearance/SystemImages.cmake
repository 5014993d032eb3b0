# The Lucide icons that the system image table of SystemImage.cpp names, built into the
# application library's resources from the pinned npm package (never committed).
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/SystemImage.cpp corvane_image_rows
  REGEX "^ *\\{\"[^\"]+\", \"[a-z0-9-]+\"\\},")
set(corvane_image_files)
foreach(row ${corvane_image_rows})
  string(REGEX REPLACE "^ *\\{\"[^\"]+\", \"([a-z0-9-]+)\"\\},.*$" "\\1.svg" icon "${row}")
  list(APPEND corvane_image_files ${icon})
endforeach()
list(REMOVE_DUPLICATES corvane_image_files)
set(corvane_icon_dir ${CMAKE_SOURCE_DIR}/node_modules/lucide-static/icons)
set(corvane_icon_paths)
foreach(icon ${corvane_image_files})
  if(NOT EXISTS ${corvane_icon_dir}/${icon})
    message(FATAL_ERROR "lucide-static has no ${icon}: run npm ci --ignore-scripts")
  endif()
  list(APPEND corvane_icon_paths ${corvane_icon_dir}/${icon})
endforeach()
qt_add_resources(CorvaneApplication corvane_system_images
  PREFIX /corvane/system-images
  BASE ${corvane_icon_dir}
  FILES ${corvane_icon_paths})
target_link_libraries(CorvaneApplication PUBLIC Qt6::Svg)

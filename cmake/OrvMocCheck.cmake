# Build-time half of orv_automoc_where_needed: fails when a file of a target
# built without moc now declares a meta-object, and marks the build folder so
# CMake configures again (turning moc on) at the next build.
file(STRINGS ${FILES} files)
foreach(file IN LISTS files)
  if(NOT EXISTS ${file})
    continue()
  endif()
  file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA" LIMIT_COUNT 1)
  if(hits)
    file(TOUCH ${AGAIN})
    message(FATAL_ERROR "${file} now declares a meta-object, but its target was configured without moc. "
                        "Build again: CMake configures again and turns moc on.")
  endif()
endforeach()
file(TOUCH ${STAMP})

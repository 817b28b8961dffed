# The layers as the includes show them: fails when a folder includes a layer it must not know.
#   cmake -DSOURCE=<tree> -P layer_check.cmake
# base/       knows no other layer
# animation/  base only, and no Qt
# controls/   base only: nothing of effects, media or the viewer, and only Qt of the platform
# media/      base and controls
# viewer/     base and controls
set(rules
  "base|animation/|controls/|media/|viewer/|app/|resources/"
  "animation|controls/|media/|viewer/|app/|resources/|<Q"
  "controls|animation/|media/|viewer/|app/|resources/|<glib|<gst|<xcb|<X11"
  "media|animation/|viewer/|app/|resources/"
  "viewer|animation/|media/|app/|resources/")
set(broken "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(POP_FRONT parts folder)
  file(GLOB_RECURSE sources "${SOURCE}/${folder}/*.h" "${SOURCE}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      foreach(forbidden IN LISTS parts)
        string(FIND "${line}" "\"${forbidden}" quoted)
        string(FIND "${line}" "${forbidden}" plain)
        if((forbidden MATCHES "^<" AND NOT plain EQUAL -1) OR NOT quoted EQUAL -1)
          file(RELATIVE_PATH shown "${SOURCE}" "${source}")
          string(APPEND broken "  ${shown}: ${line}\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(broken)
  message(FATAL_ERROR "A layer includes what it must not know:\n${broken}")
endif()

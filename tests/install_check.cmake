# Installs the build into a temporary root and checks that a desktop finds the program:
# the executable, the engine it loads, its launcher, its icon and its description, each valid,
# and the sample folder the launcher starts it in.
set(root ${BUILD}/install-check)
file(REMOVE_RECURSE ${root})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${root} ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
foreach(file bin/velmira ${LIBDIR}/velmira/libvelmira-engine.so share/applications/org.velmira.Velmira.desktop
             share/icons/hicolor/128x128/apps/velmira.png share/metainfo/org.velmira.Velmira.metainfo.xml)
  if(NOT EXISTS ${root}/usr/${file})
    message(FATAL_ERROR "cmake --install did not put ${file} in place")
  endif()
endforeach()
# The validator's hints (two main categories, for one) are faults too: it must say nothing.
execute_process(COMMAND desktop-file-validate ${root}/usr/share/applications/org.velmira.Velmira.desktop
                RESULT_VARIABLE invalid OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(invalid OR NOT said STREQUAL "")
  message(FATAL_ERROR "the launcher is not valid: ${said}")
endif()
execute_process(COMMAND appstreamcli validate --no-net ${root}/usr/share/metainfo/org.velmira.Velmira.metainfo.xml
                RESULT_VARIABLE invalid OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(invalid)
  message(FATAL_ERROR "the description is not valid: ${said}")
endif()
file(READ ${root}/usr/share/applications/org.velmira.Velmira.desktop entry)
foreach(expected "Name=Velmira" "Comment\\[ja\\]=" "\nCategories=AudioVideo;Player;\n")
  if(NOT entry MATCHES "${expected}")
    message(FATAL_ERROR "the launcher lacks ${expected}")
  endif()
endforeach()
# The launcher starts the program in the installed sample folder, named for the prefix the
# install was given, so the first press finds kiken.wav there.
string(REGEX MATCH "\nPath=[^\n]*" start "${entry}")
string(REGEX REPLACE "^\nPath=" "" start "${start}")
if(NOT start STREQUAL "/usr/share/velmira/samples")
  message(FATAL_ERROR "the launcher starts the program in \"${start}\", not in /usr/share/velmira/samples")
endif()
if(NOT EXISTS ${root}${start}/kiken.wav)
  message(FATAL_ERROR "cmake --install put no kiken.wav in ${start}")
endif()
# The program opens no file it is given, so the launcher offers to open none.
if(entry MATCHES "MimeType=")
  message(FATAL_ERROR "the launcher claims file types the program does not open")
endif()
file(REMOVE_RECURSE ${root})

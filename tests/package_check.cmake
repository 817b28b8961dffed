# Builds the Debian package into a temporary folder and checks what a machine installing it
# gets: the plug-ins Qt and GStreamer load but do not link (Wayland, WebP pictures, the X
# video sink) among its dependencies, and an executable without symbols or debugging
# information.
cmake_minimum_required(VERSION 3.25)
set(folder ${BUILD}/package-check)
file(REMOVE_RECURSE ${folder})
execute_process(COMMAND cpack -G DEB -B ${folder} --config ${BUILD}/CPackConfig.cmake
                RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
file(GLOB packages ${folder}/velmira_*.deb)
if(failed OR NOT packages)
  message(FATAL_ERROR "cpack made no package: ${said}")
endif()
list(GET packages 0 package)

execute_process(COMMAND dpkg-deb --field ${package} Depends OUTPUT_VARIABLE depends COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "[ \n]" "" depends "${depends}")
string(REPLACE "," ";" depends "${depends}")
# dpkg-shlibdeps writes the linked libraries with versions; these are loaded at run time.
foreach(needed qt6-wayland qt6-image-formats-plugins gstreamer1.0-libav gstreamer1.0-x fonts-ipafont-gothic)
  if(NOT needed IN_LIST depends)
    message(FATAL_ERROR "the package does not depend on ${needed}: ${depends}")
  endif()
endforeach()
if(NOT depends MATCHES "libqt6widgets6")
  message(FATAL_ERROR "the linked libraries are missing from the dependencies: ${depends}")
endif()

execute_process(COMMAND dpkg-deb --extract ${package} ${folder}/root COMMAND_ERROR_IS_FATAL ANY)
foreach(file usr/bin/velmira usr/${LIBDIR}/velmira/libvelmira-engine.so usr/share/applications/org.velmira.Velmira.desktop)
  if(NOT EXISTS ${folder}/root/${file})
    message(FATAL_ERROR "the package lacks ${file}")
  endif()
endforeach()
execute_process(COMMAND readelf --section-headers --wide ${folder}/root/usr/bin/velmira
                OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
if(NOT sections MATCHES "\\.text")
  message(FATAL_ERROR "readelf found no code in the packaged executable: ${sections}")
endif()
foreach(section .symtab .debug_info .debug_line)
  string(FIND "${sections}" "${section} " found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "the packaged executable is not stripped: it has ${section}")
  endif()
endforeach()
file(REMOVE_RECURSE ${folder})

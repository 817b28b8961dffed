# Builds the Debian package into a temporary folder and checks what a machine installing it
# gets: the plug-ins Qt and GStreamer load but do not link (Wayland, WebP pictures, the X
# video sink) among its dependencies, an executable without symbols or debugging
# information, and a launcher that starts the program in the package's sample folder, where
# the first press of the button plays "kiken.wav".
#   cmake -DBUILD=<build> -DLIBDIR=<libdir> [-DE2E=<velmira_e2e_tests>] -P package_check.cmake
# With E2E, the packaged program is also started as the menu starts it, on an X server of its
# own, and its first press must play the sound.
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

# The launcher's folder, where the program starts, holds the sound the first press plays
# and a file of each kind the two panes show.
set(launcher ${folder}/root/usr/share/applications/org.velmira.Velmira.desktop)
file(STRINGS ${launcher} starts REGEX "^Path=")
list(LENGTH starts count)
if(NOT count EQUAL 1 OR NOT starts MATCHES "^Path=/")
  message(FATAL_ERROR "the launcher names no folder of its own to start the program in: ${starts}")
endif()
string(REGEX REPLACE "^Path=" "" start "${starts}")
if(NOT start MATCHES "^/usr/share/")
  message(FATAL_ERROR "the launcher starts the program in ${start}, not in the package's data folder")
endif()
set(sound ${folder}/root${start}/kiken.wav)
if(NOT EXISTS ${sound})
  message(FATAL_ERROR "the launcher's folder ${start} holds no kiken.wav")
endif()
file(READ ${sound} header LIMIT 16 HEX)
if(NOT header MATCHES "^52494646........57415645666d7420$")
  message(FATAL_ERROR "kiken.wav in the package is not a wave file: ${header}")
endif()
foreach(sample media/*.wav media/*.avi media/*.mpg media/*.mov media/*.asf media/*.mid
               pictures/*.jpg pictures/*.bmp pictures/*.gif)
  file(GLOB found ${folder}/root${start}/${sample})
  if(NOT found)
    message(FATAL_ERROR "the sample folder ${start} holds no ${sample}")
  endif()
endforeach()

if(E2E)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env VELMIRA_PACKAGE_ROOT=${folder}/root
                          ${E2E} --gtest_filter=InstalledPackage.*
                  RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(failed OR NOT said MATCHES "\\[  PASSED  \\] 1 test")
    message(FATAL_ERROR "the packaged program, started as the menu starts it:\n${said}")
  endif()
endif()
file(REMOVE_RECURSE ${folder})

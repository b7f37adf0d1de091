# The Debian package as a user gets it: cpack builds it from this build, its
# control fields name the shared libraries' packages, and the binary unpacked
# from it finds the unpacked assets beside itself and prints its help.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CPACK} -G DEB -B ${WORK} --config ${BUILD}/CPackConfig.cmake
                WORKING_DIRECTORY ${BUILD} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed (${rc})\n${out}\n${err}")
endif()
file(GLOB debs ${WORK}/heartpuzzle_*.deb)
list(LENGTH debs n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one heartpuzzle_*.deb in ${WORK}, found ${n}\n${out}")
endif()

execute_process(COMMAND dpkg-deb -f ${debs} Depends OUTPUT_VARIABLE depends RESULT_VARIABLE rc)
foreach(lib libsdl2 libsdl2-mixer libpixman libfreetype libpng libpugixml)
  if(NOT depends MATCHES "${lib}")
    message(FATAL_ERROR "Depends lacks ${lib}: ${depends}")
  endif()
endforeach()

execute_process(COMMAND dpkg-deb -x ${debs} ${WORK}/root RESULT_VARIABLE rc)
foreach(f usr/bin/heartpuzzle usr/share/heartpuzzle/zh_Language.plist usr/share/heartpuzzle/fzktjt.ttf
          usr/share/heartpuzzle/UIResoure.plist usr/share/applications/heartpuzzle.desktop
          usr/share/icons/hicolor/48x48/apps/heartpuzzle.png usr/share/icons/hicolor/256x256/apps/heartpuzzle.png)
  if(NOT EXISTS ${WORK}/root/${f})
    message(FATAL_ERROR "the package has no ${f}")
  endif()
endforeach()

execute_process(COMMAND ${WORK}/root/usr/bin/heartpuzzle --help
                RESULT_VARIABLE rc OUTPUT_VARIABLE help ERROR_VARIABLE err TIMEOUT 30)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "heartpuzzle --help exited with ${rc}\n${help}\n${err}")
endif()
foreach(word "--size WxH" "--show-requests" "--lang" "--fullscreen" "Controls:" "Shift \\+ drag" "Space" "F12")
  if(NOT help MATCHES "${word}")
    message(FATAL_ERROR "--help does not mention ${word}:\n${help}")
  endif()
endforeach()
file(REAL_PATH ${WORK}/root/usr/share/heartpuzzle unpacked)
string(FIND "${help}" "(default ${unpacked})" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the unpacked binary does not take the assets beside it (${unpacked}):\n${help}")
endif()

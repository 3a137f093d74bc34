# The Windows programs: the window program in the GUI subsystem (no console opens), a version
# resource and the icon in both programs, and an install folder holding everything they load, so
# that it runs as it is and the setup program (packaging/windows/ordivane.nsi) can pack it.

set(ORDIVANE_WINDOWS_ICON ${CMAKE_BINARY_DIR}/windows/ordivane.ico)
set(icon_sizes "")
foreach(size IN ITEMS 16 32 48 64 128 256)
  list(APPEND icon_sizes ${CMAKE_SOURCE_DIR}/resources/icons/${size}x${size}/${ORDIVANE_ICON_NAME}.png)
endforeach()
find_program(ORDIVANE_CONVERT convert REQUIRED)
add_custom_command(OUTPUT ${ORDIVANE_WINDOWS_ICON}
  COMMAND ${ORDIVANE_CONVERT} ${icon_sizes} ${ORDIVANE_WINDOWS_ICON}
  DEPENDS ${icon_sizes}
  COMMENT "Windows icon from the PNG sizes")
add_custom_target(ordivane_windows_icon DEPENDS ${ORDIVANE_WINDOWS_ICON})

function(ordivane_windows_resource target rc_description)
  set(rc_name ${target})
  set(rc ${CMAKE_BINARY_DIR}/windows/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/ordivane.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ORDIVANE_WINDOWS_ICON})
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} ordivane_windows_icon)
endfunction()

set_target_properties(ordivane PROPERTIES WIN32_EXECUTABLE ON)
ordivane_windows_resource(ordivane "Ordivane")
if(TARGET ordivane-cli)
  ordivane_windows_resource(ordivane-cli "Ordivane command line")
endif()

# What make windows builds and installs, and the version the setup program carries.
add_custom_target(ordivane_programs)
add_dependencies(ordivane_programs ordivane)
foreach(program IN ITEMS ordivane-cli ordivane-analyzer)
  if(TARGET ${program})
    add_dependencies(ordivane_programs ${program})
  endif()
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/windows/version.nsh "!define VERSION \"${PROJECT_VERSION}\"\n")

# Running the cross-built programs and tests here: Wine with the SDK's DLLs on the search path.
if(CMAKE_CROSSCOMPILING)
  find_program(ORDIVANE_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(ORDIVANE_WINE NAMES wine64 wine)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name OUTPUT_VARIABLE libgcc
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(ORDIVANE_MINGW_RUNTIME_DIR ${libgcc} DIRECTORY)
  if(ORDIVANE_WINE)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                    WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
  endif()
endif()

# The install folder: the programs, every DLL and plugin they load, the OCR data, the icon.
install(TARGETS ordivane RUNTIME DESTINATION .)
if(TARGET ordivane-cli)
  install(TARGETS ordivane-cli RUNTIME DESTINATION .)
endif()
if(TARGET ordivane-analyzer)
  install(TARGETS ordivane-analyzer RUNTIME DESTINATION .)
endif()
install(FILES resources/icons/256x256/${ORDIVANE_ICON_NAME}.png DESTINATION resources RENAME icon.png)
install(FILES ${ORDIVANE_WINDOWS_ICON} DESTINATION .)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
if(ORDIVANE_QM_FILES)
  install(FILES ${ORDIVANE_QM_FILES} DESTINATION translations)
endif()
install(CODE "execute_process(COMMAND ${CMAKE_SOURCE_DIR}/packaging/windows/deploy-dlls \"\${CMAKE_INSTALL_PREFIX}\"
                              \"${ORDIVANE_WINDOWS_SDK}\" COMMAND_ERROR_IS_FATAL ANY)")

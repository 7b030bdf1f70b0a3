# Run at the end of the install. The file type and the desktop entry reach file
# managers and xdg-open only through the caches of the prefix's MIME and desktop
# databases. Into a user's own prefix (one under $HOME, such as ~/.local) the install
# updates them itself; for any other prefix, or a staged install (DESTDIR), it names
# the commands to run where the files end up.
if(IS_ABSOLUTE "${FZ_INSTALL_DATADIR}")
  set(fz_data "${FZ_INSTALL_DATADIR}")
else()
  set(fz_data "${CMAKE_INSTALL_PREFIX}/${FZ_INSTALL_DATADIR}")
endif()
set(fz_commands
  "update-mime-database ${fz_data}/mime"
  "update-desktop-database ${fz_data}/applications")

set(fz_own FALSE)
if("$ENV{DESTDIR}" STREQUAL "" AND NOT "$ENV{HOME}" STREQUAL "" AND NOT "$ENV{HOME}" STREQUAL "/")
  file(REAL_PATH "$ENV{HOME}" fz_home)
  file(REAL_PATH "${fz_data}" fz_real_data)
  string(FIND "${fz_real_data}/" "${fz_home}/" fz_at)
  if(fz_at EQUAL 0)
    set(fz_own TRUE)
  endif()
endif()

if(fz_own)
  foreach(fz_command IN LISTS fz_commands)
    separate_arguments(fz_argv UNIX_COMMAND "${fz_command}")
    list(GET fz_argv 0 fz_tool)
    find_program(fz_found_${fz_tool} ${fz_tool})
    if(NOT fz_found_${fz_tool})
      message(STATUS "Not found: ${fz_tool} (Debian package desktop-file-utils or shared-mime-info); "
                     "run it later: ${fz_command}")
      continue()
    endif()
    execute_process(COMMAND ${fz_argv} RESULT_VARIABLE fz_result)
    if(fz_result EQUAL 0)
      message(STATUS "Updated: ${fz_command}")
    else()
      message(WARNING "Failed (${fz_result}): ${fz_command}")
    endif()
  endforeach()
else()
  message(STATUS "For file managers and xdg-open to know .FENDZUV files, run where the files are installed "
                 "(as root for a system prefix):")
  foreach(fz_command IN LISTS fz_commands)
    message(STATUS "  ${fz_command}")
  endforeach()
endif()

# The build step that lays the layouts into the program folder, run on a program folder in
# WORK: the library copy is replaced on each run, a new project gets the default layout, and an
# existing project is left exactly as it is.
#   cmake -D SCRIPT=<InstallLayouts.cmake> -D SOURCE_DIR=<resources/templates> -D WORK=<dir> -P ...
cmake_minimum_required(VERSION 3.25)
set(app ${WORK}/install-app)
file(REMOVE_RECURSE ${app})
function(install_layouts)
  execute_process(COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${SOURCE_DIR} -D APP_DIR=${app}
                          -D DEFAULT_LAYOUT=Standard -P ${SCRIPT}
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "InstallLayouts.cmake failed: ${rc}")
  endif()
endfunction()
function(expect_file path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "expected: ${path}")
  endif()
endfunction()
function(expect_no_file path)
  if(EXISTS ${path})
    message(FATAL_ERROR "not expected: ${path}")
  endif()
endfunction()

# A new program folder: the library and the new project's template folder.
install_layouts()
expect_file(${app}/templates/Standard/pages/main.htm)
expect_file(${app}/templates/Standard/preview.jpg)
expect_file(${app}/projekt/template/pages/main.htm)

# The project now has data and its own changes; the library has a file of an older build.
file(MAKE_DIRECTORY ${app}/projekt/data)
file(WRITE ${app}/projekt/template/style.css "/* eigene Farben */\n")
file(REMOVE ${app}/projekt/template/pages/agb.htm)
file(WRITE ${app}/templates/Standard/alt.htm "old")
install_layouts()
file(READ ${app}/projekt/template/style.css css)
if(NOT css STREQUAL "/* eigene Farben */\n")
  message(FATAL_ERROR "the project's own stylesheet was replaced")
endif()
expect_no_file(${app}/projekt/template/pages/agb.htm)
expect_no_file(${app}/templates/Standard/alt.htm)

# A project folder without data but with template files of its own is not new either.
file(REMOVE_RECURSE ${app}/projekt/data)
install_layouts()
expect_no_file(${app}/projekt/template/pages/agb.htm)
file(REMOVE_RECURSE ${app})

# Build step of the program folder, run with cmake -P:
#   -D SOURCE_DIR=<folder of the shipped layouts> -D APP_DIR=<program folder>
#   -D DEFAULT_LAYOUT=<name of the layout a new project starts with>
# Every shipped layout is copied into APP_DIR/templates/<name>/, replacing the copy of the last
# build. The default layout becomes the project's template folder only when the project is new:
# its data folder is still missing (the next step makes it) and its template folder holds no
# file. A user's existing project is never touched.
cmake_minimum_required(VERSION 3.25)
foreach(var SOURCE_DIR APP_DIR DEFAULT_LAYOUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "InstallLayouts.cmake: ${var} is not set")
  endif()
endforeach()

file(GLOB layouts LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(layout IN LISTS layouts)
  if(IS_DIRECTORY ${SOURCE_DIR}/${layout})
    file(REMOVE_RECURSE ${APP_DIR}/templates/${layout})
    file(MAKE_DIRECTORY ${APP_DIR}/templates)
    file(COPY ${SOURCE_DIR}/${layout} DESTINATION ${APP_DIR}/templates)
  endif()
endforeach()

set(project_template ${APP_DIR}/projekt/template)
file(GLOB_RECURSE template_files ${project_template}/*)
if(NOT EXISTS ${APP_DIR}/projekt/data AND NOT template_files)
  file(MAKE_DIRECTORY ${project_template})
  file(COPY ${SOURCE_DIR}/${DEFAULT_LAYOUT}/ DESTINATION ${project_template})
  message(STATUS "New project: layout ${DEFAULT_LAYOUT} in ${project_template}")
endif()

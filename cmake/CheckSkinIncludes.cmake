# Fails when an object of a lower skin floor included a header of a floor above its own, read from what
# the compiler itself reported: every header's resolved path, which Ninja keeps in the build's .ninja_deps
# once an object compiles. So an include only the compiler resolves (`skin/manager/../forms/x.h`, a path
# through another include folder, a macro) is caught as well as the plain ones the text check
# (skin/CheckLayers.cmake) refuses before the compile. Each offence names the file and line of the
# include, found among the files the object read, and the object's source; an include no line spells
# (a macro) names the object's source and the header.
#
# Run after a skin library's objects compile (a POST_BUILD step of skin/CMakeLists.txt) as
#   cmake -DFLOOR=manager -DOBJECTS_FILE=<file listing the objects, one a line> -DSOURCE_DIR=...
#         -DBUILD_DIR=... -DNINJA=... -DWORK_DIR=... -P CheckSkinIncludes.cmake
# WORK_DIR is a folder of its own: Ninja reads a copy of the dependency log there, so that the running
# build's log is never rewritten under it (loading a log may compact it or cut a partly written record).

cmake_policy(VERSION 3.25)
include(${SOURCE_DIR}/skin/CheckLayers.cmake)

list(FIND QN_SKIN_FLOORS ${FLOOR} index)
math(EXPR index "${index} + 1")
list(SUBLIST QN_SKIN_FLOORS ${index} -1 upperFloors)
list(JOIN upperFloors "|" forbidden)
set(skinDir ${SOURCE_DIR}/skin)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY_FILE ${BUILD_DIR}/.ninja_deps ${WORK_DIR}/.ninja_deps)
file(WRITE ${WORK_DIR}/build.ninja "")
file(STRINGS ${OBJECTS_FILE} listedObjects)
set(objects)
foreach(object IN LISTS listedObjects)
  file(RELATIVE_PATH object ${BUILD_DIR} ${object})
  list(APPEND objects ${object})
endforeach()
execute_process(COMMAND ${NINJA} -C ${WORK_DIR} -t deps ${objects}
                OUTPUT_VARIABLE listing ERROR_VARIABLE error RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The headers the compiler included for skin/${FLOOR} could not be read "
                      "(ninja -t deps): ${error}")
endif()

# The absolute path of header (a path from the listing, relative to the build folder) into outVar when
# it is a header of a floor above; empty for any other.
function(qn_upper_header header outVar)
  get_filename_component(path ${header} ABSOLUTE BASE_DIR ${BUILD_DIR})
  file(RELATIVE_PATH rel ${skinDir} ${path})
  if(rel MATCHES "^(${forbidden})/")
    set(${outVar} ${path} PARENT_SCOPE)
  else()
    set(${outVar} "" PARENT_SCOPE)
  endif()
endfunction()

# Appends to outVar the include lines of the files that resolve to upper (an absolute path), each once
# (seenVar: the places already reported), and sets foundVar when there is one; source is the object's
# source, named in the line.
function(qn_report_include files upper source outVar seenVar foundVar)
  set(offences "${${outVar}}")
  set(seen "${${seenVar}}")
  file(RELATIVE_PATH upperRel ${SOURCE_DIR} ${upper})
  file(RELATIVE_PATH sourceRel ${SOURCE_DIR} ${source})
  foreach(f IN LISTS files)
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
    get_filename_component(dir ${f} DIRECTORY)
    foreach(l IN LISTS includes)
      string(REGEX REPLACE "^[^\"<]*([\"<])([^\">]+)[\">].*$" "\\1" quote "${l}")
      string(REGEX REPLACE "^[^\"<]*[\"<]([^\">]+)[\">].*$" "\\1" header "${l}")
      # As the compiler looks: a quoted name first beside the including file, then in the source root.
      set(target "")
      if(quote STREQUAL "\"")
        get_filename_component(target ${header} ABSOLUTE BASE_DIR ${dir})
      endif()
      if(NOT EXISTS "${target}")
        get_filename_component(target ${header} ABSOLUTE BASE_DIR ${SOURCE_DIR})
      endif()
      if(NOT target STREQUAL upper)
        continue()
      endif()
      set(${foundVar} TRUE PARENT_SCOPE)
      file(READ ${f} content)
      string(FIND "${content}" "${l}" at)
      qn_skin_line_number("${content}" ${at} lineNumber)
      file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
      if(NOT "${rel}:${lineNumber}" IN_LIST seen)
        list(APPEND seen "${rel}:${lineNumber}")
        string(APPEND offences "\n  ${rel}:${lineNumber}: ${l}    (${upperRel}, compiled into ${sourceRel})")
      endif()
    endforeach()
  endforeach()
  set(${outVar} "${offences}" PARENT_SCOPE)
  set(${seenVar} "${seen}" PARENT_SCOPE)
endfunction()

# Reports the offences of one object: its source, the files it read outside the upper floors (the ways
# in), the upper floors' headers it read. An upper header reached from another one is no way in of its
# own; when no line of the files shows the way in (a macro spells it), the object and a header are named.
function(qn_check_object source files uppers outVar seenVar)
  set(offences "${${outVar}}")
  set(seen "${${seenVar}}")
  set(found FALSE)
  foreach(upper IN LISTS uppers)
    qn_report_include("${files}" ${upper} ${source} offences seen found)
  endforeach()
  if(NOT found)
    list(GET uppers 0 upper)
    file(RELATIVE_PATH upperRel ${SOURCE_DIR} ${upper})
    file(RELATIVE_PATH sourceRel ${SOURCE_DIR} ${source})
    string(APPEND offences "\n  ${sourceRel}: includes ${upperRel} by a path its text does not spell")
  endif()
  set(${outVar} "${offences}" PARENT_SCOPE)
  set(${seenVar} "${seen}" PARENT_SCOPE)
endfunction()

# The quick answer first: most builds name no upper floor's folder at all.
string(REGEX MATCH "\n    [^\n]*skin/(${forbidden})/" anyUpper "${listing}")
string(REGEX MATCH "(^|\n)[^ \n][^\n]*: deps not found" missing "${listing}")
if(missing)
  string(STRIP "${missing}" missing)
  message(FATAL_ERROR "The compiler's list of included headers is missing for a skin/${FLOOR} object: "
                      "${missing}")
endif()
if(NOT anyUpper)
  return()
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(offences "")
set(seen)
set(source "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[^ ].*: #deps ")
    if(uppers)
      qn_check_object(${source} "${files}" "${uppers}" offences seen)
    endif()
    set(source "")
    set(files)
    set(uppers)
  elseif(line MATCHES "^    (.+)$")
    set(header ${CMAKE_MATCH_1})
    qn_upper_header(${header} upper)
    get_filename_component(path ${header} ABSOLUTE BASE_DIR ${BUILD_DIR})
    if(NOT source)
      set(source ${path})  # the listing starts with the object's source
    endif()
    if(upper)
      list(APPEND uppers ${upper})
    else()
      file(RELATIVE_PATH rel ${SOURCE_DIR} ${path})
      if(NOT rel MATCHES "^\\.\\./")
        list(APPEND files ${path})
      endif()
    endif()
  endif()
endforeach()
if(uppers)
  qn_check_object(${source} "${files}" "${uppers}" offences seen)
endif()
if(offences)
  message(FATAL_ERROR "A skin/${FLOOR} object includes a header of a floor above its own (manager below "
                      "forms below adapters below builtin), as the compiler resolved it:${offences}")
endif()

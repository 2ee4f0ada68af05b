# Fails when a file of a lower skin floor includes a header of a floor above it. The floors, from the
# bottom: manager/ (skin data, painters, the manager), forms/ (skinned forms and controls), adapters/
# (window adapters and menus), builtin/ (the diary's skin and its tools). A lower floor reaches an upper
# one only through the interfaces and factories the upper floor registers at start-up. Each offence is
# reported as file:line with the include. Run by skin/CMakeLists.txt at configure time and, as a script
# (cmake -DSKIN_DIR=... -DSTAMP=... -P CheckLayers.cmake), before the skin library builds.

# Calls up that are still to be turned into interfaces the upper floor registers, as "file:header".
# The list only shrinks: a new entry is a new call up.
set(QN_SKIN_LAYER_ALLOWED
)

function(qn_skin_check_floor skinDir dir forbidden outVar)
  file(GLOB files ${skinDir}/${dir}/*.h ${skinDir}/${dir}/*.cpp)
  set(offences ${${outVar}})
  foreach(f IN LISTS files)
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]skin/(${forbidden})/")
    if(NOT lines)
      continue()
    endif()
    file(RELATIVE_PATH rel ${skinDir} ${f})
    file(READ ${f} content)
    foreach(l IN LISTS lines)
      string(REGEX REPLACE "^.*[\"<](skin/[^\">]+)[\">].*$" "\\1" header "${l}")
      list(FIND QN_SKIN_LAYER_ALLOWED "skin/${rel}:${header}" allowed)
      if(allowed GREATER -1)
        continue()
      endif()
      string(FIND "${content}" "${l}" at)
      string(SUBSTRING "${content}" 0 ${at} before)
      string(REGEX MATCHALL "\n" breaks "${before}")
      list(LENGTH breaks lineNumber)
      math(EXPR lineNumber "${lineNumber} + 1")
      list(APPEND offences "skin/${rel}:${lineNumber}: ${l}")
    endforeach()
  endforeach()
  set(${outVar} ${offences} PARENT_SCOPE)
endfunction()

function(qn_skin_check_layers skinDir)
  set(offences)
  qn_skin_check_floor(${skinDir} manager "forms|adapters|builtin" offences)
  qn_skin_check_floor(${skinDir} forms "adapters|builtin" offences)
  qn_skin_check_floor(${skinDir} adapters "builtin" offences)
  if(offences)
    list(JOIN offences "\n  " text)
    message(FATAL_ERROR "A skin file includes a header of a floor above its own "
                        "(manager below forms below adapters):\n  ${text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED SKIN_DIR)
  qn_skin_check_layers(${SKIN_DIR})
  file(TOUCH ${STAMP})
endif()

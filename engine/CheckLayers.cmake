# Fails when a file of a lower engine layer includes a header of a layer above it: a foundation file
# one of storage/, sql/, dataset/ or the start-up table, a storage file one of sql/, dataset/ or the
# start-up table. Run by engine/CMakeLists.txt at configure time and, as a script
# (cmake -DENGINE_DIR=... -DSTAMP=... -P CheckLayers.cmake), before the two lower libraries build.
function(qn_engine_check_layer engineDir dir forbidden)
  file(GLOB files ${engineDir}/${dir}/*.h ${engineDir}/${dir}/*.cpp)
  set(offences)
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel ${engineDir} ${f})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]engine/(${forbidden})")
    foreach(l IN LISTS lines)
      list(APPEND offences "engine/${rel}: ${l}")
    endforeach()
  endforeach()
  if(offences)
    list(JOIN offences "\n  " text)
    message(FATAL_ERROR "engine/${dir} includes a header of a layer above it:\n  ${text}")
  endif()
endfunction()

function(qn_engine_check_layers engineDir)
  qn_engine_check_layer(${engineDir} foundation "storage/|sql/|dataset/|SQLMemStartup")
  qn_engine_check_layer(${engineDir} storage "sql/|dataset/|SQLMemStartup")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED ENGINE_DIR)
  qn_engine_check_layers(${ENGINE_DIR})
  file(TOUCH ${STAMP})
endif()

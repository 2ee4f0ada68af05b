# Fails when a file of a lower engine layer includes a header of a layer above it: a foundation file
# one of storage/, sql/, dataset/ or the start-up table, a storage file one of sql/, dataset/ or the
# start-up table. Run by engine/CMakeLists.txt at configure time and, as a script
# (cmake -DENGINE_DIR=... -DSTAMP=... -P CheckLayers.cmake), before the two lower libraries build.
# The tests of the two lower layers are held to the same order, their test helpers included
# (tests/CMakeLists.txt, at configure time).

# Stops with every line of the files in top/dir (and its slow/ folder) that includes a path matching
# forbidden (a regular expression over the path after the opening quote); top is the source tree.
function(qn_check_layer_includes top dir forbidden)
  file(GLOB files ${top}/${dir}/*.h ${top}/${dir}/*.cpp ${top}/${dir}/slow/*.h ${top}/${dir}/slow/*.cpp)
  set(offences)
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel ${top} ${f})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${forbidden})")
    foreach(l IN LISTS lines)
      list(APPEND offences "${rel}: ${l}")
    endforeach()
  endforeach()
  if(offences)
    list(JOIN offences "\n  " text)
    message(FATAL_ERROR "${dir} includes a header of a layer above it:\n  ${text}")
  endif()
endfunction()

function(qn_engine_check_layers engineDir)
  get_filename_component(top ${engineDir}/.. ABSOLUTE)
  qn_check_layer_includes(${top} engine/foundation "engine/(storage/|sql/|dataset/|SQLMemStartup)")
  qn_check_layer_includes(${top} engine/storage "engine/(sql/|dataset/|SQLMemStartup)")
endfunction()

# The same order for the tests of the two lower layers and their helpers; top is the source tree.
function(qn_engine_check_test_layers top)
  qn_check_layer_includes(${top} tests/engine/foundation "(tests/)?engine/(storage/|sql/|dataset/|SQLMemStartup)")
  qn_check_layer_includes(${top} tests/engine/storage "(tests/)?engine/(sql/|dataset/|SQLMemStartup)")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED ENGINE_DIR)
  qn_engine_check_layers(${ENGINE_DIR})
  file(TOUCH ${STAMP})
elseif(CMAKE_SCRIPT_MODE_FILE AND DEFINED TESTS_TOP)
  qn_engine_check_test_layers(${TESTS_TOP})
  file(TOUCH ${STAMP})
endif()

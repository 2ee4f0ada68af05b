# Fails when a file of a lower skin floor reaches a floor above it in its source. The floors, from the
# bottom: manager/ (skin data, painters, the manager), forms/ (skinned forms and controls), adapters/
# (window adapters and menus), builtin/ (the diary's skin and its tools). A lower floor reaches an upper
# one only through the interfaces and factories the upper floor registers at start-up. Three ways up are
# refused, each reported as file:line with the line:
#   - an include of an upper floor's header, rooted (`skin/forms/...`) or relative (`../forms/...`);
#   - a declaration of a type an upper floor's header defines (`class TsSkinProvider;`), which lets a
#     lower floor keep and pass the upper type around without including it.
# The link check in skin/CMakeLists.txt catches what is left: a lower library that needs an upper one's
# symbol. Run by skin/CMakeLists.txt at configure time and, as a script
# (cmake -DSKIN_DIR=... -DSTAMP=... -P CheckLayers.cmake), before the skin libraries build.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)  # the project's policies (IN_LIST) when run as a script
endif()

set(QN_SKIN_FLOORS manager forms adapters builtin)

# Ways up that are still to be turned into interfaces the upper floor registers, as "file:header" for
# an include and "file:type" for a declaration. None is left; an entry would be a new way up.
set(QN_SKIN_LAYER_ALLOWED)

# Appends a line "file:line: text" to the text outVar for the given line of the file at path (rel: its name).
function(qn_skin_add_offence path rel text outVar)
  file(READ ${path} content)
  string(FIND "${content}" "${text}" at)
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks lineNumber)
  math(EXPR lineNumber "${lineNumber} + 1")
  set(${outVar} "${${outVar}}\n  skin/${rel}:${lineNumber}: ${text}" PARENT_SCOPE)
endfunction()

# The types defined at the top level of the floors' headers, into outVar.
function(qn_skin_floor_types skinDir floors outVar)
  set(types)
  foreach(floor IN LISTS floors)
    file(GLOB headers ${skinDir}/${floor}/*.h)
    foreach(h IN LISTS headers)
      file(STRINGS ${h} lines REGEX "^(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*(final[ \t]*)?[:{]")
      foreach(l IN LISTS lines)
        string(REGEX REPLACE "^(class|struct)[ \t]+([A-Za-z_][A-Za-z0-9_]*).*$" "\\2" name "${l}")
        list(APPEND types ${name})
      endforeach()
    endforeach()
  endforeach()
  set(${outVar} ${types} PARENT_SCOPE)
endfunction()

function(qn_skin_check_floor skinDir dir upperFloors outVar)
  file(GLOB files ${skinDir}/${dir}/*.h ${skinDir}/${dir}/*.cpp)
  list(JOIN upperFloors "|" forbidden)
  qn_skin_floor_types(${skinDir} "${upperFloors}" upperTypes)
  set(offences "${${outVar}}")
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel ${skinDir} ${f})
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*[\">]")
    foreach(l IN LISTS includes)
      string(REGEX REPLACE "^[^\"<]*[\"<]([^\">]+)[\">].*$" "\\1" header "${l}")
      if(header MATCHES "^skin/(${forbidden})/")
        set(key "skin/${rel}:${header}")
      elseif(header MATCHES "\\.\\./")
        # A relative path, resolved as the compiler does: from the including file's folder.
        get_filename_component(target ${skinDir}/${dir}/${header} ABSOLUTE)
        file(RELATIVE_PATH target ${skinDir} ${target})
        if(NOT target MATCHES "^(${forbidden})/")
          continue()
        endif()
        set(key "skin/${rel}:skin/${target}")
      else()
        continue()
      endif()
      if(NOT key IN_LIST QN_SKIN_LAYER_ALLOWED)
        qn_skin_add_offence(${f} ${rel} "${l}" offences)
      endif()
    endforeach()
    file(STRINGS ${f} declarations
         REGEX "^[ \t]*(namespace[^{]*{[ \t]*)?(friend[ \t]+)?(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*;")
    foreach(l IN LISTS declarations)
      string(REGEX REPLACE "^.*(class|struct)[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*;.*$" "\\2" name "${l}")
      if(name IN_LIST upperTypes AND NOT "skin/${rel}:${name}" IN_LIST QN_SKIN_LAYER_ALLOWED)
        qn_skin_add_offence(${f} ${rel} "${l}" offences)
      endif()
    endforeach()
  endforeach()
  set(${outVar} "${offences}" PARENT_SCOPE)
endfunction()

function(qn_skin_check_layers skinDir)
  set(offences "")
  set(upper ${QN_SKIN_FLOORS})
  foreach(floor IN LISTS QN_SKIN_FLOORS)
    list(REMOVE_AT upper 0)
    if(upper)
      qn_skin_check_floor(${skinDir} ${floor} "${upper}" offences)
    endif()
  endforeach()
  if(offences)
    message(FATAL_ERROR "A skin file reaches a floor above its own (manager below forms below adapters "
                        "below builtin) by an include or a declaration of an upper floor's type:${offences}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED SKIN_DIR)
  qn_skin_check_layers(${SKIN_DIR})
  file(TOUCH ${STAMP})
endif()

# Fails when a file of a lower skin floor reaches a floor above it in its source text. The floors, from
# the bottom: manager/ (skin data, painters, the manager), forms/ (skinned forms and controls), adapters/
# (window adapters and menus), builtin/ (the diary's skin and its tools). A lower floor reaches an upper
# one only through the interfaces and factories the upper floor registers at start-up. Two ways up are
# refused here, each reported as file:line with the line:
#   - an include of an upper floor's header, rooted (`skin/forms/...`) or relative (`../forms/...`);
#   - the name of a type an upper floor's header defines, written anywhere in the code (a forward
#     declaration `class TsSkinProvider;`, an elaborated `class TsSkinProvider* p` inside a declaration,
#     an opaque `enum class TskFormState : Cardinal;`), since a declaration needs no include and lets a
#     lower floor keep and pass the upper type around. Comments and string literals are not code; a type
#     a lower floor defines itself under the same name is its own.
# What the text can't show (an include through a path that only the compiler resolves, or one a macro
# spells) is caught after the compile by cmake/CheckSkinIncludes.cmake over the headers each object
# really included, and a call up by the link check (skin/CMakeLists.txt). Run by skin/CMakeLists.txt at
# configure time and, as a script (cmake -DSKIN_DIR=... -DSTAMP=... -P CheckLayers.cmake), before the
# skin libraries build.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)  # the project's policies (IN_LIST) when run as a script
endif()

set(QN_SKIN_FLOORS manager forms adapters builtin)

# What is not code: a string or character literal, a // comment, a /* */ comment.
set(QN_SKIN_NOT_CODE "\"([^\"\\\\\n]|\\\\.)*\"|'([^'\\\\\n]|\\\\.)*'|//[^\n]*|/\\*([^*]|\\*+[^*/])*\\*+/")
# A type's definition, its name in group 3 or 6: a class with its base list or body, an enum with its body
# (`enum class E : int;` only declares E).
set(QN_SKIN_TYPE_DEFINITION "((class|struct)[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*(final[ \t]*)?[:{]|enum[ \t]+(class[ \t]+|struct[ \t]+)?([A-Za-z_][A-Za-z0-9_]*)[ \t]*(:[^;{]*)?{)")

# The text of line number lineNumber (from 1) of content, into outVar.
function(qn_skin_line_of content lineNumber outVar)
  set(rest "${content}")
  foreach(i RANGE 2 ${lineNumber})
    string(FIND "${rest}" "\n" at)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${rest}" ${at} -1 rest)
  endforeach()
  string(FIND "${rest}" "\n" end)
  string(SUBSTRING "${rest}" 0 ${end} line)
  set(${outVar} "${line}" PARENT_SCOPE)
endfunction()

# The number of the line (from 1) that position at of content is on, into outVar.
function(qn_skin_line_number content at outVar)
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks lineNumber)
  math(EXPR lineNumber "${lineNumber} + 1")
  set(${outVar} ${lineNumber} PARENT_SCOPE)
endfunction()

# Appends a line "skin/rel:line: text" to the text outVar for the given line of the file at path.
function(qn_skin_add_offence path rel text outVar)
  file(READ ${path} content)
  string(FIND "${content}" "${text}" at)
  qn_skin_line_number("${content}" ${at} lineNumber)
  set(${outVar} "${${outVar}}\n  skin/${rel}:${lineNumber}: ${text}" PARENT_SCOPE)
endfunction()

# The first match of pattern in text into foundVar (empty for none) and its start into atVar: the first
# place its text occurs, since the pattern matches there too.
function(qn_skin_first_match pattern text foundVar atVar)
  string(REGEX MATCH "${pattern}" found "${text}")
  string(FIND "${text}" "${found}" at)
  set(${foundVar} "${found}" PARENT_SCOPE)
  set(${atVar} ${at} PARENT_SCOPE)
endfunction()

# content with its literals and comments blanked and its line breaks kept, into outVar.
function(qn_skin_code_lines content outVar)
  set(code "")
  set(rest "${content}")
  while(TRUE)
    qn_skin_first_match("${QN_SKIN_NOT_CODE}" "${rest}" found at)
    if(found STREQUAL "")
      break()
    endif()
    string(SUBSTRING "${rest}" 0 ${at} before)
    string(REGEX REPLACE "[^\n]" "" breaks "${found}")
    string(APPEND code "${before} ${breaks}")
    string(LENGTH "${found}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${rest}" ${at} -1 rest)
  endwhile()
  set(${outVar} "${code}${rest}" PARENT_SCOPE)
endfunction()

# The types the floors define: the names into namesVar and, at the same index, the header that defines
# each into homesVar (skin/floor/header.h). With all set, a definition anywhere in any file of the floors
# counts (a type a .cpp keeps to itself included); otherwise those at the top level of the headers.
function(qn_skin_floor_types skinDir floors namesVar homesVar all)
  set(names)
  set(homes)
  set(start "^")
  set(patterns *.h)
  set(classGroup 3)
  set(enumGroup 6)
  if(all)
    # At a line's start or after a ; { or } (`namespace { struct X {`), not inside `enum class X : int;`.
    set(start "(^[ \t]*|[;{}][ \t]*)")
    set(patterns *.h *.cpp)
    set(classGroup 4)
    set(enumGroup 7)
  endif()
  foreach(floor IN LISTS floors)
    list(TRANSFORM patterns PREPEND ${skinDir}/${floor}/ OUTPUT_VARIABLE globs)
    file(GLOB files ${globs})
    foreach(f IN LISTS files)
      file(STRINGS ${f} lines REGEX "${start}${QN_SKIN_TYPE_DEFINITION}")
      file(RELATIVE_PATH rel ${skinDir} ${f})
      foreach(l IN LISTS lines)
        string(REGEX MATCH "${start}${QN_SKIN_TYPE_DEFINITION}" name "${l}")
        list(APPEND names ${CMAKE_MATCH_${classGroup}}${CMAKE_MATCH_${enumGroup}})
        list(APPEND homes skin/${rel})
      endforeach()
    endforeach()
  endforeach()
  set(${namesVar} ${names} PARENT_SCOPE)
  set(${homesVar} ${homes} PARENT_SCOPE)
endfunction()

# Appends to outVar every line of the file at path (rel: its name under the skin) whose code names one of
# the types (homes: the header that defines each type, at the same index).
function(qn_skin_check_type_names path rel types homes outVar)
  file(READ ${path} content)
  # A quick pass over the code without its line breaks; the exact lines only for a file that names one.
  string(REGEX REPLACE "${QN_SKIN_NOT_CODE}" " " code "${content}")
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" names "${code}")
  list(REMOVE_DUPLICATES names)
  list(JOIN types "|" typeAlternatives)
  list(FILTER names INCLUDE REGEX "^(${typeAlternatives})$")
  if(NOT names)
    return()
  endif()
  qn_skin_code_lines("${content}" code)
  set(offences "${${outVar}}")
  foreach(name IN LISTS names)
    list(FIND types ${name} index)
    list(GET homes ${index} home)
    set(rest "${code}")
    set(consumed 0)
    set(reported 0)
    while(TRUE)
      qn_skin_first_match("(^|[^A-Za-z0-9_])${name}([^A-Za-z0-9_]|$)" "${rest}" found at)
      if(found STREQUAL "")
        break()
      endif()
      # Up to the end of the name; the character after it may start the next occurrence's boundary.
      string(LENGTH "${found}" length)
      math(EXPR at "${at} + ${length} - 1")
      string(SUBSTRING "${rest}" 0 ${at} before)
      string(SUBSTRING "${rest}" ${at} -1 rest)
      string(REGEX MATCHALL "\n" breaks "${before}")
      list(LENGTH breaks lineBreaks)
      math(EXPR consumed "${consumed} + ${lineBreaks}")
      math(EXPR lineNumber "${consumed} + 1")
      if(lineNumber EQUAL reported)
        continue()  # a second use on the same line
      endif()
      set(reported ${lineNumber})
      qn_skin_line_of("${content}" ${lineNumber} line)
      string(APPEND offences "\n  skin/${rel}:${lineNumber}: ${line}    (${name} is defined in ${home})")
    endwhile()
  endforeach()
  set(${outVar} "${offences}" PARENT_SCOPE)
endfunction()

function(qn_skin_check_floor skinDir dir lowerFloors upperFloors outVar)
  file(GLOB files ${skinDir}/${dir}/*.h ${skinDir}/${dir}/*.cpp)
  list(JOIN upperFloors "|" forbidden)
  qn_skin_floor_types(${skinDir} "${upperFloors}" upperTypes upperHomes FALSE)
  # A type of the same name that this floor or one below defines is that floor's own.
  qn_skin_floor_types(${skinDir} "${lowerFloors}" ownTypes ownHomes TRUE)
  set(types)
  set(homes)
  foreach(name home IN ZIP_LISTS upperTypes upperHomes)
    if(NOT name IN_LIST ownTypes)
      list(APPEND types ${name})
      list(APPEND homes ${home})
    endif()
  endforeach()
  set(offences "${${outVar}}")
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel ${skinDir} ${f})
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*[\">]")
    foreach(l IN LISTS includes)
      string(REGEX REPLACE "^[^\"<]*[\"<]([^\">]+)[\">].*$" "\\1" header "${l}")
      if(header MATCHES "^skin/(${forbidden})/")
        qn_skin_add_offence(${f} ${rel} "${l}" offences)
      elseif(header MATCHES "\\.\\./")
        # A relative path, resolved as the compiler does first: from the including file's folder.
        get_filename_component(target ${skinDir}/${dir}/${header} ABSOLUTE)
        file(RELATIVE_PATH target ${skinDir} ${target})
        if(target MATCHES "^(${forbidden})/")
          qn_skin_add_offence(${f} ${rel} "${l}" offences)
        endif()
      endif()
    endforeach()
    if(types)
      qn_skin_check_type_names(${f} ${rel} "${types}" "${homes}" offences)
    endif()
  endforeach()
  set(${outVar} "${offences}" PARENT_SCOPE)
endfunction()

function(qn_skin_check_layers skinDir)
  set(offences "")
  set(lower)
  set(upper ${QN_SKIN_FLOORS})
  foreach(floor IN LISTS QN_SKIN_FLOORS)
    list(APPEND lower ${floor})
    list(REMOVE_AT upper 0)
    if(upper)
      qn_skin_check_floor(${skinDir} ${floor} "${lower}" "${upper}" offences)
    endif()
  endforeach()
  if(offences)
    message(FATAL_ERROR "A skin file reaches a floor above its own (manager below forms below adapters "
                        "below builtin) by an include or by naming a type an upper floor defines:${offences}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED SKIN_DIR)
  qn_skin_check_layers(${SKIN_DIR})
  file(TOUCH ${STAMP})
endif()

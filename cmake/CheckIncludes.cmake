# Include direction of src/, run by the test tst_include_direction:
#   cmake -DOLMU_SRC_DIR=<src> -DOLMU_LAYER_FILE=<build>/olmu_layers.cmake -P CheckIncludes.cmake
#
# Layers, lowest first; a folder may include only the folders listed for it:
#   storage                   data layer, settings, shared routines (core)
#   report, net               core services on storage
#   common                    widget kit, on the core services
#   establishment, costing,   feature folders: storage, report, net, common,
#   register, reference       and the rules (not the windows) of one another
#   cli                       commands: core headers only, never a widget
#   app                       composes everything
# Besides, a file of the core library (olmu_core, olmu-cli) never includes a
# header of the window library (olmu_ui). OLMU_LAYER_FILE, written by CMake,
# lists the files of both libraries.

set(features establishment costing register reference)
set(allowed_storage storage)
set(allowed_report storage report)
set(allowed_net storage net)
set(allowed_common storage report net common)
foreach(f IN LISTS features)
  set(allowed_${f} storage report net common ${features})
endforeach()
set(allowed_cli storage report net cli ${features})
set(allowed_app storage report net common cli ${features} app)
set(core_only_folders storage report net cli)

cmake_minimum_required(VERSION 3.21)
include(${OLMU_LAYER_FILE}) # OLMU_CORE_FILES, OLMU_UI_FILES

file(GLOB_RECURSE files RELATIVE ${OLMU_SRC_DIR}
  ${OLMU_SRC_DIR}/*.h ${OLMU_SRC_DIR}/*.cpp)
set(faults "")
foreach(file IN LISTS files)
  if(NOT file MATCHES "^([^/]+)/")
    continue() # generated templates at the top of src/
  endif()
  set(folder ${CMAKE_MATCH_1})
  if(NOT DEFINED allowed_${folder})
    list(APPEND faults "${file}: folder '${folder}' has no place in the layers (cmake/CheckIncludes.cmake)")
    continue()
  endif()
  set(core_file FALSE)
  if(folder IN_LIST core_only_folders OR "${OLMU_SRC_DIR}/${file}" IN_LIST OLMU_CORE_FILES)
    set(core_file TRUE)
  endif()
  file(STRINGS ${OLMU_SRC_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(header ${CMAKE_MATCH_1})
    if(NOT header MATCHES "^([^/]+)/")
      continue() # same folder, or a generated header (Version.h)
    endif()
    set(target ${CMAKE_MATCH_1})
    if(NOT target IN_LIST allowed_${folder})
      list(APPEND faults "${file} includes \"${header}\": ${folder} may not include ${target}")
      continue()
    endif()
    set(widget_header FALSE)
    if("${OLMU_SRC_DIR}/${header}" IN_LIST OLMU_UI_FILES)
      set(widget_header TRUE)
    endif()
    if(core_file AND widget_header)
      list(APPEND faults "${file} includes \"${header}\": a core file may not include a window header")
    elseif(widget_header AND NOT target STREQUAL folder AND target IN_LIST features
           AND folder IN_LIST features)
      list(APPEND faults "${file} includes \"${header}\": a feature folder may not include another one's windows")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Include direction broken:\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "Include direction holds (${count} files)")

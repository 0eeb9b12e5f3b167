# Dependencies run one way: the shared subsystems never link a workstation's library, so
# every workstation can use them without pulling in another's windows. Checked once all
# folders are configured; a violation stops the configuration with the chain that led there.

set(EMR_WORKSTATION_FOLDERS doctor nurse records admin)
# The records office and administration code that the editing aids of every workstation
# share (the tooth-position and fraction drawings, pinyin short codes, the symbol picker):
# shared code kept in its subsystem's folder, not a workstation's windows. The element-group
# designer is shared the same way.
set(EMR_SHARED_WORKSTATION_LIBRARIES emr_admin emr_records emr_groupdesign)

function(emr_workstation_of_target target out)
  set(${out} "" PARENT_SCOPE)
  if(target IN_LIST EMR_SHARED_WORKSTATION_LIBRARIES)
    return()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
  string(REGEX REPLACE "/.*" "" top "${rel}")
  if(top IN_LIST EMR_WORKSTATION_FOLDERS)
    set(${out} ${top} PARENT_SCOPE)
  endif()
endfunction()

# Walks the libraries the target links, directly or through others.
function(emr_check_link_closure root target chain)
  get_property(seen GLOBAL PROPERTY EMR_LINK_CHECK_SEEN_${root})
  if(target IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY EMR_LINK_CHECK_SEEN_${root} ${target})
  get_target_property(libs ${target} LINK_LIBRARIES)
  if(NOT libs)
    return()
  endif()
  foreach(lib ${libs})
    if(NOT TARGET ${lib})
      continue()
    endif()
    get_target_property(aliased ${lib} ALIASED_TARGET)
    if(aliased)
      set(lib ${aliased})
    endif()
    get_target_property(imported ${lib} IMPORTED)
    if(imported)
      continue()
    endif()
    emr_workstation_of_target(${lib} workstation)
    if(workstation)
      message(FATAL_ERROR "${root} links the ${workstation} workstation's library: ${chain} -> ${lib}")
    endif()
    emr_check_link_closure(${root} ${lib} "${chain} -> ${lib}")
  endforeach()
endfunction()

# emr_check_no_workstation_links(<library> ...)
function(emr_check_no_workstation_links)
  foreach(target ${ARGN})
    if(NOT TARGET ${target})
      message(FATAL_ERROR "emr_check_no_workstation_links: no target ${target}")
    endif()
    emr_check_link_closure(${target} ${target} ${target})
  endforeach()
endfunction()

# The data files shipped beside the programs ("data/doc.xml", ...) go into the program folder.
file(GLOB_RECURSE emr_data_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
set(emr_data_outputs)
foreach(file ${emr_data_files})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${file})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/bin/${rel}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${CMAKE_BINARY_DIR}/bin/${rel}
    DEPENDS ${file} VERBATIM)
  list(APPEND emr_data_outputs ${CMAKE_BINARY_DIR}/bin/${rel})
endforeach()
add_custom_target(emr_data ALL DEPENDS ${emr_data_outputs})

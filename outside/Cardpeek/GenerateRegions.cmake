# Turns the GB/T 2260 region list of python3-stdnum (stdnum/cn/loc.dat: a six-digit code
# and the county, prefecture and province names a line) into a C++ table.
#   cmake -DIN=loc.dat -DOUT=CardpeekRegions.inc -P GenerateRegions.cmake
file(STRINGS "${IN}" lines ENCODING UTF-8)
set(body "// Generated from ${IN}; do not edit.\n")
set(n 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([0-9][0-9][0-9][0-9][0-9][0-9]) county=\"([^\"]*)\" prefecture=\"([^\"]*)\" province=\"([^\"]*)\"$")
    string(APPEND body "{${CMAKE_MATCH_1}, \"${CMAKE_MATCH_4}\", \"${CMAKE_MATCH_3}\", \"${CMAKE_MATCH_2}\"},\n")
    math(EXPR n "${n} + 1")
  endif()
endforeach()
if(n LESS 1000)
  message(FATAL_ERROR "${IN}: only ${n} regions read")
endif()
file(WRITE "${OUT}" "${body}")

# Copies one outline icon, changing its stroke to the kit's 1.75 px.
# Usage: cmake -DIN=<source.svg> -DOUT=<target.svg> -P restroke_icon.cmake
file(READ "${IN}" svg)
string(REGEX REPLACE "stroke-width=\"[0-9.]+\"" "stroke-width=\"1.75\"" svg "${svg}")
if(NOT svg MATCHES "stroke-width=\"1.75\"")
  message(FATAL_ERROR "${IN}: no stroke-width attribute to adjust")
endif()
file(WRITE "${OUT}" "${svg}")

# Writes the system options file an installation ships, unless one is there:
#   cmake -DOUT=<file> -DPLUGINS=<module>,<module>... -P ShippedOptions.cmake
# It lists the refactoring plug-ins in section "Refactorings" (a count and
# the numbered names) and sets nothing else.
if(EXISTS "${OUT}")
  return()
endif()
string(REPLACE "," ";" _plugins "${PLUGINS}")
list(LENGTH _plugins _count)
set(_text "[Refactorings]\r\nCount=${_count}\r\n")
set(_index 0)
foreach(_plugin IN LISTS _plugins)
  string(APPEND _text "${_index}=${_plugin}\r\n")
  math(EXPR _index "${_index} + 1")
endforeach()
file(WRITE "${OUT}" "${_text}")

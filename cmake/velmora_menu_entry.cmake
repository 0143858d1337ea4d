# Writes the program folder's menu entry at install time (run by `cmake --install`, with
# VELMORA_APP_ID set before it). The paths are written as the entry's rules want them: Exec's
# program in double quotes with ", `, $ and \ escaped, then, as for every string value, each
# backslash doubled, and % doubled in Exec.
set(prefix "${CMAKE_INSTALL_PREFIX}")
if(NOT IS_ABSOLUTE "${prefix}")
  get_filename_component(prefix "${prefix}" ABSOLUTE)
endif()
set(entry "$ENV{DESTDIR}${prefix}/share/applications/${VELMORA_APP_ID}.desktop")

string(REPLACE "\\" "\\\\" exec "${prefix}/velmora-owner")
string(REPLACE "\"" "\\\"" exec "${exec}")
string(REPLACE "`" "\\`" exec "${exec}")
string(REPLACE "$" "\\$" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "\"${exec}\"")
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" icon "${prefix}/share/icons/hicolor/scalable/apps/${VELMORA_APP_ID}.svg")

message(STATUS "Installing: ${entry}")
file(WRITE "${entry}" "[Desktop Entry]
Type=Application
Version=1.4
Name=Velmora Owner
Comment=Orders, store and reports of a Velmora store
Exec=${exec}
Icon=${icon}
Terminal=false
Categories=Office;
StartupWMClass=velmora-owner
")

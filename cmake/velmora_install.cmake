# The program folder: `cmake --install build --prefix DIR` lays out in DIR exactly what a version
# folder of the in-place updater holds, and what the simulator publishes as an update:
#
#   velmora-owner  velmora-updater  owner-update.ini  modules/libvelmora-<name>.so
#   lib/           the project's own libraries, in a build that makes them shared (not in release)
#   share/applications/<id>.desktop  share/icons/hicolor/scalable/apps/<id>.svg
#
# where <id> is the desktop notifications' application id, so that a notification server finds
# the program's name and icon by the entry the notifications name. Everything the program needs
# is inside the folder: it runs from wherever the folder is put, and loads nothing from the
# machine it was built on.

install(TARGETS velmora-owner velmora-updater RUNTIME DESTINATION .)

get_target_property(velmora_app_type velmora_app TYPE)
if(velmora_app_type STREQUAL "SHARED_LIBRARY")
  set(velmora_folder_libraries velmora_app velmora_ui velmora_core)
  get_target_property(velmora_host_type velmora_host TYPE)
  if(velmora_host_type STREQUAL "SHARED_LIBRARY")
    list(APPEND velmora_folder_libraries velmora_host)
  endif()
  install(TARGETS ${velmora_folder_libraries} LIBRARY DESTINATION lib)
  # The program finds them in its own folder, and each of them finds the others beside itself.
  set_target_properties(velmora-owner PROPERTIES INSTALL_RPATH "$ORIGIN/lib")
  set_target_properties(${velmora_folder_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

# The runner reads the channel and the build of the version folder it belongs to from this file.
file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/install/owner-update.ini"
  CONTENT "[update]\nChannel=standard\nBuild=${VELMORA_BUILD_NUMBER}\n")
install(FILES "${CMAKE_BINARY_DIR}/install/owner-update.ini" DESTINATION .)

install(FILES "${PROJECT_SOURCE_DIR}/assets/icons/logo.svg"
  DESTINATION share/icons/hicolor/scalable/apps RENAME "${VELMORA_APP_ID}.svg")
# The entry names the program and its icon where the folder was installed (the prefix is known
# only then), so that a menu shows both wherever the folder stands, not only in the desktop's
# data folders.
install(CODE "set(VELMORA_APP_ID \"${VELMORA_APP_ID}\")" COMPONENT menu_entry)
install(SCRIPT "${CMAKE_CURRENT_LIST_DIR}/velmora_menu_entry.cmake" COMPONENT menu_entry)

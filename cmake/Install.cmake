# The installed program: bin/tarquil, its data in share/tarquil (the resource
# library and whichever data folders the build puts beside it), and the
# desktop's files from share/: the entry, the icons, the MIME type and the
# metadata. The build tree gets the same share/ tree, for XDG_DATA_DIRS.
install(TARGETS tarquil RUNTIME DESTINATION bin)
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/TarquilENG.rcc DESTINATION share/tarquil)
foreach(folder help include tasks values)
    install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder} DESTINATION share/tarquil
            OPTIONAL)
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/share/applications ${PROJECT_SOURCE_DIR}/share/icons
                  ${PROJECT_SOURCE_DIR}/share/metainfo ${PROJECT_SOURCE_DIR}/share/mime
        DESTINATION share)

add_custom_target(tarquil_share ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/share ${CMAKE_BINARY_DIR}/share
    COMMENT "Copying the desktop's files into the build tree"
    VERBATIM)

# The tool that draws the icons of share/icons. The pictures are kept in the
# sources; redraw them by hand after a change:
#   cmake --build build --target app_icons
add_executable(gen_app_icon ${PROJECT_SOURCE_DIR}/tools/gen_app_icon.cpp)
target_link_libraries(gen_app_icon PRIVATE Qt6::Gui)
set_target_properties(gen_app_icon PROPERTIES EXCLUDE_FROM_ALL ON)
add_custom_target(app_icons
    COMMAND gen_app_icon ${PROJECT_SOURCE_DIR}/share/icons/hicolor
    DEPENDS gen_app_icon
    COMMENT "Drawing the program's icons"
    VERBATIM)

# The user guide and its pictures (`make guide-pictures` takes them), which
# the help page links to.
install(FILES ${PROJECT_SOURCE_DIR}/docs/user-guide.md DESTINATION share/doc/tarquil)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/pictures DESTINATION share/doc/tarquil)

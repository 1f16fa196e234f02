# moc reads what a source includes only for the macros it defines, and follows every include it
# can find: told of Qt's and the system's include folders, it reads the whole of Qt's headers once
# for each target (1.5 s a target, with 85 targets). Our classes use none of those macros (the
# generated code is the same, but for an include moc adds for a Qt base class's own properties),
# so moc is told only of the project's own folders.
# A class whose moc needs a macro of Qt's headers (a QT_VERSION check around a slot, say) would
# lose what hangs on it: keep such conditions out of classes moc reads.
function(linkbar_moc_own_headers dir)
    if(NOT CMAKE_HOST_UNIX OR NOT TARGET Qt6::moc)
        return()
    endif()
    foreach(property IMPORTED_LOCATION IMPORTED_LOCATION_RELEASE IMPORTED_LOCATION_NONE
            IMPORTED_LOCATION_NOCONFIG)
        get_target_property(linkbar_moc Qt6::moc ${property})
        if(linkbar_moc)
            break()
        endif()
    endforeach()
    if(NOT linkbar_moc)
        return()
    endif()
    set(wrapper ${PROJECT_BINARY_DIR}/moc-own-headers.sh)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/moc-own-headers.sh.in ${wrapper} @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
        WORLD_EXECUTE)
    linkbar_targets_under(${dir} targets)
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
        endif()
    endforeach()
endfunction()

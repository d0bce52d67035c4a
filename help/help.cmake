# The help pages, copied into ${VW_BIN_DIR}/help beside the program, where
# VaultwiseApplication::openHelp finds them; the Japanese ones into help/ja.
# The pictures are the screenshots
# of docs/, shared with the README.
set(VW_HELP_PAGES
    help.css
    index.html
    edit.html
    tool.html
    templateeditor.html
    restore.html)
set(VW_HELP_PICTURES
    main-window.png
    context-menu.png
    backup-progress.png
    project-editor.png
    project-editor-archive.png
    history-window.png
    restore-window.png
    schedule-dialog.png
    project-editor-retention.png)

set(VW_HELP_DIR ${VW_BIN_DIR}/help)
set(VW_HELP_OUTPUTS)
function(vw_copy_help_file source target)
    add_custom_command(OUTPUT ${target}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${target}
        DEPENDS ${source}
        COMMENT "Copying help file ${target}"
        VERBATIM)
    set(VW_HELP_OUTPUTS ${VW_HELP_OUTPUTS} ${target} PARENT_SCOPE)
endfunction()
foreach(page IN LISTS VW_HELP_PAGES)
    vw_copy_help_file(${CMAKE_CURRENT_LIST_DIR}/${page} ${VW_HELP_DIR}/${page})
endforeach()
# The Japanese pages have the same names and sections; they share the style
# sheet and the pictures of the English pages one folder up.
foreach(page IN LISTS VW_HELP_PAGES)
    if(page MATCHES "\\.html$")
        vw_copy_help_file(${CMAKE_CURRENT_LIST_DIR}/ja/${page} ${VW_HELP_DIR}/ja/${page})
    endif()
endforeach()
foreach(picture IN LISTS VW_HELP_PICTURES)
    vw_copy_help_file(${CMAKE_SOURCE_DIR}/docs/${picture} ${VW_HELP_DIR}/images/${picture})
endforeach()
add_custom_target(help_pages ALL DEPENDS ${VW_HELP_OUTPUTS})

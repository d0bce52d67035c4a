# Japanese texts beside the program, loaded when the language setting is 0:
#   vaultwise_ja.pm  the program's own texts, compiled by lrelease from
#                    translations/vaultwise_ja.ts;
#   qt_ja.pm         Qt's own texts (buttons of message boxes, file dialogs,
#                    the file view's header): the system's Qt base translation,
#                    with the few texts it lacks added from qt_extra_ja.ts.
# The target update_translations brings the .ts file up to date with the
# sources (lupdate); the translation test runs the same command on a copy.
set(VW_QT_BIN_DIR ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})
find_program(VW_LUPDATE NAMES lupdate HINTS ${VW_QT_BIN_DIR} REQUIRED)
find_program(VW_LRELEASE NAMES lrelease HINTS ${VW_QT_BIN_DIR} REQUIRED)
find_program(VW_LCONVERT NAMES lconvert HINTS ${VW_QT_BIN_DIR} REQUIRED)
find_file(VW_QT_JA_QM NAMES qtbase_ja.qm
    HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}
    NO_DEFAULT_PATH REQUIRED)

set(VW_TS_FILE ${CMAKE_CURRENT_LIST_DIR}/vaultwise_ja.ts)
set(VW_QT_EXTRA_TS_FILE ${CMAKE_CURRENT_LIST_DIR}/qt_extra_ja.ts)
# Source folders whose texts are translated, relative to the source root.
set(VW_TRANSLATED_FOLDERS app archiver engine history platform project restore settings ui)
set(VW_LUPDATE_OPTIONS
    -silent -I ${CMAKE_SOURCE_DIR} -locations none -no-obsolete -source-language en -target-language ja_JP)

add_custom_command(OUTPUT ${VW_BIN_DIR}/vaultwise_ja.pm
    COMMAND ${VW_LRELEASE} -silent ${VW_TS_FILE} -qm ${VW_BIN_DIR}/vaultwise_ja.pm
    DEPENDS ${VW_TS_FILE}
    COMMENT "Compiling the Japanese translation"
    VERBATIM)
add_custom_command(OUTPUT ${VW_BIN_DIR}/qt_ja.pm
    COMMAND ${VW_LCONVERT} -i ${VW_QT_JA_QM} -i ${VW_QT_EXTRA_TS_FILE}
            -of qm -o ${VW_BIN_DIR}/qt_ja.pm
    DEPENDS ${VW_QT_JA_QM} ${VW_QT_EXTRA_TS_FILE}
    COMMENT "Making qt_ja.pm from Qt's Japanese translation"
    VERBATIM)
add_custom_target(translations ALL
    DEPENDS ${VW_BIN_DIR}/vaultwise_ja.pm ${VW_BIN_DIR}/qt_ja.pm)

add_custom_target(update_translations
    COMMAND ${VW_LUPDATE} ${VW_LUPDATE_OPTIONS} ${VW_TRANSLATED_FOLDERS} -ts ${VW_TS_FILE}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Updating translations/vaultwise_ja.ts from the sources"
    VERBATIM)

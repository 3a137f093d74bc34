# The window's translations: translations/ordivane_<language>.ts (Qt Linguist sources, English
# source texts) compiled into <build>/translations/ordivane_<language>.qm with every build and
# installed to share/ordivane/translations. The program looks for them in both places.
#
# cmake --build --preset dev --target update_translations brings the .ts files up to date with
# the window's sources (new texts come in unfinished, texts no longer used are dropped); the
# translations test fails while any text is unfinished or a .ts file is out of date.

set(ORDIVANE_TS_FILES ${CMAKE_SOURCE_DIR}/translations/ordivane_de.ts ${CMAKE_SOURCE_DIR}/translations/ordivane_fr.ts)
set(ORDIVANE_QM_DIR ${CMAKE_BINARY_DIR}/translations)
# No line numbers in the .ts files: a change elsewhere in a source then leaves them as they are.
set(ORDIVANE_LUPDATE_OPTIONS -locations none -no-obsolete)

file(GLOB_RECURSE ORDIVANE_TRANSLATED_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/ui/*.cpp
     ${CMAKE_SOURCE_DIR}/app/ui/*.h)
set_source_files_properties(${ORDIVANE_TS_FILES} PROPERTIES OUTPUT_LOCATION ${ORDIVANE_QM_DIR})
qt_add_translations(ordivane
  TS_FILES ${ORDIVANE_TS_FILES}
  SOURCES ${ORDIVANE_TRANSLATED_SOURCES}
  INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}
  LUPDATE_OPTIONS ${ORDIVANE_LUPDATE_OPTIONS}
  QM_FILES_OUTPUT_VARIABLE ORDIVANE_QM_FILES)

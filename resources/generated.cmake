# Build rules for the resources that are generated rather than kept in the tree: the six lettered
# picture screens, the cursor and selection-face images and the three sounds, each written by a
# generator in tools/ from the readable description of the same name beside this file.
#
# Included from resources/CMakeLists.txt. Defines:
#   TROV_GENERATED_FILES       full paths of the generated files (in this directory's build folder)
#   trov_generated_resources   a target that brings them all up to date (part of "all")

set(TROV_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH
    "Folder holding DejaVuSans.ttf and DejaVuSans-Bold.ttf (Debian package fonts-dejavu-core)")
set(_trov_picture_fonts ${TROV_FONT_DIR}/DejaVuSans.ttf ${TROV_FONT_DIR}/DejaVuSans-Bold.ttf)
set(_trov_descriptions ${CMAKE_CURRENT_LIST_DIR})

set(TROV_GENERATED_FILES "")

foreach(_name title rules ready winner loser credits)
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${_name}.png)
  add_custom_command(OUTPUT ${_out}
    COMMAND picgen --fonts ${TROV_FONT_DIR} ${_trov_descriptions}/${_name}.txt ${_out}
    DEPENDS picgen ${_trov_descriptions}/${_name}.txt ${_trov_picture_fonts}
    COMMENT "Lettering ${_name}.png"
    VERBATIM)
  list(APPEND TROV_GENERATED_FILES ${_out})
endforeach()

foreach(_name select_face cursor_p1 cursor_p2)
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${_name}.png)
  add_custom_command(OUTPUT ${_out}
    COMMAND pixgen ${_trov_descriptions}/${_name}.txt ${_out}
    DEPENDS pixgen ${_trov_descriptions}/${_name}.txt
    COMMENT "Drawing ${_name}.png"
    VERBATIM)
  list(APPEND TROV_GENERATED_FILES ${_out})
endforeach()

foreach(_name sfx1 sfx2 sfx3)
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${_name}.wav)
  add_custom_command(OUTPUT ${_out}
    COMMAND sfxgen ${_trov_descriptions}/${_name}.txt ${_out}
    DEPENDS sfxgen ${_trov_descriptions}/${_name}.txt
    COMMENT "Synthesising ${_name}.wav"
    VERBATIM)
  list(APPEND TROV_GENERATED_FILES ${_out})
endforeach()

# A target of their own, so that anything elsewhere in the tree (the embedding, the tests) can
# depend on the files being made once; with Makefiles, a target in this folder that also lists
# the files should depend on it too, so that two targets never run the same rule at once.
add_custom_target(trov_generated_resources ALL DEPENDS ${TROV_GENERATED_FILES})
set_property(GLOBAL PROPERTY TROV_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR})

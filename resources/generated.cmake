# Build rules for the resources that are generated rather than kept in the tree: the six lettered
# picture screens, the cursor and selection-face images and the three sounds, each written by a
# generator in tools/ from the readable description of the same name beside this file.
#
# Included from resources/CMakeLists.txt. Defines:
#   TROV_GENERATED_FILES       full paths of the generated files (in this directory's build folder)
#   trov_generated_resources   a target that brings them all up to date (part of "all")
#   TROV_GENERATED_DIR         a global property: that build folder, for the tests to find the files

set(TROV_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH
    "Folder holding DejaVuSans.ttf and DejaVuSans-Bold.ttf (Debian package fonts-dejavu-core)")
set(_trov_picture_fonts ${TROV_FONT_DIR}/DejaVuSans.ttf ${TROV_FONT_DIR}/DejaVuSans-Bold.ttf)
set(_trov_descriptions ${CMAKE_CURRENT_LIST_DIR})

set(TROV_GENERATED_FILES "")

# One generated file: <stem>.<suffix> in the build folder, written by `tool` from <stem>.txt, with
# the tool's EXTRA_ARGS before it and EXTRA_DEPENDS besides the tool and the description; `verb`
# heads the build's message.
function(trov_generate tool stem suffix verb)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "" "EXTRA_ARGS;EXTRA_DEPENDS")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${stem}.${suffix})
  add_custom_command(OUTPUT ${out}
    COMMAND ${tool} ${arg_EXTRA_ARGS} ${_trov_descriptions}/${stem}.txt ${out}
    DEPENDS ${tool} ${_trov_descriptions}/${stem}.txt ${arg_EXTRA_DEPENDS}
    COMMENT "${verb} ${stem}.${suffix}"
    VERBATIM)
  set(TROV_GENERATED_FILES ${TROV_GENERATED_FILES} ${out} PARENT_SCOPE)
endfunction()

foreach(_name title rules ready winner loser credits)
  trov_generate(picgen ${_name} png "Lettering"
    EXTRA_ARGS --fonts ${TROV_FONT_DIR} EXTRA_DEPENDS ${_trov_picture_fonts})
endforeach()
foreach(_name select_face cursor_p1 cursor_p2)
  trov_generate(pixgen ${_name} png "Drawing")
endforeach()
foreach(_name sfx1 sfx2 sfx3)
  trov_generate(sfxgen ${_name} wav "Synthesising")
endforeach()

# A target of their own, so that anything elsewhere in the tree (the embedding, the tests) can
# depend on the files being made once; with Makefiles, a target in this folder that also lists
# the files should depend on it too, so that two targets never run the same rule at once.
add_custom_target(trov_generated_resources ALL DEPENDS ${TROV_GENERATED_FILES})
set_property(GLOBAL PROPERTY TROV_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR})

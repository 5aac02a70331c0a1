# Tests of this area are registered here with orvanta_test().
orvanta_test(platform_tests SOURCES PlatformTests.cpp FoldersTests.cpp LIBS orvanta_platform orvanta_rules LABELS view)
orvanta_test(view_tests SOURCES ViewTests.cpp ViewMoveTests.cpp ViewCursorTests.cpp ViewTestSupport.h
             LIBS orvanta_view
             LABELS view threads)
set_tests_properties(platform_tests view_tests PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
orvanta_test(view_artwork_tests SOURCES ViewArtworkTests.cpp LIBS orvanta_platform orvanta_rules LABELS view)
target_compile_definitions(view_artwork_tests PRIVATE ORVANTA_GRAPHICS_DIR="${ORVANTA_BIN_DIR}/graphics/")
add_dependencies(view_artwork_tests orvanta_graphics)
set_tests_properties(view_artwork_tests PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)

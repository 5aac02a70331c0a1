# Tests of this area are registered here with orvanta_test().
# The window tests: GoogleTest in one QApplication on the offscreen platform, with scripted
# dialogs (UiFixture.h). They use the pictures and the help file that the build lays out.
find_package(Qt6 REQUIRED COMPONENTS Test)
foreach(t main_form replay)
    set(target ui_${t}_tests)
    if(t STREQUAL main_form)
        set(source UiMainFormTests.cpp UiMoveDisplayTests.cpp)
    else()
        set(source UiReplayTests.cpp)
    endif()
    orvanta_test(${target} SOURCES UiMain.cpp ${source} UiFixture.h
                 LIBS orvanta_ui Qt6::Test LABELS ui)
    target_compile_definitions(${target} PRIVATE
        ORVANTA_TEST_BIN_DIR="${ORVANTA_BIN_DIR}" ORVANTA_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    add_dependencies(${target} orvanta_graphics orvanta_layout)
    set_tests_properties(${target} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endforeach()

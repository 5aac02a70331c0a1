# Tests of this area are registered here with orvanta_test().
# The window tests: GoogleTest in one QApplication on the offscreen platform, with scripted
# dialogs (UiFixture.h). They use the pictures and the help file that the build lays out.
find_package(Qt6 REQUIRED COMPONENTS Test)
foreach(t main_form replay)
    set(target ui_${t}_tests)
    if(t STREQUAL main_form)
        set(source UiMainFormTests.cpp UiMoveDisplayTests.cpp UiFilesTests.cpp FifoGuard.h
                   UiSavedGameFoldersTests.cpp UiRecoveryTests.cpp)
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
# The game as a child process that the recovery tests end by a signal, a kill or a crash.
add_executable(recovery_child RecoveryChild.cpp)
target_link_libraries(recovery_child PRIVATE orvanta_ui)
set_target_properties(recovery_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_compile_definitions(ui_main_form_tests PRIVATE
    ORVANTA_RECOVERY_CHILD="$<TARGET_FILE:recovery_child>")
add_dependencies(ui_main_form_tests recovery_child)

# The windows under a real window manager: a private Xvfb with openbox (label wm, so that
# `ctest -L wm` runs it alone). The script picks its own display and sets the platform.
add_executable(ui_wm_tests UiMain.cpp UiWmTests.cpp UiFixture.h)
target_link_libraries(ui_wm_tests PRIVATE orvanta_ui Qt6::Test GTest::gtest Threads::Threads)
set_target_properties(ui_wm_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_compile_definitions(ui_wm_tests PRIVATE
    ORVANTA_TEST_BIN_DIR="${ORVANTA_BIN_DIR}" ORVANTA_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(ui_wm_tests orvanta_graphics orvanta_layout)
add_test(NAME ui_wm_tests
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wm/run-under-openbox.sh $<TARGET_FILE:ui_wm_tests>)
set_tests_properties(ui_wm_tests PROPERTIES LABELS "ui;wm" TIMEOUT 600)
# The main window at twice the size, larger than the 1280 x 1024 screen: at its top-left.
add_test(NAME ui_wm_scaled_tests
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wm/run-under-openbox.sh $<TARGET_FILE:ui_wm_tests>
                 --gtest_filter=TWmTest.TheMainWindow*)
set_tests_properties(ui_wm_scaled_tests PROPERTIES LABELS "ui;wm" TIMEOUT 600
    ENVIRONMENT QT_SCALE_FACTOR=2)
# The keyboard again, with an openbox that gives new windows no focus by itself.
add_test(NAME ui_wm_keyboard_tests
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wm/run-under-openbox.sh $<TARGET_FILE:ui_wm_tests>
                 --gtest_filter=TWmKeyboardTest.*)
set_tests_properties(ui_wm_keyboard_tests PROPERTIES LABELS "ui;wm" TIMEOUT 600
    ENVIRONMENT OPENBOX_CONFIG=${CMAKE_CURRENT_SOURCE_DIR}/wm/openbox-focus-new-off.xml)

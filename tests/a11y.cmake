# The board with the real clients of accessibility (label a11y): each test runs the game in a
# D-Bus session of its own with the AT-SPI bus, on a private Xvfb with openbox
# (a11y/run-a11y-session.sh), and drives it with xdotool keys alone.
set(A11Y_SESSION ${CMAKE_CURRENT_SOURCE_DIR}/a11y/run-a11y-session.sh)
set(A11Y_DIR ${CMAKE_CURRENT_SOURCE_DIR}/a11y)
# An AT-SPI client (python3-pyatspi) reads the 121 holes after a few moves and follows the
# focus and the announcements.
add_test(NAME a11y_atspi_board
         COMMAND ${A11Y_SESSION} /usr/bin/python3 ${A11Y_DIR}/atspi_board_test.py
                 $<TARGET_FILE:orvanta> board)
# A whole game against the computer, to its winner, by keys alone; a minute or so, so only in
# the plain build (the sanitized one runs the two above).
if(NOT ORVANTA_SANITIZE)
    add_test(NAME a11y_keys_whole_game
             COMMAND ${A11Y_SESSION} /usr/bin/python3 ${A11Y_DIR}/atspi_board_test.py
                     $<TARGET_FILE:orvanta> game)
    set_tests_properties(a11y_keys_whole_game PROPERTIES LABELS "a11y" TIMEOUT 1200
                         ENVIRONMENT A11Y_TEST_TIMEOUT=1100)
endif()
# Orca itself plays a short game against the computer; its log shows what it said.
add_test(NAME a11y_orca_game
         COMMAND ${A11Y_SESSION} /usr/bin/python3 ${A11Y_DIR}/orca_game_test.py
                 $<TARGET_FILE:orvanta>)
set_tests_properties(a11y_atspi_board PROPERTIES LABELS "a11y" TIMEOUT 600)
set_tests_properties(a11y_orca_game PROPERTIES LABELS "a11y" TIMEOUT 600 ENVIRONMENT ORCA=1)

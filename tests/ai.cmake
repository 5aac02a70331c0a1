# Tests of this area are registered here with orvanta_test().

# The plain reference implementation, for the differential tests and the benchmarks.
add_library(orvanta_literal_ai STATIC LiteralAI.cpp LiteralAI.h AiFixture.h AiDifferential.h)
target_link_libraries(orvanta_literal_ai PUBLIC orvanta_ai)

# The fixed game and position set of the benchmark signature, for the benchmark and its test.
add_library(orvanta_ai_signature STATIC AiSignature.cpp AiSignature.h)
target_link_libraries(orvanta_ai_signature PUBLIC orvanta_ai)

orvanta_test(ai_perft_tests SOURCES AiPerftTests.cpp LIBS orvanta_ai)
orvanta_test(ai_evaluation_tests SOURCES AiEvaluationTests.cpp LIBS orvanta_ai)
orvanta_test(ai_differential_tests SOURCES AiDifferentialTests.cpp LIBS orvanta_literal_ai)
orvanta_test(ai_differential_deep_tests SOURCES AiDifferentialDeepTests.cpp LIBS orvanta_literal_ai
             LABELS slow)
orvanta_test(ai_position_tests SOURCES AiPositionTests.cpp LIBS orvanta_ai)
orvanta_test(ai_choice_tests SOURCES AiChoiceTests.cpp LIBS orvanta_ai)
orvanta_test(ai_stop_tests SOURCES AiStopTests.cpp LIBS orvanta_ai LABELS threads)
orvanta_test(ai_signature_tests SOURCES AiSignatureTests.cpp LIBS orvanta_ai_signature)
orvanta_test(ai_search_effort_tests SOURCES AiSearchEffortTests.cpp
             LIBS orvanta_literal_ai orvanta_ai_signature LABELS slow threads)

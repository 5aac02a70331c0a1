# Benchmarks of this area are registered here with orvanta_bench().
orvanta_bench(ai_bench SOURCES AiBench.cpp LIBS orvanta_literal_ai orvanta_ai_signature)

# Benchmarks of this area are registered here with orvanta_bench().
orvanta_bench(a11y_bench SOURCES A11yBench.cpp LIBS orvanta_ui)
target_compile_definitions(a11y_bench PRIVATE ORVANTA_BIN_DIR="${ORVANTA_BIN_DIR}")
add_dependencies(a11y_bench orvanta_graphics orvanta_layout)

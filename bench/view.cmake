# Benchmarks of this area are registered here with orvanta_bench().
orvanta_bench(view_bench SOURCES ViewBench.cpp LIBS orvanta_view)
target_compile_definitions(view_bench PRIVATE ORVANTA_GRAPHICS_DIR="${ORVANTA_BIN_DIR}/graphics/")
add_dependencies(view_bench orvanta_graphics)

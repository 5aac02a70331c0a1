# orvanta-cli as a user runs it.
orvanta_bench(cli_bench SOURCES CliBench.cpp LIBS orvanta_cli)
target_compile_definitions(cli_bench PRIVATE ORVANTA_CLI="$<TARGET_FILE:orvanta-cli>")
add_dependencies(cli_bench orvanta-cli)

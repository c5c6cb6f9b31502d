zetra_add_bench(bench_gauge SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_gauge.cpp LIBS zetra_gauge)

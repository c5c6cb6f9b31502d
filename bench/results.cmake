zetra_add_bench(bench_results SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_results.cpp LIBS zetra_results zetra_link_sim)

zetra_add_bench(bench_analysis SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_analysis.cpp LIBS zetra_analysis zetra_analysis_view)
target_include_directories(bench_analysis PRIVATE ${PROJECT_SOURCE_DIR})

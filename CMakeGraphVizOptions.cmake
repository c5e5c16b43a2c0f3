# What scripts/library-graph.sh asks of `cmake --graphviz`: Glimra's own libraries and programs
# and the links between them, without the tests, benchmarks, fuzz targets and outside libraries.
set(GRAPHVIZ_GRAPH_NAME "Glimra")
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_CUSTOM_TARGETS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "_tests$" "^glimra_bench" "^fuzz_" "^GTest::" "^glimra_keep_audio_plugins$")

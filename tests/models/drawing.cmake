# Drawing on a real device under the test display.
zephra_test(render_test SOURCES render_test.cpp LIBS zephra_models)
set_tests_properties(render_test PROPERTIES LABELS display)
zephra_benchmark(drawing_benchmark SOURCES drawing_benchmark.cpp LIBS zephra_models GTest::gtest)

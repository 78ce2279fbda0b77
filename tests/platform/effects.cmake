# Effects and their GL runtime, on a device under the test display.
zephra_test(effect_test SOURCES effect_test.cpp LIBS zephra_platform)
set_tests_properties(effect_test PROPERTIES LABELS display)

# The flight controller steers with the real cursor of the test display, which the idle
# car's tests move too: they must not run at the same time.
zephra_test(flight_controller_test SOURCES flight_controller_test.cpp
            ${PROJECT_SOURCE_DIR}/tests/sound/sound_capture.cpp LIBS zephra_flight zephra_animation)
target_include_directories(flight_controller_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/sound)
set_tests_properties(flight_controller_test PROPERTIES LABELS display RESOURCE_LOCK cursor)
set_tests_properties(idle_car_test PROPERTIES RESOURCE_LOCK cursor)
zephra_benchmark(flight_frame_benchmark SOURCES flight_frame_benchmark.cpp LIBS zephra_flight zephra_animation)

# The product's committed models: the car's named-frame numbers, its moving parts,
# its size, and that the generator's output is what is committed.
zephra_test(car_asset_test SOURCES car_asset_test.cpp LIBS zephra_models make_models_lib)
target_compile_definitions(car_asset_test PRIVATE MAKE_MODELS_PROGRAM="$<TARGET_FILE:make_models>")
add_dependencies(car_asset_test make_models)

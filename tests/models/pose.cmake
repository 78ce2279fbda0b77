# Posing and picking on the committed car and on generated files.
zephra_test(pose_test SOURCES pose_test.cpp LIBS zephra_models)

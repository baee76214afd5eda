// Compiles the tests' precompiled header (tests/support/CMakeLists.txt); holds no code.

# A stand-in for the NDK's toolchain file: no NDK exists here, so this says
# only what the game's CMake reads of it (ANDROID, a cross build) and lets the
# machine's own compiler and libraries answer the configure.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ANDROID TRUE)

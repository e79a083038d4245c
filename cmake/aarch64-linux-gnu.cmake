# Cross build for 64-bit ARM with Debian's cross compiler (g++-aarch64-linux-gnu); the
# programs run under user-mode emulation (qemu-user) on the machine that builds them.
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DVELLORO_DSP_ONLY=ON
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Tests and their discovery run through the emulator, with the cross compiler's C and C++
# libraries. The loader is told where they are: the build machine's library cache also
# lists the arm64 C library of Debian's multiarch packages (it comes with the target's
# zlib), a build of its own that this loader cannot work with.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu
  -E LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib)

# The framework comes as source: its CMake package is the build machine's, found where
# Debian puts it for that machine's architecture.
if(NOT JUCE_DIR)
  file(GLOB VELLORO_HOST_JUCE_DIRS /usr/lib/*/cmake/JUCE-*)
  list(FILTER VELLORO_HOST_JUCE_DIRS EXCLUDE REGEX "aarch64")
  if(VELLORO_HOST_JUCE_DIRS)
    list(GET VELLORO_HOST_JUCE_DIRS 0 JUCE_DIR)
    set(JUCE_DIR ${JUCE_DIR} CACHE PATH "The framework's CMake package")
  endif()
endif()

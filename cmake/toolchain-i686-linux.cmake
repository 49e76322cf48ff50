# The native32 preset: the host's g++ building 32-bit x86 code for a plain
# i686 (no SSE2 assumed), like the shipped 32-bit Windows build. Tests run the
# programs directly where the kernel runs 32-bit code, else through qemu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32 -march=i686")
set(CMAKE_CXX_FLAGS_INIT "-m32 -march=i686")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")

# GoogleTest is built from Debian's sources: the packaged libraries are 64-bit.
set(NORIX_GTEST_FROM_SOURCE ON CACHE BOOL "")

if(NOT DEFINED NORIX_I686_NEEDS_EMULATOR)
  set(probe_dir ${CMAKE_BINARY_DIR}/i686-probe)
  file(MAKE_DIRECTORY ${probe_dir})
  file(WRITE ${probe_dir}/hello.c "int main(void) { return 0; }\n")
  execute_process(COMMAND gcc -m32 -march=i686 ${probe_dir}/hello.c -o ${probe_dir}/hello
                  RESULT_VARIABLE built OUTPUT_QUIET ERROR_QUIET)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "gcc -m32 cannot build a program; install g++-multilib (scripts/bootstrap)")
  endif()
  execute_process(COMMAND ${probe_dir}/hello RESULT_VARIABLE ran OUTPUT_QUIET ERROR_QUIET)
  if(ran EQUAL 0)
    set(NORIX_I686_NEEDS_EMULATOR OFF CACHE BOOL "The kernel runs no 32-bit x86 programs")
  else()
    set(NORIX_I686_NEEDS_EMULATOR ON CACHE BOOL "The kernel runs no 32-bit x86 programs")
  endif()
endif()
if(NORIX_I686_NEEDS_EMULATOR)
  find_program(NORIX_QEMU_I386 qemu-i386-static REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${NORIX_QEMU_I386})
endif()

# Installs the build into a fresh prefix and uses it the way a user would: runs a program from
# prefix/bin, compiles every installed header on its own and builds a find_package consumer.
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -DGENERATOR=... -DMAKE_PROGRAM=...
#       -DBINDIR=... -DLIBDIR=... -DINCLUDEDIR=... -P install_test.cmake
cmake_minimum_required(VERSION 3.16)

foreach(var BUILD_DIR SOURCE_DIR WORK_DIR CXX GENERATOR BINDIR LIBDIR INCLUDEDIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "install test: -D${var}= not given")
  endif()
endforeach()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run_checked what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                  WORKING_DIRECTORY ${WORK_DIR})
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
endfunction()

# The names in dir, sorted, with the listing relative to dir.
function(list_dir out dir)
  file(GLOB names RELATIVE ${dir} ${dir}/*)
  list(SORT names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

function(expect_equal what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}: got '${actual}', expected '${expected}'")
  endif()
endfunction()

run_checked("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# bin holds the programs (one per main_<name>.cpp) and nothing else: no bench tools, no tests.
file(GLOB mains RELATIVE ${SOURCE_DIR}/src/programs ${SOURCE_DIR}/src/programs/main_*.cpp)
string(REGEX REPLACE "main_([^;]*)\\.cpp" "\\1" programs "${mains}")
list(SORT programs)
list_dir(installed_bin ${prefix}/${BINDIR})
expect_equal("programs in ${BINDIR}" "${installed_bin}" "${programs}")

list_dir(installed_lib ${prefix}/${LIBDIR})
expect_equal("contents of ${LIBDIR}" "${installed_lib}" "cmake;libcvutil.a;libfileio.a")

# The three public headers are there; none of the structure library's private ones is.
set(include_dir ${prefix}/${INCLUDEDIR})
foreach(header fileio.h util/cvutil.h util/fatal.h)
  if(NOT EXISTS ${include_dir}/${header})
    message(FATAL_ERROR "public header ${header} not installed in ${include_dir}")
  endif()
endforeach()
file(GLOB_RECURSE private_headers RELATIVE ${SOURCE_DIR}/src/structure
     ${SOURCE_DIR}/src/structure/*.h)
list(REMOVE_ITEM private_headers fileio.h)
foreach(header ${private_headers})
  get_filename_component(name ${header} NAME)
  if(EXISTS ${include_dir}/${name})
    message(FATAL_ERROR "private header ${header} installed as ${include_dir}/${name}")
  endif()
endforeach()

# Each installed header compiles with nothing but the prefix on the include path; the compilers
# of one execute_process run side by side.
file(GLOB_RECURSE installed_headers RELATIVE ${include_dir} ${include_dir}/*.h)
set(compiles)
set(all_zero)
foreach(header ${installed_headers})
  list(APPEND compiles COMMAND ${CXX} -std=c++17 -fsyntax-only -Werror -Wall -Wextra
       -I${include_dir} -x c++ ${include_dir}/${header})
  list(APPEND all_zero 0)
endforeach()
execute_process(${compiles} RESULTS_VARIABLE statuses ERROR_VARIABLE err)
expect_equal("compiler statuses of ${installed_headers}\n${err}\n" "${statuses}" "${all_zero}")

# An installed program converts the urea example.
set(run_dir ${WORK_DIR}/run)
file(MAKE_DIRECTORY ${run_dir})
execute_process(COMMAND ${prefix}/${BINDIR}/symexpand ${SOURCE_DIR}/examples/urea.cif urea_P1.cif
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                WORKING_DIRECTORY ${run_dir})
expect_equal("symexpand status (${out}${err})" "${status}" "0")
if(NOT EXISTS ${run_dir}/urea_P1.cif)
  message(FATAL_ERROR "symexpand wrote no urea_P1.cif:\n${out}${err}")
endif()
file(STRINGS ${run_dir}/urea_P1.cif group REGEX "^_symmetry_space_group_name_H-M")
expect_equal("space group line" "${group}" "_symmetry_space_group_name_H-M    'P1'")

# A consumer project finds the package by the prefix alone and links both libraries.
set(consumer ${WORK_DIR}/consumer)
file(WRITE ${consumer}/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.16)
project(durezuzir_consumer CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(durezuzir REQUIRED CONFIG)
add_executable(consumer main.cpp)
target_link_libraries(consumer PRIVATE durezuzir::fileio)
]=])
file(WRITE ${consumer}/main.cpp [=[
#include <string>

#include "util/cvutil.h"
#include "fileio.h"

int main() {
  FileIO fio;
  std::string word = "  Cl \t";
  return (fio.find_element_index_from_name(trim(word).c_str()) == 17 && word == "Cl") ? 0 : 3;
}
]=])
set(generator_args -G ${GENERATOR})
if(MAKE_PROGRAM)
  list(APPEND generator_args -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()
run_checked("consumer configure" ${CMAKE_COMMAND} -S ${consumer} -B ${consumer}/build
            ${generator_args} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix})
file(STRINGS ${consumer}/build/CMakeCache.txt found REGEX "^durezuzir_DIR:")
expect_equal("package found at" "${found}"
             "durezuzir_DIR:PATH=${prefix}/${LIBDIR}/cmake/durezuzir")
run_checked("consumer build" ${CMAKE_COMMAND} --build ${consumer}/build)
run_checked("consumer run" ${consumer}/build/consumer)

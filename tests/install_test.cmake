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

# include holds the one folder durezuzir, and it holds the public headers at the paths the sources
# name them by: the two maps (fileio.h, util/cvutil.h) and every header they include, followed
# from file to file. No other header of the structure library (its stages' private ones) is there.
list_dir(installed_include ${prefix}/${INCLUDEDIR})
expect_equal("contents of ${INCLUDEDIR}" "${installed_include}" "durezuzir")
set(include_dir ${prefix}/${INCLUDEDIR}/durezuzir)

# The source path of an include name: the structure library's root first, then src/.
function(source_of out name)
  foreach(root ${SOURCE_DIR}/src/structure ${SOURCE_DIR}/src)
    if(EXISTS ${root}/${name})
      set(${out} ${root}/${name} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "install test: no source for \"${name}\"")
endfunction()

set(public_headers)
set(pending fileio.h util/cvutil.h)
while(pending)
  list(POP_FRONT pending name)
  if(name IN_LIST public_headers)
    continue()
  endif()
  list(APPEND public_headers ${name})
  source_of(path ${name})
  file(STRINGS ${path} includes REGEX "^#include \"")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    list(APPEND pending ${included})
  endforeach()
endwhile()
list(SORT public_headers)
file(GLOB_RECURSE installed_headers RELATIVE ${include_dir} ${include_dir}/*)
list(SORT installed_headers)
file(GLOB_RECURSE structure_headers RELATIVE ${SOURCE_DIR}/src/structure
     ${SOURCE_DIR}/src/structure/*.h)
foreach(header ${structure_headers})
  if(header IN_LIST installed_headers AND NOT header IN_LIST public_headers)
    message(FATAL_ERROR "private header ${header} installed in ${include_dir}")
  endif()
endforeach()
expect_equal("headers in ${include_dir}" "${installed_headers}" "${public_headers}")
foreach(header fileio.h util/cvutil.h util/fatal.h crystal/sym_op.h read/text_column.h)
  if(NOT header IN_LIST installed_headers)
    message(FATAL_ERROR "public header ${header} not installed in ${include_dir}")
  endif()
endforeach()

# Each installed header compiles with nothing but the prefix on the include path; the compilers
# of one execute_process run side by side.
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

#include "fileio.h"
#include "util/cvutil.h"

int main() {
  FileIO fio;
  std::string word = "  Cl \t";
  // The interface's names are global; the library's own helpers are in namespace durezuzir.
  const durezuzir::Vec3 v{3.0, 4.0, 0.0};
  const bool helpers = durezuzir::magnitude(v) == 5.0 && durezuzir::strprintf("%d", 7) == "7";
  return (fio.find_element_index_from_name(trim(word).c_str()) == 17 && word == "Cl" && helpers)
             ? 0
             : 3;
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

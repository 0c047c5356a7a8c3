// How the four programs use the heap: settings made once, before the run allocates.
#ifndef PROGRAMS_PROGRAM_HEAP_H
#define PROGRAMS_PROGRAM_HEAP_H

namespace durezuzir {

// Keeps freed memory for the next step, shares one heap among the threads and lets the heap grow
// in large steps that take 2 MiB pages (see program_heap.cpp).
void set_up_program_heap();

// Whether this system has those settings (glibc's heap on Linux); elsewhere set_up_program_heap
// does nothing.
bool program_heap_tuned();

}  // namespace durezuzir

#endif

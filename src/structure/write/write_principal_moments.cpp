// Table of the principal moments of inertia and their axes.
#include <cstdio>

#include "fileio.h"
#include "write/open_output.h"

using namespace durezuzir;

void FileIO::output_prin_moment_inertia(const char* path, const double* eigval,
                                        const double* eigvec) {
  OutputFile out(kFileioOutputPlaces);
  if (!out.open(path)) return;  // a table that cannot be opened is skipped without a message
  FILE* fp = out.get();
  // Headings over the three eigenvalues and the three eigenvectors (98 characters with the end).
  std::fputs("#eigval[3]                    eigvec1[3]                   eigvec2[3]          "
             "        eigvec3[3]\n",
             fp);
  // Three eigenvalues, then three groups of three eigenvector values, two blanks before each.
  std::fprintf(fp, "%8.6f %8.6f %8.6f  %8.4f %8.4f %8.4f  %8.4f %8.4f %8.4f  %8.4f %8.4f %8.4f\n",
               eigval[0], eigval[1], eigval[2], eigvec[0], eigvec[1],
               eigvec[2], eigvec[3], eigvec[4], eigvec[5], eigvec[6], eigvec[7], eigvec[8]);
  out.commit();
}

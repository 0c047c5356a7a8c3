// Matrix and vector text dumps.
#ifndef CVUTIL_DUMPS_H
#define CVUTIL_DUMPS_H

#endif

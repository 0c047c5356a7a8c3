// Word splitting and numeric text.
#ifndef CVUTIL_WORDS_H
#define CVUTIL_WORDS_H

#endif

// Edits of names and paths.
#ifndef CVUTIL_NAME_EDITS_H
#define CVUTIL_NAME_EDITS_H

#endif

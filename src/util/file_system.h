// File-system and date helpers.
#ifndef CVUTIL_FILE_SYSTEM_H
#define CVUTIL_FILE_SYSTEM_H

#endif

// Product banner.
#ifndef CVUTIL_BANNER_H
#define CVUTIL_BANNER_H

#endif

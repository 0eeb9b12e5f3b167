#pragma once
// What reading one metafile may cost at most. A metafile is a program of drawing records that
// the readers play without a way to stop them: a file of a few kilobytes may ask for
// gigabytes or minutes. Beyond any of these it is refused as unreadable.

#include <QtGlobal>

namespace image {

struct MetafileLimits {
    int maxRecords = 100000;                     // drawing records of the file
    int maxNesting = 1000;                       // saved drawing states in one another
    qint64 maxPixels = 40000000;                 // of any bitmap inside, and of the picture
    int timeMs = 5000;                           // processor time of reading and drawing
    int waitMs = 15000;                          // waiting for that however busy the machine
    qint64 memoryBytes = qint64(512) << 20;      // what reading and drawing may take
    qint64 maxSvgBytes = qint64(32) << 20;       // the drawing it hands on (SVG or PNG)
};

}  // namespace image

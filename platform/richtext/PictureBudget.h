#pragma once
// What the pictures of one RTF read (a file opened, a paste) may cost together: one metafile
// may take seconds to draw, and a document may hold many. Each picture gets the time and
// memory that are left; past either total the pictures left are not read but shown as boxes
// of their size, and the read says how many.

#include "platform/image/MetafileLimits.h"

#include <QString>
#include <algorithm>
#include <QtGlobal>

namespace richtext {

class PictureBudget {
public:
    static constexpr int TotalMs = 15000;                    // waiting for pictures, in all
    static constexpr qint64 TotalBytes = qint64(256) << 20;  // their pixels, in all

    explicit PictureBudget(int totalMs = TotalMs, qint64 totalBytes = TotalBytes)
        : m_totalMs(totalMs), m_totalBytes(totalBytes) {}

    bool exhausted() const { return m_ms >= m_totalMs || m_bytes >= m_totalBytes; }
    // One metafile's limits, within what is left.
    image::MetafileLimits limits() const;
    void spend(qint64 ms, qint64 pixelBytes) {
        m_ms += ms;
        m_bytes += pixelBytes;
    }
    // Whether a picture's limits are less than one picture's own: a picture refused under
    // them is left out, not unreadable.
    bool cutsShort() const;
    qint64 bytesLeft() const { return std::max<qint64>(0, m_totalBytes - m_bytes); }
    void leaveOut() { ++m_leftOut; }
    // What the read tells the user when pictures were left out; empty when none was.
    QString notice() const;

private:
    int m_totalMs;
    qint64 m_totalBytes;
    qint64 m_ms = 0, m_bytes = 0;
    int m_leftOut = 0;
};

}  // namespace richtext

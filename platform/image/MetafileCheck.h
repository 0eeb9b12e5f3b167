#pragma once
// A metafile's structure looked at before a reader plays it: the header's sizes against the
// file (a WMF header may ask libwmf for gigabytes it then allocates), every record inside the
// file, the counts of records, saved states and bitmap pixels within their limits, and each
// bitmap's header whole against the bytes its record holds.

#include "platform/image/Metafile.h"
#include "platform/image/MetafileLimits.h"

#include <QByteArray>
#include <QString>

namespace image {

class MetafileCheck {
public:
    // True when the bytes may be handed to the reader; false with the reason (for the log).
    static bool acceptable(const QByteArray& bytes, Metafile::Kind kind, const MetafileLimits& limits, QString* why);

private:
    static bool wmf(const QByteArray& bytes, const MetafileLimits& limits, QString* why);
    static bool emf(const QByteArray& bytes, const MetafileLimits& limits, QString* why);
};

}  // namespace image

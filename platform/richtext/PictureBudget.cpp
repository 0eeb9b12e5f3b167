/*
 * Turns what is left of a document's picture time and memory into the limits of the next picture,
 * and words the notice about pictures left out.
 */
#include "platform/richtext/PictureBudget.h"

#include <algorithm>

namespace richtext {

image::MetafileLimits PictureBudget::limits() const {
    image::MetafileLimits each;
    const qint64 ms = std::max<qint64>(0, m_totalMs - m_ms);
    each.timeMs = int(std::min<qint64>(each.timeMs, ms));
    each.waitMs = int(std::min<qint64>(each.waitMs, ms));
    // Four bytes a pixel: 1 MB left allows 262144 pixels, and an overspent budget gives 0, not a
    // negative limit.
    each.maxPixels = std::min(each.maxPixels, std::max<qint64>(0, m_totalBytes - m_bytes) / 4);
    return each;
}

bool PictureBudget::cutsShort() const {
    const image::MetafileLimits each, left = limits();
    return left.timeMs < each.timeMs || left.waitMs < each.waitMs || left.maxPixels < each.maxPixels;
}

QString PictureBudget::notice() const {
    if (m_leftOut == 0) return {};
    return QStringLiteral("文档中的图片超出了一次读入的限度（共%1秒、%2MB），其余%3张图片未读入，以方框代替。")
        .arg(m_totalMs / 1000.0, 0, 'g', 3)
        .arg(m_totalBytes >> 20)
        .arg(m_leftOut);
}

}  // namespace richtext

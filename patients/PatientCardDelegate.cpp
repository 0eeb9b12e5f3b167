/*
 * Paints a card in layers on the view's painter: ground with its frames, focus line, face, arrow,
 * text lines and last the archive mark, so that each later layer may cover the earlier ones. What
 * to show comes from the model's roles, while the selection and focus come from the style option.
 * The ground and frames are kept as pixmaps between calls; the rest is drawn anew each time.
 */
#include "patients/PatientCardDelegate.h"

#include "patients/PatientCardModel.h"
#include "patients/PatientPictures.h"

#include <QPainter>

namespace {

constexpr int lineHeight = 14;
constexpr int baseline = 11;   // of the 13-pixel list font, from a line's top

}  // namespace

PatientCardDelegate::PatientCardDelegate(QSize cardSize, int portraitTop, QObject* parent)
    : QStyledItemDelegate(parent), cardSize_(cardSize), portraitTop_(portraitTop) {}

// The reference points into the hash, which a later insert or clear may invalidate, so draw with
// it before calling again. The key holds the ground in the upper 32 bits and the pen in the lower
// 32.
const QPixmap& PatientCardDelegate::frame(const QColor& ground, const QColor& pen, qreal pixelRatio) const {
    // Pixmaps made for another screen scale would be drawn blurred, so a change of ratio empties
    // the cache.
    if (pixelRatio != framesRatio_) {
        frames_.clear();
        framesRatio_ = pixelRatio;
    }
    const quint64 key = quint64(ground.rgba()) << 32 | pen.rgba();
    auto it = frames_.find(key);
    if (it != frames_.end()) return *it;
    QPixmap pm(cardSize_ * pixelRatio);
    pm.setDevicePixelRatio(pixelRatio);
    const int W = cardSize_.width(), H = cardSize_.height();
    QPainter p(&pm);
    // A new pixmap has undefined content; without this fill the corners outside the rounded frames
    // would show it.
    p.fillRect(QRect(QPoint(0, 0), cardSize_), ground);
    p.setPen(pen);
    p.setBrush(ground);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawRoundedRect(QRectF(3.5, 3.5, W - 6, H - 6), 4, 4);
    // One pixel narrower and lower than the first frame from the same corner: the left and top
    // edges coincide, the right and bottom ones run side by side.
    p.drawRoundedRect(QRectF(3.5, 3.5, W - 7, H - 7), 2.5, 2.5);
    p.end();
    return *frames_.insert(key, pm);
}

QSize PatientCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return cardSize_; }

void PatientCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect r(option.rect.topLeft(), cardSize_);
    const int L = r.left(), T = r.top(), W = r.width(), H = r.height();
    const bool inHospital = index.data(PatientCardModel::InHospitalRole).toBool();
    const bool selected = option.state & QStyle::State_Selected;

    p->save();
    p->setClipRect(r);
    QColor ground = inHospital ? inHospitalColour() : otherColour();
    QColor pen = frameColour();
    if (selected) {
        pen = selectedFrameColour();
        // A card not in hospital keeps its ground when selected, so its state stays visible.
        if (inHospital) ground = selectedInHospitalColour();
    }
    p->drawPixmap(L, T, frame(ground, pen, p->device()->devicePixelRatioF()));

    if (selected && (option.state & QStyle::State_HasFocus)) {
        p->setPen(QPen(Qt::black, 1, Qt::DotLine));
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRect(L, T, W - 2, H - 1));
    }
    p->drawPixmap(L + 4, T + portraitTop_, PatientPictures::face(index.data(PatientCardModel::FemaleRole).toBool()));
    if (selected) p->drawPixmap(L + 4, T + 2, PatientPictures::arrow());

    QFont font = option.font;
    font.setBold(selected);
    p->setFont(font);
    p->setPen(Qt::black);
    const QStringList lines = index.data(PatientCardModel::LinesRole).toStringList();
    // The height decides how many lines fit, with one line's height left for the margins: 84
    // pixels give 84 / 14 - 1 = 5.
    const int lineCount = cardSize_.height() / lineHeight - 1;
    const int x = L + PatientPictures::faceSize().width() + 6;
    for (int i = 1; i <= lineCount && i <= lines.size(); ++i)
        p->drawText(QPoint(x, T + 6 + lineHeight * (i - 1) + baseline), lines[i - 1]);
    // The mark stands on its own ground over the face and the arrow.
    if (index.data(PatientCardModel::ArchivedRole).toBool()) {
        p->setBackground(ground);
        p->setBackgroundMode(Qt::OpaqueMode);
        p->drawText(QPoint(L + 4, T + 4 + baseline), QStringLiteral("已归档"));
    }
    // Gives the view back its painter without the clip, bold font and opaque background set here.
    p->restore();
}

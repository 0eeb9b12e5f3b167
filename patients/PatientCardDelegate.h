#pragma once
// Paints one patient card: ground colour by the stay's state, the two rounded frames
// (blue and bold text when selected, with the arrow), the face by sex, five text lines
// and the mark "已归档".

#include <QHash>
#include <QPixmap>
#include <QSize>
#include <QStyledItemDelegate>

class PatientCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    PatientCardDelegate(QSize cardSize, int portraitTop, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QColor inHospitalColour() { return {227, 242, 249}; }
    static QColor otherColour() { return {236, 190, 241}; }
    static QColor selectedInHospitalColour() { return Qt::white; }
    static QColor frameColour() { return {192, 192, 192}; }
    static QColor selectedFrameColour() { return {0, 0, 255}; }

private:
    // The ground with both frames, painted once per colour pair: antialiased frames cost
    // more than the rest of a card.
    const QPixmap& frame(const QColor& ground, const QColor& pen, qreal pixelRatio) const;

    QSize cardSize_;
    int portraitTop_;
    mutable QHash<quint64, QPixmap> frames_;   // by ground and frame colour
    mutable qreal framesRatio_ = 0;
};

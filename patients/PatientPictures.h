#pragma once
// The pictures of the patient cards, painted once on first use: a woman's and a man's
// face of 48 by 64 pixels on a transparent ground, and the blue selection arrow of 16 by 16.

#include <QPixmap>

class PatientPictures {
public:
    static QSize faceSize() { return {48, 64}; }
    static const QPixmap& face(bool female);
    static const QPixmap& arrow();

private:
    static QPixmap paintFace(bool female);
    static QPixmap paintArrow();
};

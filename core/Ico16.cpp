#include "core/Ico16.h"

#include "platform/ui/StateImageDelegate.h"

#include <QFile>

// A static library's resources are linked only when something names them.
static void initIco16Resources() { Q_INIT_RESOURCE(ico16); }

const QMap<int, QIcon>& Ico16::Images() {
    static const QMap<int, QIcon> images = [] {
        initIco16Resources();
        QMap<int, QIcon> m;
        for (const int index : {ItemImage, CategoryImage}) {
            const QString path = QStringLiteral(":/ico16/%1.png").arg(index);
            if (QFile::exists(path)) m.insert(index, QIcon(path));
        }
        return m;
    }();
    return images;
}

void Ico16::ShowStateImages(QAbstractItemView* view, int role) {
    if (view) ui::StateImageDelegate::install(view, role, Images());
}

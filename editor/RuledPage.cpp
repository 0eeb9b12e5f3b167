/*
 * Builds a two-by-two grid in the host with the view at the lower right, the rulers along its top
 * and left, and the corner empty.
 */
#include "editor/RuledPage.h"

#include "platform/richtext/PageView.h"
#include "platform/richtext/Ruler.h"

#include <QGridLayout>

// The grid installs itself as the host's layout, so the host must not have one yet.
RuledPage::RuledPage(QWidget* host, richtext::PageView* view)
    : SclRVRuler1(new richtext::Ruler(Qt::Horizontal, host)),
      SclRVRuler2(new richtext::Ruler(Qt::Vertical, host)),
      Grid(new QGridLayout(host)) {
    SclRVRuler1->setObjectName(QStringLiteral("SclRVRuler1"));
    SclRVRuler2->setObjectName(QStringLiteral("SclRVRuler2"));
    SclRVRuler1->setView(view);
    SclRVRuler2->setView(view);
    Grid->setContentsMargins(0, 0, 0, 0);
    Grid->setSpacing(0);
    Grid->addWidget(SclRVRuler1, 0, 1);
    Grid->addWidget(SclRVRuler2, 1, 0);
    Grid->addWidget(view, 1, 1);
}

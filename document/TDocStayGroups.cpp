// TDoc: reading a stay's data-group texts for filling. Each document keeps the stay's
// data-group document in its own DateXML, so two open stays never see each other's texts.
#include "document/TDoc.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

#include <QDomElement>

namespace {

const QString InfoNode = QStringLiteral("datagroupinfo");
const QString ParentTextNode = QStringLiteral("parenttext");

}  // namespace

void TDoc::LoadPatientDataGroups() {
    DataGroups.clear();
    db::Query q;
    bool number = false;
    const qlonglong count = RuYuanCount.trimmed().toLongLong(&number);
    if (DMod->db->Query(q, QStringLiteral("select DataGroupXML from EMR_DataGroupInfo where ZhuYuanNo = ? and RuYuanCount = ?"),
                        true, {ZhuYuanNo, number ? QVariant(count) : QVariant(RuYuanCount)}) <= 0)
        return;
    QDomDocument xml;
    if (!xml.setContent(q.field(0).toString())) return;
    DateXML->XMLDocumentDataGroup = xml;
    for (QDomElement e = xml.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == InfoNode) continue;
        if (e.firstChildElement().isNull()) {
            // No children, or only its own text.
            DataGroups.append({e.tagName(), {}, {}, {}, e.text()});
            continue;
        }
        QString parentText, joined;
        for (QDomElement sub = e.firstChildElement(); !sub.isNull(); sub = sub.nextSiblingElement()) {
            if (sub.tagName() == ParentTextNode) {
                parentText = sub.text();
                continue;
            }
            if (sub.text().isEmpty()) continue;
            DataGroups.append({sub.tagName(), {}, {}, {}, sub.text()});
            joined += sub.text();
        }
        DataGroups.append({e.tagName(), {}, {}, {}, parentText.isEmpty() ? joined : parentText});
    }
}

// TDoc: the data groups of a stay, stored in EMR_DataGroupInfo. Each document keeps the
// stay's data-group document in its own DateXML, so two open stays never see each other's
// texts, and a stay's row only ever receives that stay's groups.
#include "document/TDoc.h"

#include "core/TDMod.h"
#include "document/DataGroupXml.h"
#include "platform/db/DbQuery.h"

namespace {

const QString StaySql =
    QStringLiteral("select * from EMR_DataGroupInfo where ZhuYuanNo = ? and RuYuanCount = ?");

}  // namespace

QVariant TDoc::StayCountValue(const QString& count) {
    bool number = false;
    const QString text = count.trimmed().isEmpty() ? QStringLiteral("1") : count.trimmed();
    const qlonglong n = text.toLongLong(&number);
    return number ? QVariant(n) : QVariant(text);
}

bool TDoc::DataGroupSource::isStay(const QString& zyh, const QString& count) const {
    return kind == Stay && zhuYuanNo == zyh && StayCountValue(ruYuanCount) == StayCountValue(count);
}

bool TDoc::readStayDataGroups(const QString& zyh, const QString& count, QDomDocument& xml, bool& found) {
    found = false;
    db::Query q;
    bool ok = false;
    const int n = DMod->db->Query(q, StaySql, true, {zyh, StayCountValue(count)}, &ok);
    if (!ok) return false;
    // A row whose document is empty counts as no row.
    const QString text = n > 0 ? q.field(QStringLiteral("DataGroupXML")).toString() : QString();
    if (text.trimmed().isEmpty()) return true;
    QString error;
    if (!DataGroupXml::Parse(text, xml, &error)) {
        dataGroupError(error);
        return false;
    }
    found = true;
    return true;
}

bool TDoc::LoadPatientDataGroups() {
    DataGroups.clear();
    QDomDocument xml;
    bool found = false;
    if (!readStayDataGroups(ZhuYuanNo, RuYuanCount, xml, found)) {
        // The stay's texts are unknown: a later store starts again from its row.
        dataGroupSource_ = {};
        return false;
    }
    const DataGroupSource source{DataGroupSource::Stay, ZhuYuanNo, RuYuanCount};
    if (!found) {
        // No groups stored yet: the document starts from empty groups, never from what it
        // held for another stay or typical case. The working file stays as it was. Opening
        // a record asks nothing of the skeleton yet; a store reports it.
        if (!freshDataGroups(xml, nullptr, false)) xml = QDomDocument();
        holdDataGroups(xml, source, false);
        return true;
    }
    holdDataGroups(xml, source, true);
    DataGroups = DataGroupXml::Entries(xml);
    return true;
}

QString TDoc::GetPatientDataGroupText(const QString& code) {
    QDomDocument xml;
    bool found = false;
    if (!readStayDataGroups(DMod->ZhuYuanNo, DMod->RuYuanCount, xml, found)) return {};
    // The stored groups are only read; what the document holds stays as it was.
    if (found) return DataGroupXml::Text(xml, code);
    if (!BuildDataGroupXml()) return {};
    return DataGroupXml::Text(DateXML->XMLDocumentDataGroup, code);
}

bool TDoc::StorePatientDataGroups() {
    const QString zyh = ZhuYuanNo.isEmpty() ? DMod->ZhuYuanNo : ZhuYuanNo;
    const QString count = ZhuYuanNo.isEmpty() ? DMod->RuYuanCount : RuYuanCount;
    QDomDocument xml = DateXML->XMLDocumentDataGroup;
    bool reapply = false;
    if (dataGroupSource_.kind != DataGroupSource::Fresh && !dataGroupSource_.isStay(zyh, count)) {
        // The document holds a typical case or another stay: the stay keeps its own groups
        // and receives only what was set since.
        bool found = false;
        if (!readStayDataGroups(zyh, count, xml, found)) return false;
        if (!found) xml = QDomDocument();
        reapply = true;
    }
    if (xml.documentElement().isNull()) {
        // Nothing held or stored yet: the stay's groups start empty.
        if (!freshDataGroups(xml, nullptr)) return false;
        reapply = true;
    }
    if (reapply)
        for (const auto& [code, text] : dataGroupEdits_) DataGroupXml::SetText(xml, code, text);
    const QByteArray bytes = DataGroupXml::Bytes(xml);
    if (bytes.isEmpty()) {  // stored, an empty document would read as no groups at all
        dataGroupError(DataGroupXml::UnwritableMessage());
        return false;
    }
    db::Query q;
    bool ok = false;
    const int n = DMod->db->Query(q, StaySql, true, {zyh, StayCountValue(count)}, &ok);
    if (!ok) return false;
    const bool written = (n > 0 ? q.edit()
                                : q.append() && q.setValue(QStringLiteral("ZhuYuanNo"), zyh) &&
                                      q.setValue(QStringLiteral("RuYuanCount"), StayCountValue(count))) &&
                         q.setValue(QStringLiteral("DataGroupXML"), QString::fromUtf8(bytes)) &&
                         q.post();
    if (!written) {
        const QString error = q.lastError();
        q.cancel();
        DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), error);
    }
    return written;
}

// TDoc: the document's stay, its patient fields and the filling of data elements.
#include "document/TDoc.h"

#include "core/TDMod.h"
#include "document/DateTimePattern.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/PageView.h"
#include "document/TElementKey.h"

#include <QHash>

namespace {

// The item walk fills text items only; a filled text that would be empty keeps a
// zero-width space, because an empty run has no characters to carry the element's tag
// and the element would be gone from the page (and from the next fill and save).
const QString EmptyElementText = QString(QChar(0x200B));

// Spaces and control characters off both ends.
QString trimmed(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b].isSpace() || s[b].category() == QChar::Other_Control)) ++b;
    while (e > b && (s[e - 1].isSpace() || s[e - 1].category() == QChar::Other_Control)) --e;
    return s.mid(b, e - b);
}

// The Wubi code of a patient field's column name; the names are few and always the same.
QString fieldCode(const QString& name) {
    static QHash<QString, QString> codes;
    if (const auto known = codes.constFind(name); known != codes.cend()) return *known;
    const QString code = DMod->GetWubiCode(name);
    // A database without the character table yet gives nothing worth keeping.
    if (!code.isEmpty()) codes.insert(name, code);
    return code;
}

// The text of an element key item ("pavrelelement|..."), or none when it is left.
std::optional<QString> keyItemText(const QList<TDoc::TMyFiledDate>& fields, const QString& tag,
                                   std::optional<QString>& hospital) {
    TKeyDateInfo info;
    if (!TKeyDateInfo::FromTag(tag, info)) return std::nullopt;
    const QString kind = info.Kind.trimmed();
    if (kind == QString::number(TElementKey::TimeData)) {
        if (DMod->RecordRefresh) return std::nullopt;
        // The part of the time the key's format names, as the key dialog's formats mean it.
        return DateTimePattern::datePart(info.TimeFormat,
                                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    if (kind == QString::number(TElementKey::HospitalName)) {
        if (!hospital) hospital = DMod->GetHospitalName();
        return *hospital;
    }
    // Keys without a field code (free input, choices) keep what the writer put there.
    const QString code = info.Field.trimmed();
    if (code.isEmpty()) return std::nullopt;
    for (const TDoc::TMyFiledDate& f : fields)
        if (fieldCode(f.FieldName) == code) return trimmed(f.FieldValue);
    return std::nullopt;
}

}  // namespace

void TDoc::SetPatient(const QString& zhuYuanNo, const QString& ruYuanCount) {
    ZhuYuanNo = zhuYuanNo;
    RuYuanCount = ruYuanCount;
    LoadPatientFields();
    LoadPatientDataGroups();
}

void TDoc::LoadPatientFields() {
    PatientFields.clear();
    if (RuYuanCount.isEmpty()) RuYuanCount = QStringLiteral("1");
    db::Query q;
    DMod->db->Query(q, QStringLiteral("select * from view_EMR_DOC_EMR_INFO where 住院号 = ? and 入院次数 = ?"), true,
                    {ZhuYuanNo, StayCountValue(RuYuanCount)});
    const bool row = q.isOpen() && q.first();
    for (int i = 0; i < q.fieldCount(); ++i)
        PatientFields.append({q.field(i).name(), row ? q.field(i).toString() : QString()});
}

std::optional<QString> TDoc::filledText(const richtext::Item& item, std::optional<QString>& hospital) {
    if (item.kind != richtext::ItemKind::Text || item.tag.isEmpty()) return std::nullopt;
    TDocKey key;
    if (!GetKey(item.tag, key)) return keyItemText(PatientFields, item.tag, hospital);
    if (key.kind == QStringLiteral("数据字段")) {
        const auto field = std::find_if(PatientFields.cbegin(), PatientFields.cend(),
                                        [&](const TMyFiledDate& f) { return f.FieldName == key.DateFiled; });
        if (field == PatientFields.cend()) return std::nullopt;
        const QString value = trimmed(field->FieldValue);
        if (!key.DateFiledTimeFormate.isEmpty())
            if (const auto when = DateTimePattern::parse(value))
                return DateTimePattern::format(*when, key.DateFiledTimeFormate).value_or(value);
        return value;
    }
    if (key.kind == QStringLiteral("时间数据")) {
        // A refreshed record keeps the time it was written at.
        if (DMod->RecordRefresh) return std::nullopt;
        const QDateTime now = QDateTime::currentDateTime();
        return DateTimePattern::format(now, key.TimeFormate)
            .value_or(DateTimePattern::format(now, QStringLiteral("yyyy-mm-dd hh:nn:ss")).value_or(QString()));
    }
    if (key.kind == QStringLiteral("医院名称")) {
        if (!hospital) hospital = DMod->GetHospitalName();
        return *hospital;
    }
    if (key.kind == QStringLiteral("数据组")) {
        std::optional<QString> text;
        // Each entry of the group overwrites the one before; group texts end every item
        // with ",", which shows as a blank.
        for (const TDataGroupInfo& g : DataGroups)
            if (g.DataGroupID == key.DateGroupNo)
                text = trimmed(trimmed(g.DataGroupText).replace(QLatin1Char(','), QLatin1Char(' ')));
        return text;
    }
    return std::nullopt;
}

bool TDoc::FillElementItem(richtext::Document& doc, const richtext::Item& item) {
    std::optional<QString> hospital;
    auto text = filledText(item, hospital);
    if (!text) return false;
    return doc.setItemText(item, text->isEmpty() ? EmptyElementText : *text);
}

void TDoc::FillElements(richtext::PageView& editor) {
    richtext::Document& doc = *editor.document();
    std::optional<QString> hospital;
    for (richtext::Part part : {richtext::Part::FirstHeader, richtext::Part::Header, richtext::Part::Body,
                                  richtext::Part::Footer, richtext::Part::FirstFooter})
        doc.rewriteItemTexts(part, [&](const richtext::Item& it) -> std::optional<QString> {
            // Only text items carry filled texts; at the top level pictures, breaks and
            // controls are left, and inside cells nothing but text can take a text.
            auto text = filledText(it, hospital);
            if (text && text->isEmpty()) return EmptyElementText;
            return text;
        });
    editor.viewport()->update();
}

void TDoc::TestDataGroupElement(const richtext::Item& item, const QString& dataGroupId) {
    TDocKey key;
    if (!item.tag.isEmpty() && GetKey(item.tag, key) && key.kind == QStringLiteral("数据组") &&
        key.DateGroupNo == dataGroupId)
        HasDataGroupElement = true;
}

// TDoc: building, reading and changing the data-group document, and typical cases
// (EMR_DataGroupMB).
#include "document/TDoc.h"

#include "core/TDMod.h"
#include "document/DataGroupXml.h"
#include "platform/db/DbQuery.h"
#include "platform/os/ProgramInfo.h"
#include "platform/richtext/PageView.h"
#include "platform/ui/MessageBox.h"
#include "platform/os/PrivateFile.h"
#include "platform/os/ScratchFile.h"

#include <QFile>

namespace {


// Header texts are stored as texts, never as missing values, so that lookups by them match.
QString storedText(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }
// Name, scope and department together pick the row. Loading and writing share this query, so both
// find a typical case by the same three values.
const QString TypicalCaseSql = QStringLiteral(
    " select * from EMR_DataGroupMB where datagroupmbname = ? and datagroupmbkind = ? and datagroupmbkeshiname = ?");

}  // namespace

bool TDoc::IsValidDataGroupCode(const QString& code) { return DataGroupXml::IsValidCode(code); }

// Shows the message and keeps it for LastError(). freshDataGroups passes lastError_ itself as the
// text, which works because assigning a QString to itself leaves it unchanged.
void TDoc::dataGroupError(const QString& text) {
    lastError_ = text;
    ui::MessageBox::error(QStringLiteral("错误："), text);
}

void TDoc::writeDataGroupFile() const {
    // A copy for whoever looks at it; no document reads it back.
    QFile f;
    // A failure is only logged: the document in memory is the one that counts, so callers carry on
    // without the copy.
    if (!os::openPrivateFile(f, os::scratchFile(QStringLiteral("datagroup.xml"))) || f.write(DataGroupXmlBytes()) < 0)
        qWarning("cannot write %s: %s", qPrintable(f.fileName()), qPrintable(f.errorString()));
}

// Document, source and edit list change together. The edits were made on the document being
// replaced, so keeping them would attach old texts to the new one.
void TDoc::holdDataGroups(const QDomDocument& xml, const DataGroupSource& source, bool writeFile) {
    DateXML->XMLDocumentDataGroup = xml;
    dataGroupSource_ = source;
    dataGroupEdits_.clear();
    if (writeFile) writeDataGroupFile();
}

QByteArray TDoc::DataGroupXmlBytes() const { return DataGroupXml::Bytes(DateXML->XMLDocumentDataGroup); }

// Works only on `xml` and `catalogue`; the document held stays as it is until the caller passes
// the result to holdDataGroups. Only an unreadable skeleton gives false, while an empty catalogue
// still builds a document from the skeleton and header.
bool TDoc::freshDataGroups(QDomDocument& xml, QList<TDataGroupInfo>* catalogue, bool report) {
    if (!loadSkeleton(xml)) {
        if (report) dataGroupError(lastError_);
        return false;
    }
    QList<TDataGroupInfo> rows;
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select * from Emr_DataGroup"), true) > 0) {
        for (bool more = q.first(); more; more = q.next()) {
            TDataGroupInfo row{q.field(QStringLiteral("EMR_DataGroupID")).toString(),
                               q.field(QStringLiteral("EMR_DataGroup")).toString(),
                               q.field(QStringLiteral("BelongDataGroupid")).toString(),
                               q.field(QStringLiteral("UID")).toString(),
                               {}};
            // A code that cannot name a node has no place in the document.
            if (DataGroupXml::IsValidCode(row.DataGroupID)) rows.append(row);
        }
    }
    DataGroupXml::Build(xml, GUID, DataGroupInfo, rows);
    if (catalogue) *catalogue = rows;
    return true;
}

bool TDoc::BuildDataGroupXml() {
    // Cleared before the build, so when the skeleton cannot be read the list is empty while the
    // previous document stays held.
    DataGroups.clear();
    QDomDocument xml;
    if (!freshDataGroups(xml, &DataGroups)) return false;
    holdDataGroups(xml, {DataGroupSource::Fresh, {}, {}}, true);
    return true;
}

QString TDoc::GetDataGroupText(const QString& code) {
    return DataGroupXml::Text(DateXML->XMLDocumentDataGroup, code);
}

// Changes the held document and also notes the edit, in call order. Setting one code twice leaves
// two entries, the later text last.
void TDoc::SetDataGroupText(const QString& code, const QString& text) {
    DataGroupXml::SetText(DateXML->XMLDocumentDataGroup, code, text);
    dataGroupEdits_.append({code, text});
    writeDataGroupFile();
}

void TDoc::WriteDataGroupInfo(const TDoc& doc) {
    // Without a root element there is nothing to put a header into, and the working file is left
    // untouched too.
    if (DateXML->XMLDocumentDataGroup.documentElement().isNull()) return;
    // The header comes from `doc`, not from this object's own DataGroupInfo, which is not changed.
    // It does not count as an edit in dataGroupEdits_.
    DataGroupXml::WriteHeader(DateXML->XMLDocumentDataGroup, doc.DataGroupInfo);
    writeDataGroupFile();
}

namespace {

// One body for both text types: the content's type picks the Parse overload, bytes or already
// decoded text.
template <class Content>
bool parseReported(const Content& content, QDomDocument& xml) {
    QString error;
    if (DataGroupXml::Parse(content, xml, &error)) return true;
    ui::MessageBox::error(QStringLiteral("错误："), error);
    return false;
}

}  // namespace

bool TDoc::LoadDataGroupXml(const QByteArray& xml) {
    QDomDocument parsed;
    // Parsing goes into a local document, so malformed text leaves the held document, its source
    // and its edits as they were.
    if (!parseReported(xml, parsed)) return false;
    holdDataGroups(parsed, {DataGroupSource::TypicalCase, {}, {}}, true);
    return true;
}

bool TDoc::LoadDataGroupXml(const QString& xml) {
    QDomDocument parsed;
    if (!parseReported(xml, parsed)) return false;
    holdDataGroups(parsed, {DataGroupSource::TypicalCase, {}, {}}, true);
    return true;
}

bool TDoc::LoadTypicalCaseDataGroups(const QString& name, int kind, const QString& department) {
    DataGroups.clear();
    db::Query q;
    if (DMod->db->Query(q, TypicalCaseSql, true, {name, kind, department}) <= 0) return false;
    // The case text goes through the QString overload, matching the write, which stores the
    // document's UTF-8 bytes as decoded text. A column of blanks counts as no case.
    const QString text = q.field(QStringLiteral("datagroupmbxml")).toString();
    if (text.trimmed().isEmpty() || !LoadDataGroupXml(text)) return false;
    // The list is read from the document just taken over, so it must follow a successful
    // LoadDataGroupXml.
    DataGroups = DataGroupXml::Entries(DateXML->XMLDocumentDataGroup);
    return true;
}

bool TDoc::StoreTypicalCase(const QString& name, int kind, const QString& department) {
    return writeTypicalCaseRow(name, kind, department, true, false);
}

bool TDoc::UpdateTypicalCase(const QString& name, int kind, const QString& department) {
    return writeTypicalCaseRow(name, kind, department, false, true);
}

// The parameters only find the row; the scope and department columns are written from
// DataGroupInfo, so the header must be filled before the call. With `rename`, a case found as "A"
// while the header's mbname is "B" is stored as "B". Without it an existing row keeps its name,
// and an appended one gets `name`.
bool TDoc::writeTypicalCaseRow(const QString& name, int kind, const QString& department, bool insert, bool rename) {
    if (DateXML->XMLDocumentDataGroup.documentElement().isNull()) {
        dataGroupError(QStringLiteral("没有任何数据组内容，不能存为典型病例！"));
        return false;
    }
    // Serialized before the database is touched, so a document that yields no bytes never replaces
    // a stored one.
    const QByteArray bytes = DataGroupXmlBytes();
    if (bytes.isEmpty()) {
        dataGroupError(DataGroupXml::UnwritableMessage());
        return false;
    }
    db::Query q;
    bool ok = false;
    const int n = DMod->db->Query(q, TypicalCaseSql, true, {name, kind, department}, &ok);
    // A failed read must be told apart from a missing row: going on with `insert` set could append
    // a second row for a case that exists.
    if (!ok) return false;
    if (n <= 0 && !insert) {
        dataGroupError(QStringLiteral("典型病例“%1”已不存在！").arg(name));
        return false;
    }
    const struct DataGroupInfo& h = DataGroupInfo;
    // The chain stops at the first step that fails, and post() comes last, so nothing is posted
    // unless every column was set. In the append branch && binds tighter than ?:, so the name is
    // set only on a new row.
    const bool written =
        (n > 0 ? q.edit() : q.append() && q.setValue(QStringLiteral("datagroupmbname"), storedText(name))) &&
        (!rename || q.setValue(QStringLiteral("datagroupmbname"), storedText(h.mbname))) &&
        q.setValue(QStringLiteral("datagroupmbkind"), h.mbkind) &&
        q.setValue(QStringLiteral("datagroupmbnamepy"), storedText(h.mbnamepy)) &&
        q.setValue(QStringLiteral("datagroupmbpeoplename"), storedText(h.peoplename)) &&
        q.setValue(QStringLiteral("datagroupmbhospitalname"), storedText(h.hospitalname)) &&
        q.setValue(QStringLiteral("datagroupmbsex"), storedText(h.sex)) &&
        q.setValue(QStringLiteral("datagroupmbkeshiname"), storedText(h.keshiname)) &&
        q.setValue(QStringLiteral("datagroupmbxml"), QString::fromUtf8(bytes)) && q.post();
    if (!written) {
        // The error text is taken before cancel(), so that cancelling cannot alter what the user
        // is shown.
        const QString error = q.lastError();
        q.cancel();
        DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), error);
    }
    return written;
}

// Filters the DataGroups list only; the XML document keeps its groups. An empty `codes` empties
// the list.
void TDoc::KeepDataGroups(QStringList codes) {
    DataGroups.removeIf([&](const TDataGroupInfo& g) { return !codes.contains(g.DataGroupID); });
}

void TDoc::FindDataGroupElement(richtext::PageView& editor, const QString& code) {
    // Reset here because TestDataGroupElement only ever sets the flag; otherwise a hit from an
    // earlier search would still show.
    HasDataGroupElement = false;
    // At the top level only text items show elements; inside cells every item may, and
    // nested tables are walked through.
    editor.document()->walkItems(richtext::Part::Body, [&](const richtext::Item& it) {
        if (it.depth == 0 ? it.kind == richtext::ItemKind::Text : it.kind != richtext::ItemKind::Table)
            TestDataGroupElement(it, code);
    });
}

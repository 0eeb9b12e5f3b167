// TDoc: templates, sub-templates and records between their rows and a page editor.
#include "document/TDoc.h"

#include "core/TDMod.h"
#include "core/TDialectDataBase.h"
#include "core/StayArchive.h"
#include "core/StoredBody.h"
#include "document/TDocRow.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/StoredForm.h"
#include "platform/ui/MessageBox.h"

#include <QCryptographicHash>

namespace {

const QString TemplateInflate = QStringLiteral("模板解压缩失败！");
// A record's body says it is a record's: every desk's form tells the same.
const QString RecordInflate = QStringLiteral("病历解压缩失败！");
const QString RecordCompress = QStringLiteral("病历压缩失败！");

// Numbers given as texts are bound as numbers, so both engines compare and store them as
// such; an empty text is no number (null).
QVariant number(const QString& text) {
    if (text.trimmed().isEmpty()) return QVariant(QMetaType(QMetaType::LongLong));
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant(text);
}

}  // namespace

void TDoc::ShowSaved() { DMod->ErrorBox.ShowInfo(QStringLiteral("提示："), QStringLiteral("保存成功！")); }

// --- templates ---

bool TDoc::LoadTemplate(richtext::PageView& editor, const QString& no) {
    return loadBody(editor, QStringLiteral("select GsRL, XML, iszip from Emr_BlGSNew where GSBH = ?"), {number(no)},
                    {options_.codec, true, true, TemplateInflate});
}

bool TDoc::LoadWebTemplate(richtext::PageView& editor, const QString& no) {
    return loadBody(editor, QStringLiteral("select GsRL, XML, iszip from Emr_WebBlGSNew where GSBH = ?"), {number(no)},
                    {false, false, true, TemplateInflate});
}

bool TDoc::LoadFirstTemplate(richtext::PageView& editor) {
    return loadBody(editor, QStringLiteral("select GsRL, XML from Emr_BlGSNew limit 1"), {},
                    {false, false, false, TemplateInflate}, true);
}

bool TDoc::SaveTemplate(richtext::PageView& editor, const QString& no) {
    QByteArray body;
    if (refuseSaveOverUnread() || !prepareWrite(editor) || !compressBody(editor, QStringLiteral("模板压缩失败！"), body))
        return false;
    if (options_.encodeTemplates) {
        if (!CodecLibrary) {
            codecMissing();
            return false;
        }
        QByteArray encoded;
        // Nothing is written then, and the user must know the template is not saved.
        if (!encode(body, encoded)) {
            ui::MessageBox::error(QStringLiteral("错误："), QStringLiteral("模板编码失败，模板未保存！"));
            return false;
        }
        body = encoded;
    }
    TDocRowWrite w{QStringLiteral("Emr_BlGSNew"), QStringLiteral("GSBH"), number(no), false,
                   {{QStringLiteral("GsRL"), body}, {QStringLiteral("XML"), SidecarBytes()}}};
    w.missingMessage = QStringLiteral("模板不存在，未能保存！");
    if (!w.run()) return false;
    editor.setModified(false);
    return true;
}

bool TDoc::LoadSubTemplate(richtext::PageView& editor, const QString& no) {
    return loadBody(editor, QStringLiteral("select SUBMB, XML, iszip from EMR_SUBMB where SUBMBBH = ?"), {no},
                    {false, false, true, TemplateInflate});
}

bool TDoc::SaveSubTemplate(richtext::PageView& editor, const QString& no) {
    QByteArray body;
    if (refuseSaveOverUnread() || !prepareWrite(editor, true) ||
        !compressBody(editor, QStringLiteral("子模板压缩失败！"), body))
        return false;
    TDocRowWrite w{QStringLiteral("EMR_SUBMB"), QStringLiteral("SUBMBBH"), no, false,
                   {{QStringLiteral("SUBMB"), body}, {QStringLiteral("XML"), SidecarBytes()}}};
    w.iszipLiteral = DMod->ConKind == 2 ? QStringLiteral("true") : QStringLiteral("1");
    w.missingMessage = QStringLiteral("子模板不存在，未能保存！");
    w.infoBox = true;
    if (!w.run()) return false;
    editor.setModified(false);
    return true;
}

bool TDoc::InsertSubTemplate(richtext::PageView& target, const QString& no, richtext::PageView& scratch) {
    TDocRow row;
    if (!readRow(row, QStringLiteral("select SUBMB, xml, iszip from EMR_SUBMB where SUBMBBH = ?"), {no}))
        return false;
    QByteArray body = row.body;
    const qsizetype cap = StoredBody::Cap();
    const StoredBody::Result read = StoredBody::ToStoredForm(body, cap);
    // A sub-template that does not read whole inserts nothing.
    if (read != StoredBody::Result::Ok || !loadStored(scratch, body)) {
        ui::MessageBox::error(QStringLiteral("错误："), read == StoredBody::Result::OverCap
                                                            ? StoredBody::OverCapMessage(cap)
                                                            : QStringLiteral("病历解压缩失败！"));
        return false;
    }
    FillElements(scratch);
    const richtext::LoadResult inserted =
        target.insertStoredDocument(richtext::StoredForm::save(*scratch.document()));
    if (!inserted && !inserted.message.isEmpty()) ui::MessageBox::error(QStringLiteral("错误："), inserted.message);
    return inserted.ok;
}

bool TDoc::MergeSubTemplateKeys(const QString& no) {
    TDocRow row;
    if (!readRow(row, QStringLiteral("select null as SUBMB, XML, iszip from EMR_SUBMB where SUBMBBH = ?"), {no})) return false;
    if (!SetSidecar(DateXML->XMLDocument2, row.sidecar) || !ParseSubTemplateXml()) {
        ui::MessageBox::error(QStringLiteral("错误："), lastError_);
        return false;
    }
    Groups.append(SubTemplateGroups);
    return true;
}

// --- records ---

QString TDoc::recordTable(bool nursing) const {
    return nursing ? QStringLiteral("EMR_NURSEHULI") : QStringLiteral("EMR_BGBLB");
}

QString TDoc::newRecordTable() const {
    return options_.records == Options::Records::Medical ? QStringLiteral("EMR_BGBLB") : QStringLiteral("EMR_NURSEHULI");
}

bool TDoc::LoadRecord(richtext::PageView& editor, const QString& no, bool nursing) {
    recordVersion_.reset();
    saveConflict_.reset();
    const QString table = recordTable(nursing);
    // The version is read with the body, so it is the version of the body shown.
    bodyRefused_ = true;
    TDocRow row;
    const QString sql = QStringLiteral("select BLNR, ZSK, iszip, ZHXGRQ, ZHXGR from %1 where BH = ?").arg(table);
    if (!readRow(row, sql, {number(no)}) ||
        !readBody(editor, row, {options_.codec, false, true, RecordInflate}))
        return false;
    recordVersion_ = RecordVersion{table, no, recordDigest(row)};
    return true;
}

QByteArray TDoc::recordDigest(const TDocRow& row) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Each part with its length, so no two rows run together into the same bytes.
    for (const QByteArray& part : {row.body, row.sidecar, row.changedBy.toUtf8(), row.changedAt.toString().toUtf8()}) {
        hash.addData(QByteArray::number(part.size()) + ':');
        hash.addData(part);
    }
    return hash.result();
}

bool TDoc::readRecordRow(const QString& table, const QString& no, TDocRow& row) {
    // On PostgreSQL the row stays locked until the save's transaction ends: a second save
    // of the record waits here, then reads what the first one wrote.
    const bool server = DMod->db->MainConnection.engine() != db::Engine::Sqlite;
    return readRow(row,
                   QStringLiteral("select BLNR, ZSK, ZHXGRQ, ZHXGR from %1 where BH = ?").arg(table) +
                       (server ? QStringLiteral(" for update") : QString()),
                   {number(no)});
}

bool TDoc::recordChangedSince(const QString& table, const QString& no) {
    // A document that read no record has no version to keep to.
    if (!recordVersion_) return false;
    TDocRow row;
    if (!readRecordRow(table, no, row)) return true;
    // A row that is gone is the write's to report. Another row than the one held (a save
    // as a new record that was rolled back) is no version this page read either.
    const bool held = recordVersion_->table == table && recordVersion_->number == no;
    if (!row.found || (held && recordDigest(row) == recordVersion_->digest)) return false;
    saveConflict_ = RecordChange{row.changedBy.trimmed(), row.changedAt.toDateTime()};
    return true;
}

bool TDoc::keepWrittenVersion(const QString& table, const QString& no) {
    TDocRow row;
    if (!readRecordRow(table, no, row)) return false;
    recordVersion_ = RecordVersion{table, no, recordDigest(row)};
    return true;
}

bool TDoc::SaveRecord(richtext::PageView& editor, const QString& no, bool showMessage) {
    return SaveRecord(editor, no, showMessage, options_.records == Options::Records::Nursing);
}

bool TDoc::SaveRecord(richtext::PageView& editor, const QString& no, bool showMessage, bool nursing) {
    saveConflict_.reset();
    saveRefusedArchived_ = false;
    QByteArray body;
    if (refuseSaveOverUnread() || !prepareWrite(editor) || !compressBody(editor, RecordCompress, body))
        return false;
    // The nurse workstation writes nursing records unless told the record is an inpatient one.
    const QString table = options_.records == Options::Records::Nursing && nursing ? QStringLiteral("EMR_NURSEHULI")
                                                                                   : QStringLiteral("EMR_BGBLB");
    db::Connection& connection = DMod->db->MainConnection;
    const bool own = !connection.inTransaction();
    if (own && !connection.beginWriting()) {
        ui::MessageBox::error(QStringLiteral("数据库错误"), TDataBase::CommitFailedText(connection.lastError()));
        return false;
    }
    auto fail = [&] {
        if (own) connection.rollback();
        return false;
    };
    if (refuseArchivedRecord(table, no)) return fail();
    // Only over the version this page holds: another save since would be lost unseen.
    const std::optional<RecordVersion> held = recordVersion_;
    if (recordChangedSince(table, no)) return fail();
    TDocRowWrite w{table, QStringLiteral("BH"), number(no), false, {}};
    w.missingMessage = QStringLiteral("病历不存在，未能保存！");
    // The records office keeps the record as the doctor or nurse left it.
    if (options_.records != Options::Records::RecordsOffice && !stampAuthor(w.values, false)) return fail();
    w.values.append({QStringLiteral("BLNR"), body});
    w.values.append({QStringLiteral("ZSK"), SidecarBytes()});
    if (!w.run() || !keepWrittenVersion(table, no)) {
        recordVersion_ = held;
        return fail();
    }
    if (own && !connection.commit()) {
        recordVersion_ = held;
        ui::MessageBox::error(QStringLiteral("数据库错误"), TDataBase::CommitFailedText(connection.lastError()));
        return fail();
    }
    editor.setModified(false);
    if (showMessage) ShowSaved();
    return true;
}

bool TDoc::stampAuthor(QList<QPair<QString, QVariant>>& values, bool created) {
    const QDateTime now = DMod->db->GetServerTime();
    if (!now.isValid()) {
        ui::MessageBox::error(QStringLiteral("错误："), QStringLiteral("不能取得服务器时间，病历未保存！"));
        return false;
    }
    values.append({QStringLiteral("ZHXGRQ"), now});
    values.append({QStringLiteral("ZHXGR"), DMod->person.XM});
    if (created) {
        values.append({QStringLiteral("CJR"), DMod->person.XM});
        values.append({QStringLiteral("CJRQ"), now});
    }
    return true;
}

bool TDoc::refuseArchivedRecord(const QString& table, const QString& no) {
    db::Query q;
    // A row that is not there is the write's to report.
    if (DMod->db->Query(q, QStringLiteral("select ZYH, RuYuanCount from %1 where BH = ?").arg(table), true,
                        {number(no)}) <= 0)
        return DMod->db->LastFailed();
    return refuseArchivedStay(q.field(QStringLiteral("ZYH")).toString(),
                              q.field(QStringLiteral("RuYuanCount")).toString());
}

bool TDoc::refuseArchivedStay(const QString& zyh, const QString& ruyuanCount) {
    QString error;
    switch (StayArchive::Read(DMod->db->MainConnection, zyh, number(ruyuanCount), &error)) {
    case StayArchive::State::Open: return false;
    case StayArchive::State::Unreadable:
        ui::MessageBox::error(QStringLiteral("数据库错误"), error);
        return true;
    case StayArchive::State::Archived: break;
    }
    saveRefusedArchived_ = true;
    if (!archivedRefusalTold_) ui::MessageBox::error(QStringLiteral("错误："), QStringLiteral("当前患者已经归档！"));
    return true;
}

TDoc::SavedRecord TDoc::SaveNewRecord(richtext::PageView& editor, const QString& zyh, const QString& ruyuanCount,
                                      const QString& ywyNo, const QString& name, const QString& templateNo) {
    saveRefusedArchived_ = false;
    QByteArray body;
    if (refuseSaveOverUnread() || !prepareWrite(editor)) return {};
    // The look-up by name and the insert run in one transaction that holds the stay, so a
    // second workstation storing the same name at the same moment waits, finds this row
    // and asks its replace question instead of adding a second row.
    db::Connection& connection = DMod->db->MainConnection;
    const bool own = !connection.inTransaction();
    if (own && !connection.beginWriting()) {
        ui::MessageBox::error(QStringLiteral("数据库错误"), TDataBase::CommitFailedText(connection.lastError()));
        return {};
    }
    auto fail = [&]() -> SavedRecord {
        if (own) connection.rollback();
        return {};
    };
    if (auto* dialect = dynamic_cast<TDialectDataBase*>(DMod->db.get())) {
        dialect->LockStay(zyh, ruyuanCount);
        if (DMod->db->LastFailed()) return fail();
    }
    if (refuseArchivedStay(zyh, ruyuanCount)) return fail();
    QString found;
    const bool replace = FindRecord(zyh, ruyuanCount, ywyNo, name, found);
    // A failed look-up must not end in a second record of the same name.
    if (!replace && DMod->db->LastFailed()) return fail();
    if (replace && !DMod->ErrorBox.Confirm(QStringLiteral("提示："),
                                           QStringLiteral("已存在") + name + QStringLiteral("的病历,确定替换?")))
        return fail();
    if (!compressBody(editor, RecordCompress, body)) return fail();

    TDocRowWrite w{newRecordTable(), QStringLiteral("BH"), number(found), !replace, {}};
    w.missingMessage = QStringLiteral("病历不存在，未能保存！");
    // Who made the record and when: only a new row gets them; a replaced record keeps its own.
    if (options_.records != Options::Records::RecordsOffice && !stampAuthor(w.values, !replace)) return fail();
    w.values.append({QStringLiteral("BLNR"), body});
    w.values.append({QStringLiteral("ZSK"), SidecarBytes()});
    w.values.append({QStringLiteral("YwyNo"), ywyNo});
    w.values.append({QStringLiteral("ZYH"), zyh});
    w.values.append({QStringLiteral("RuYuanCount"), number(ruyuanCount)});
    w.values.append({QStringLiteral("BLMC"), name});
    w.values.append({QStringLiteral("GSBH"), number(templateNo)});
    if (!replace) w.values.append({QStringLiteral("iszip"), 1});

    SavedRecord result;
    const std::optional<RecordVersion> held = recordVersion_;
    if (!w.run(&result.number) || !keepWrittenVersion(newRecordTable(), result.number)) {
        recordVersion_ = held;
        return fail();
    }
    if (own && !connection.commit()) {
        recordVersion_ = held;
        ui::MessageBox::error(QStringLiteral("数据库错误"), TDataBase::CommitFailedText(connection.lastError()));
        return {};
    }
    result.written = true;
    editor.setModified(false);
    if (own)
        ShowSaved();
    else
        result.successPending = true;
    return result;
}

bool TDoc::FindRecord(const QString& zyh, const QString& ruyuanCount, const QString& ywyNo, const QString& name,
                      QString& no) {
    db::Query q;
    const QString sql =
        QStringLiteral("select bh from %1 where zyh = ? and ruyuancount = ? and blmc = ? and YwyNo = ?")
            .arg(newRecordTable());
    if (DMod->db->Query(q, sql, true, {zyh, number(ruyuanCount), name, ywyNo}) <= 0) return false;
    no = q.field(0).toString();
    return true;
}

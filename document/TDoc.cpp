#include "document/TDoc.h"

#include "core/TDMod.h"
#include "core/StoredBody.h"
#include "core/TemplateCodec.h"
#include "document/TDocRow.h"
#include "outside/Plexcodec/Plexcodec.h"
#include "platform/os/OutsideLibrary.h"
#include "platform/os/ProgramInfo.h"
#include "platform/richtext/Compression.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/StoredForm.h"
#include "platform/ui/MessageBox.h"

#include <QTextCursor>

namespace {

const QString ErrorCaption = QStringLiteral("错误：");

// The first three bytes, when the body is longer than that; shorter bodies match nothing.
QByteArray prefixOf(const QByteArray& body) { return body.size() > 3 ? body.left(3) : QByteArray(); }

}  // namespace

TDoc::Options TDoc::Options::Doctor() { return {}; }

TDoc::Options TDoc::Options::Nurse() {
    Options o;
    o.encodeTemplates = false;
    o.records = Records::Nursing;
    return o;
}

TDoc::Options TDoc::Options::RecordsOffice() {
    Options o;
    o.codec = false;
    o.encodeTemplates = false;
    o.records = Records::RecordsOffice;
    return o;
}

TDoc::Options TDoc::Options::Administration() { return {}; }

TDoc::TDoc(const Options& options) : DateXML(std::make_unique<TDateXML>()), options_(options) {
    // A missing library is only reported when a body needs it.
    if (options_.codec) CodecLibrary = TemplateCodec::Shared();
}

TDoc::~TDoc() {
    DateXML.reset();
    CodecLibrary.reset();
}

void TDoc::codecMissing() {
    ui::MessageBox::platform(ui::MessageBox::programTitle(), QStringLiteral("不能找到Plexcodec.dll文件"));
}

PlexcodecEntry TDoc::CodecEntry(const char* name) const {
    return CodecLibrary ? reinterpret_cast<PlexcodecEntry>(CodecLibrary->resolve(name)) : nullptr;
}

bool TDoc::decode(QByteArray& body, const QString& failureMessage) {
    if (!CodecLibrary) {
        codecMissing();
        return false;
    }
    Decode = CodecEntry(PLEXCODEC_DECODE);
    QByteArray out;
    // A damaged encoding must not load as an empty document that a save would then store.
    if (!Decode || !Decode(&body, &out)) {
        ui::MessageBox::error(ErrorCaption, failureMessage);
        return false;
    }
    body = out;
    return true;
}

bool TDoc::encode(const QByteArray& in, QByteArray& out) {
    Encode = CodecEntry(PLEXCODEC_ENCODE);
    return Encode && Encode(&in, &out);
}

bool TDoc::readRow(TDocRow& row, const QString& sql, const QVariantList& values, bool local) {
    db::Query q;
    bool ok = false;
    const int n = local ? DMod->QueryLocal(q, sql, true, values, &ok) : DMod->db->Query(q, sql, true, values, &ok);
    // A failed read must not look like an empty document (the user could save it over the row).
    if (!ok) return false;
    row.found = n > 0;
    if (row.found) {
        row.body = q.field(0).toBytes();
        row.sidecar = q.field(1).toBytes();
        if (q.hasField(QStringLiteral("ZHXGR"))) row.changedBy = q.field(QStringLiteral("ZHXGR")).toString();
        if (q.hasField(QStringLiteral("ZHXGRQ"))) row.changedAt = q.value(QStringLiteral("ZHXGRQ"));
    }
    return true;
}

bool TDoc::loadStored(richtext::PageView& editor, const QByteArray& stored) {
    richtext::Document& doc = *editor.document();
    doc.clear();
    // An empty body (a missing row) is an empty document; anything else must read whole.
    const bool whole = stored.isEmpty() || richtext::StoredForm::load(doc, stored).ok;
    if (!whole) {
        // What could be read is not shown: saved, it would replace the record with a part.
        doc.clear();
        doc.setModified(false);
    }
    editor.setTextCursor(QTextCursor(doc.part(richtext::Part::Body)));
    return whole;
}

bool TDoc::loadBody(richtext::PageView& editor, const QString& sql, const QVariantList& values,
                    const TDocReadSteps& steps, bool local) {
    // Until the new body has been read whole nothing may be saved over its row: the editor
    // holds something else then (another document, or nothing).
    bodyRefused_ = true;
    TDocRow row;
    return readRow(row, sql, values, local) && readBody(editor, row, steps);
}

bool TDoc::readBody(richtext::PageView& editor, TDocRow& row, const TDocReadSteps& steps) {
    QDomDocument sidecar;
    if (!SetSidecar(sidecar, row.sidecar)) {
        ui::MessageBox::error(ErrorCaption, lastError_);
        return false;
    }
    DateXML->XMLDocument1 = sidecar;

    QByteArray body = row.body;
    if (steps.decode && prefixOf(body) == "eJz") {
        if (steps.sizeLimit && body.size() > MaxEncodedTemplate) {
            ui::MessageBox::error(ErrorCaption, QStringLiteral("模板太大，请更换模板！"));
            return false;
        }
        if (!decode(body, steps.inflateMessage)) return false;
    }
    const qsizetype cap = StoredBody::Cap();
    switch (StoredBody::ToStoredForm(body, cap)) {
    case StoredBody::Result::Ok: break;
    case StoredBody::Result::OverCap: ui::MessageBox::error(ErrorCaption, StoredBody::OverCapMessage(cap)); return false;
    default: ui::MessageBox::error(ErrorCaption, steps.inflateMessage); return false;
    }
    if (!ParseXml()) {
        ui::MessageBox::error(ErrorCaption, lastError_);
        return false;
    }
    if (!loadStored(editor, body)) {
        Groups.clear();
        ui::MessageBox::error(ErrorCaption, steps.inflateMessage);
        return false;
    }
    bodyRefused_ = false;
    if (steps.format) editor.viewport()->update();
    return true;
}

bool TDoc::refuseSaveOverUnread() {
    if (!bodyRefused_) return false;
    ui::MessageBox::error(ErrorCaption, QStringLiteral("文档未能完整读出，不能保存，以免覆盖原有的内容！"));
    return true;
}

bool TDoc::prepareWrite(richtext::PageView& editor, bool infoBox) {
    PurgeUnusedKeys(editor);
    if (BuildXml()) {
        // A side-car that does not read back would cost the record its elements.
        QDomDocument check;
        if (SetSidecar(check, SidecarBytes()) && !check.documentElement().isNull()) return true;
        lastError_ = QStringLiteral("元素描述不能写成有效的XML，未保存！");
    }
    if (infoBox)
        ui::MessageBox::information(QStringLiteral("提示"), lastError_);
    else
        ui::MessageBox::error(ErrorCaption, lastError_);
    return false;
}

bool TDoc::compressBody(richtext::PageView& editor, const QString& failureMessage, QByteArray& out) {
    out = richtext::Compression::compress(richtext::StoredForm::save(*editor.document()), 6);
    if (!out.isEmpty()) return true;
    ui::MessageBox::error(ErrorCaption, failureMessage);
    return false;
}

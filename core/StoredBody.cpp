#include "core/StoredBody.h"

#include "core/ConfigManage.h"
#include "core/TemplateCodec.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/Compression.h"
#include "platform/richtext/StoredForm.h"

#include <memory>

namespace {

constexpr int DefaultCapMB = 64;

}  // namespace

StoredBody::Result StoredBody::ToStoredForm(QByteArray& body, qsizetype cap) {
    // Three bytes or fewer match no prefix (and do not inflate either).
    if (body.size() > 3 && richtext::StoredForm::looksStored(body)) return Result::Ok;
    // A stream that holds no stored form is refused at its first bytes, not once it has
    // been inflated (up to the cap) for the reader to refuse.
    const QByteArray head = richtext::Compression::inflateHead(body, 4);
    if (head.size() == 4 && !richtext::StoredForm::mayBegin(head)) return Result::Damaged;
    richtext::Compression::Inflated inflated = richtext::Compression::inflateStream(body, cap);
    switch (inflated.status) {
    case richtext::Compression::Inflated::Whole: body = std::move(inflated.data); return Result::Ok;
    case richtext::Compression::Inflated::Truncated:
        // A stream that stops early (its trailer lost, say) is not refused by itself: the
        // stored-form reader refuses a form cut short, and one that reads whole is whole.
        if (!richtext::StoredForm::looksStored(inflated.data)) return Result::Truncated;
        body = std::move(inflated.data);
        return Result::Ok;
    case richtext::Compression::Inflated::OverLimit: return Result::OverCap;
    case richtext::Compression::Inflated::NotZlib: break;
    }
    return Result::NotZlib;
}

StoredBody::Result StoredBody::Check(const QByteArray& body, qsizetype cap, richtext::Document* scratch) {
    if (body.isEmpty()) return Result::Ok;
    QByteArray form = body;
    if (form.startsWith("eJz") && !TemplateCodec::Decode(form)) return Result::NotDecoded;
    const Result read = ToStoredForm(form, cap);
    if (read != Result::Ok) return read;
    std::unique_ptr<richtext::Document> own;
    if (!scratch) scratch = (own = std::make_unique<richtext::Document>()).get();
    return richtext::StoredForm::check(*scratch, form).ok ? Result::Ok : Result::Damaged;
}

qsizetype StoredBody::Cap() {
    const int mb = ConfigManage::IniFile()->ReadInteger(QStringLiteral("Option"), QStringLiteral("MaxInflatedMB"),
                                                        DefaultCapMB);
    return qsizetype(mb > 0 ? mb : DefaultCapMB) * 1024 * 1024;
}

QString StoredBody::OverCapMessage(qsizetype cap) {
    return QStringLiteral("文档解压后超过%1 MB，不能打开（上限见ConfigEMR.ini的[Option] MaxInflatedMB）。")
        .arg(cap / (1024 * 1024));
}

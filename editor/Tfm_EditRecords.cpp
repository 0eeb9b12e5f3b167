// Record operations of the record window beyond one page: delete, rename, merge, and the
// read-only preview of a template exchange file.
#include "editor/Tfm_Edit.h"

#include "core/EmrMessages.h"
#include "core/TDMod.h"
#include "platform/ui/Tfm_Input.h"
#include "core/StoredBody.h"
#include "editor/Tfm_EditSub.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/StoredForm.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/UntrustedFile.h"
#include "core/ExchangeFile.h"
#include "shell/WebSettings.h"

#include <QLineEdit>
#include <QTabWidget>

bool Tfm_Edit::askName(const QString& caption, QString& name) {
    Tfm_Input input(this, 1, caption);
    if (richtext::CommandDialogs::run(input) != QDialog::Accepted) return false;
    name = input.Edit1->text();
    return true;
}

bool Tfm_Edit::DeleteRecord(const QString& number, bool nursing) {
    const QString table = nursing ? QStringLiteral("EMR_NURSEHULI") : QStringLiteral("EMR_BGBLB");
    db::Query q;
    bool ok = false;
    DMod->db->Query(q, QStringLiteral("delete from %1 where BH = ?").arg(table), false, {recordKey(number)}, &ok);
    if (!ok) return false;
    // Only the tab of the deleted record closes: a new tab whose template number happens
    // to equal the record number is another document.
    for (TTabInfo* tab : tabs_) {
        if (tab->kind != 0 || tab->number != number || tab->nursing != nursing) continue;
        FreeTab(indexOf(tab));
        if (tabs_.isEmpty()) send(WM_EMR_SHOWPATIENTLIST);
        break;
    }
    return true;
}

bool Tfm_Edit::RenameRecord(const QString& number, const QString& name) {
    db::Query q;
    bool ok = false;
    // A name is unique within the stay's category: a new record's save finds the record
    // it would replace by that name.
    const int taken = DMod->db->Query(
        q,
        QStringLiteral("select b.BH from EMR_BGBLB a, EMR_BGBLB b where a.BH = ? and b.ZYH = a.ZYH "
                       "and b.RuYuanCount = a.RuYuanCount and b.YwyNo = a.YwyNo and b.BLMC = ? and b.BH <> a.BH"),
        true, {recordKey(number), name}, &ok);
    if (!ok) return false;
    if (taken > 0) {
        DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("已存在该名称的病历！"));
        return false;
    }
    DMod->db->Query(q, QStringLiteral("update EMR_BGBLB set blmc = ? where BH = ?"), false, {name, recordKey(number)},
                    &ok);
    if (!ok) return false;
    // The open tab shows the new name too.
    for (TTabInfo* tab : tabs_)
        if (tab->kind == 0 && tab->number == number && !tab->nursing) renameTab(tab, name);
    return true;
}

bool Tfm_Edit::loadMergedBodies(Tfm_EditSub* page, const QStringList& numbers) {
    richtext::Document& doc = *page->SRichViewEdit1->document();
    bool first = true;
    for (const QString& number : numbers) {
        db::Query q;
        if (DMod->db->Query(q, QStringLiteral("select blnr, ZSK, iszip from EMR_BGBLB where bh = ?"), true,
                            {recordKey(number)}) == 0)
            continue;
        QByteArray body = q.field("blnr").toBytes();
        if (body.isEmpty()) continue;
        // A body cut short or beyond the cap is not merged in part.
        bool ok = StoredBody::ToStoredForm(body, StoredBody::Cap()) == StoredBody::Result::Ok;
        if (ok) {
            ok = first ? bool(richtext::StoredForm::load(doc, body))
                       : bool(richtext::StoredForm::append(doc, richtext::Part::Body, body));
        }
        if (!ok) {
            DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("病历解压缩失败！"));
            return false;
        }
        first = false;
    }
    return true;
}

void Tfm_Edit::MergeRecords(const QStringList& numbers, const QString& category) {
    const QString mergeNo = DMod->NextSerialNo(QStringLiteral("EMR_BGBLB"), QStringLiteral("BH"), 2, true);
    // The bodies are read before any tab exists, so a body that cannot be read leaves no
    // half-made tab behind.
    std::unique_ptr<Tfm_EditSub> page(newPage(1, category, QString()));
    if (!loadMergedBodies(page.get(), numbers)) {
        page->FormClose();
        return;
    }
    auto tab = std::make_unique<TTabInfo>();
    tab->caption = QStringLiteral("合并");
    tab->ywhdno = category;
    tab->number = mergeNo;
    tab->merged = true;
    tab->kind = 1;
    tab->editable = true;
    tab->page = page.release();
    addTab(std::move(tab))->page->show();
}

void Tfm_Edit::PreviewTemplateFile(const QString& path) {
    // A downloaded file: read-only, none of its own code runs, its reads bounded as the
    // download was. A file refused is said once; the preview goes on with an empty page.
    const qint64 cap = WebSettings::MaxTemplateBytes();
    bool refused = false;
    const auto refuse = [&](const QString& error) {
        refused = true;
        ui::MessageBox::platform(QStringLiteral("错误"), ExchangeFile::DownloadRefused(path, error, cap),
                                 ui::BoxIcon::Critical);
    };
    if (!ExchangeFile::OpenDownloaded(path, cap)) refuse(DMod->ADO_Acs.lastError());

    AdvOfficePager1->setTabsClosable(false);
    db::Query q;
    QString category, name;
    bool read = false;
    if (!refused &&
        DMod->QueryLocal(q, QStringLiteral("select YWHDNO, GsMc, IsSingle from Emr_BlGSNew limit 1"), true, {}, &read) > 0) {
        category = q.field("YWHDNO").toString();
        name = q.field("GsMc").toString();
    }
    if (!refused && !read && db::UntrustedFile::LastRefusal(DMod->ADO_Acs) != db::UntrustedFile::Refusal::None)
        refuse(q.lastError());
    auto tab = std::make_unique<TTabInfo>();
    tab->page = newPage(1, category, QString());
    tab->caption = name;
    tab->kind = 1;
    tab->ywhdno = category;
    tab->editable = false;
    Tfm_EditSub* page = addTab(std::move(tab))->page;
    if (!refused && !page->LoadFirstTemplate() &&
        db::UntrustedFile::LastRefusal(DMod->ADO_Acs) != db::UntrustedFile::Refusal::None)
        refuse(DMod->ADO_Acs.lastError());
    page->show();
}

#include "core/CEmrError.h"

#include "platform/db/DbQuery.h"
#include "platform/ui/MessageBox.h"

void CEmrError::ShowError(const QString& caption, const QString& text) const { ui::MessageBox::error(caption, text); }

void CEmrError::ShowInfo(const QString& caption, const QString& text) const {
    ui::MessageBox::information(caption, text);
}

void CEmrError::ShowNotProvided(const QString& feature, const QString& caption) const {
    ShowError(caption, QStringLiteral("“") + feature + QStringLiteral("”在本版本中尚未提供。"));
}

bool CEmrError::Confirm(const QString& caption, const QString& text) const { return ui::MessageBox::yesNo(caption, text); }

int CEmrError::AskYesNoAll(const QString& caption, const QString& text) const {
    return ui::MessageBox::yesNoAll(caption, text);
}

int CEmrError::AskYesNoCancel(const QString& caption, const QString& text) const {
    return ui::MessageBox::yesNoCancel(caption, text, ui::Cancel);
}

QString CEmrError::DuplicateText() { return QStringLiteral("该记录已存在（编码或名称与已有的重复），未能保存！"); }

QString CEmrError::DbErrorText(const db::Query& failed) {
    return failed.lastErrorIsDuplicate() ? DuplicateText() : failed.lastError();
}

void CEmrError::ShowDbError(const db::Query& failed) const { ShowError(QStringLiteral("数据库错误"), DbErrorText(failed)); }

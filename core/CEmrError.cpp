/*
 * Passes texts on to the shared message boxes and hands back the user's answer unchanged. Database
 * failures take a longer way: DbErrorText first turns the failed query into wording for the user,
 * which ShowDbError then puts in the error box.
 */
#include "core/CEmrError.h"

#include "core/TDataBase.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/MessageBox.h"

void CEmrError::ShowError(const QString& caption, const QString& text) const { ui::MessageBox::error(caption, text); }

void CEmrError::ShowInfo(const QString& caption, const QString& text) const {
    ui::MessageBox::information(caption, text);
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
    // The two recognised causes are tested before the raw engine text is used. The query must
    // still hold its last error, so call this before running it again.
    if (failed.lastErrorIsDuplicate()) return DuplicateText();
    // Another workstation held the file past the wait: said as a record save says it.
    if (failed.lastErrorIsBusy()) return TDataBase::CommitFailedText(failed.lastError());
    return failed.lastError();
}

void CEmrError::ShowDbError(const db::Query& failed) const { ShowError(QStringLiteral("数据库错误"), DbErrorText(failed)); }

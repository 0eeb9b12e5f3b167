#include "core/CEmrError.h"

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

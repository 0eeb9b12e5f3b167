#pragma once
// The standard boxes of every workstation: the error box and the yes/no question, and the
// further question dialogs of the data module (modal results 6 yes, 7 no, 8 all, 2 cancel).

#include <QString>

namespace db {
class Query;
}

class CEmrError {
public:
    void ShowError(const QString& caption, const QString& text) const;
    // A success or notice: the same box with the information icon instead of the warning.
    void ShowInfo(const QString& caption, const QString& text) const;
    bool Confirm(const QString& caption, const QString& text) const;
    // "是"/"否"/"全部": replace one existing item or all of them.
    int AskYesNoAll(const QString& caption, const QString& text) const;
    // "是"/"否"/"取消" (2): leaving a record page with unsaved changes.
    int AskYesNoCancel(const QString& caption, const QString& text) const;
    // What a failed statement tells the user: a row that would repeat a unique code or name
    // in words, a database another workstation held too long as a busy record save says it,
    // any other failure as the engine gave it.
    static QString DbErrorText(const db::Query& failed);
    static QString DuplicateText();
    void ShowDbError(const db::Query& failed) const;
};

#pragma once
// The record page that the nurse and records office main windows embed (notebook page 1):
// what the main windows ask of the record editor. Until the nurse workstation's record
// editor is part of the build this stand-in keeps the record it was asked to show and
// tells the user that the editor is not there yet; the editor replaces it with the same
// operations.

#include <QString>
#include <QWidget>

class QLabel;

class RecordPageStandIn : public QWidget {
    Q_OBJECT
public:
    // mainWindow receives 4003 and 4004 from the editor.
    RecordPageStandIn(QWidget* owner, QObject* mainWindow);

    virtual bool IsModified() const { return modified_; }
    virtual void SetModified(bool modified) { modified_ = modified; }
    // The silent save before another record is opened.
    virtual void SaveBeforeLeave();
    // The save command.
    virtual void RzToolButton1Click();
    // kind: "护理记录" or "住院病历".
    virtual void OpenRecord(const QString& blbh, const QString& ywyno, const QString& kind);
    // The records office's form: an inpatient record; with no number, the current patient's
    // record of the business item (the front sheet, item "5"), or 4003 to the main window and
    // "该病人没有病案首页！" when there is none.
    virtual void OpenRecord(const QString& blbh, const QString& ywyno);
    virtual void NewFromTemplate(const QString& gsbh, const QString& ywhdno);
    // Empties body, header and footer and clears the modified flag.
    virtual void ClearRecord();

    // The stored record the page shows: its number and kind (both empty for none).
    QString ShownRecord() const { return blbh_; }
    QString ShownKind() const { return kind_; }

    static QString NotProvided() { return QStringLiteral("“病历编辑”在本版本中尚未提供。"); }

    QLabel* Caption = nullptr;

protected:
    QObject* mainWindow_;
    QString blbh_, ywyno_, kind_;
    bool modified_ = false;

private:
    void showState(const QString& what);
};

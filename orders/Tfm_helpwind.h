#pragma once
// "项目输入帮助窗口": the items of an order kind whose pinyin code (or, for some kinds, name,
// Wubi or drug code) begins with what was typed; OK hands back the chosen item's code.

#include <QDialog>
#include <functional>

class QLineEdit;
class QTableWidget;

class Tfm_helpwind : public QDialog {
    Q_OBJECT
public:
    // code: the typed text, trimmed and in upper case. The list is read at once.
    Tfm_helpwind(QWidget* owner, const QString& kind, const QString& code);

    // Shows the window modally, or hands it to the test hook when one is set.
    int Run();
    using Hook = std::function<int(Tfm_helpwind& window)>;
    static void SetHookForTesting(Hook hook);

    // The query of a kind with its bound values; empty text for a kind without a list.
    static QString KindQuery(const QString& kind, const QString& code, QVariantList* values);
    // A setting of the HIS parameter table (empty when missing).
    static QString HisSetting(const QString& key);

    QString Kind;
    QString Code;   // the chosen item's 编号 after OK
    QString Name;   // its 名称
    QLineEdit* Edit1;      // 输入简码
    QTableWidget* Grid1;   // the items

    void Button1Click();   // 确定
    void Button2Click();   // 取消

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // KindQuery with the pattern of the code already made.
    static QString kindQuery(const QString& kind, const QString& like, QVariantList* values);
    void Load(const QString& code);
    void CurrentRowChanged();
    QString ColumnText(int row, const QString& title) const;
};

#pragma once
// "网上模板下载": the browser of the templates that the template web service offers, by
// department, business domain and name, with "下 载" (into the web template table) and
// "预 览" in each row. Downloaded files are kept in "WebTemp" beside the program and used
// again by both buttons while the server offers the same template and version
// ("<file>.ver" beside each says which it is).

#include "design/TWebMbManger.h"

#include <QDialog>
#include <QList>
#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTableWidget;

class Tfm_WebMbManger : public QDialog {
    Q_OBJECT
public:
    // One shown template and the grid row that shows it (-1 until shown).
    struct MyRowDate {
        const WSTemplate* Template = nullptr;
        int row = -1;
    };

    // Makes the client (which fetches the template list) and fills the department and
    // business-domain lists; the grid stays empty until a department or "查询" is chosen.
    explicit Tfm_WebMbManger(QWidget* owner);
    ~Tfm_WebMbManger() override;

    void FormCreate();
    void lst_kbItemClick(int index);
    void suiButton1Click();   // 查询
    void advstrngrd1ButtonClick(int column, int row);

    // The file a template is kept in: its name made a plain file name, in "WebTemp";
    // empty when nothing of the name is left.
    static QString LocalPath(const WSTemplate& t);

    TWebMbManger* Client() const { return client_.get(); }
    const QList<MyRowDate>& Rows() const { return rows_; }

    QListWidget* lst_kb;
    QComboBox* cb_ywy;
    QLineEdit* AdvEdit1;
    QPushButton* suiButton1;
    QTableWidget* advstrngrd1;

private:
    void buildForm();
    void showResult(const QList<const WSTemplate*>& templates);
    // The local file of the template, downloaded when it is not there yet; empty when
    // there is none (refused name, failed or cancelled transfer).
    QString fetch(const WSTemplate& t);
    void preview(const QString& path);

    std::unique_ptr<TWebMbManger> client_;
    QList<MyRowDate> rows_;
};

#pragma once
// What the two dialects share: every dialect operation is built here once; the few
// things the engines spell differently (text of a number, the first characters of a
// code, null as a value, the computed columns, …) come from the dialect's Spelling.
// The workstation decides the earlier forms: its flag column in EMR_YHB, the nursing
// categories, the document list of one table.

#include "core/TDataBase.h"

class CPerson;

class TDialectDataBase : public TDataBase {
public:
    // Holds the stay until the open transaction ends, so that two workstations writing the
    // stay's records (default documents, a new record by name) go one after the other
    // (PostgreSQL; on the local file the immediate transaction holds the whole file).
    virtual void LockStay(const QString& zyh, const QString& ruyuancount);

    enum class Workstation { Doctor, Nurse, RecordsOffice, Administration };

    // The earlier forms read one table in OpenPatientDocuments; its mode argument then
    // names the kind of the list (DocumentKind of the caption "住院病历" or "护理记录").
    static constexpr int MedicalRecords = 0;
    static constexpr int NursingRecords = 1;
    static int DocumentKind(const QString& caption);

    // The flag column of EMR_YHB that lets a user on the workstation.
    static QString FlagColumn(Workstation workstation);
    // The workstation of a product number of table ver (0 doctor, 1 nurse, 2
    // administration, 3 records office).
    static Workstation WorkstationOfProduct(int productNo);

    // The workstation, user and stay the operations work for; unless set, those of the
    // program's data module at the moment of the call.
    void SetWorkstation(Workstation workstation);
    void SetPerson(const CPerson* person) { person_ = person; }
    void SetCurrentStay(const QString& zyh, const QString& ruyuancount);
    Workstation CurrentWorkstation() const;

    bool CheckPassword(const QString& gzkh, const QString& password) override;
    void OpenDoctorUsers(db::Query& query) override;
    void OpenUserDepartment(db::Query& query, const QString& gzkh) override;
    void OpenUserName(db::Query& query, const QString& gzkh) override;
    void OpenPatientDocuments(db::Query& query, const QString& zyh, const QString& ruyuancount,
                              int templateSetMode) override;
    void OpenPatientByBarcode(db::Query& query, const QString& barcode) override;
    void CountDocuments(db::Query& query, const QString& itemId, const QString& zyh) override;
    void OpenItemCategory(db::Query& query, const QString& itemId) override;
    void SearchPatients(db::Query& query, const QStringList& filters) override;
    Statement TemplateListSql(int level, const QString& caption, const QString& rootCaption,
                              const QString& value) override;
    Statement TemplatesOfItemSql(const QString& itemId) override;
    void OpenCategories(db::Query& query, const QString& kbbh, bool onlyEnabled) override;
    void OpenCategoryItemCodes(db::Query& query, const QString& categoryCode, bool onlyEnabled) override;
    void OpenCategoryItems(db::Query& query, const QString& categoryCode, bool onlyEnabled) override;
    void OpenEnabledCategories(db::Query& query, const QString& kbbh, bool onlyEnabled) override;
    void OpenEnabledCategoryItems(db::Query& query, const QString& categoryCode, bool onlyEnabled) override;
    Statement OpenTemplateTree(int level, const QString& value) override;
    void OpenHeaderFooterMarks(db::Query& query, const QString& level, const QString& kind) override;
    void OpenEnabledItems(db::Query& query) override;
    void AppendDepartment(db::Query& query) override;
    void AppendWard(db::Query& query) override;
    QDateTime GetServerTime() override;

    // How the engine spells the few things the dialects write differently; "%1" is the
    // column, "%2" a value.
    struct Spelling {
        QString textOf;         // a number as text
        QString prefix7;        // a code's category part
        QString withoutLast2;   // an item code less its last two characters
        QString nullAs;         // the column, null read as the value
        bool switchFunction = false;   // Switch(test, value, …) instead of case when … end
        QString contains;       // the LIKE operator
        QString numberOrder;    // order of a text key, largest number first
        QString serverTime;     // one row, one column dt
    };

protected:
    TDialectDataBase(const Options& options, const Spelling& spelling);

    // The user and stay in force.
    QString UserName() const;
    QString UserDepartment() const;
    QString UserDepartmentName() const;
    QString StayNo() const;
    QString StayCount() const;

    // An admission count as the value to bind: a whole number when it is one.
    static QVariant CountValue(const QString& ruyuancount);

private:
    void addDefaultDocuments(const QString& zyh, const QString& ruyuancount);
    QString documentRows(const QString& table, int ishljl, bool wholeStay) const;
    QString templateColumns() const;
    QString enabledItemsOf(const QString& categoryFilter) const;
    Statement templateStatement(int level, const QString& rootCaption, const QString& value, bool tree);
    void openCategories(db::Query& query, const QString& kbbh, bool onlyEnabled, bool nursing);
    void openItems(db::Query& query, const QString& columns, const QString& categoryCode, bool onlyEnabled);
    void appendNumbered(db::Query& query, const QString& table);
    bool nursingForm() const;
    QString TextOf(const QString& c) const { return spelling_.textOf.arg(c); }
    QString Prefix7(const QString& c) const { return spelling_.prefix7.arg(c); }
    QString WithoutLast2(const QString& c) const { return spelling_.withoutLast2.arg(c); }
    QString NullAs(const QString& c, const QString& v) const { return spelling_.nullAs.arg(c, v); }
    QString Choose(const QList<std::pair<QString, QString>>& cases) const;   // the first true test wins

    Spelling spelling_;

    bool workstationSet_ = false;
    Workstation workstation_ = Workstation::Doctor;
    const CPerson* person_ = nullptr;
    bool staySet_ = false;
    QString stayNo_, stayCount_;
};

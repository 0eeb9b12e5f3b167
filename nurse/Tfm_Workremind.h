#pragma once
// "工作提醒": for the stays of the beds the logged-in nurse looks after (or, while she has
// none, of her department's ward), every nursing document a quality-control rule asks for
// that the stay does not have yet, with the rule's time requirement, the event it counts
// from, that event's time and the hours left.
// The chosen row's stay goes back to the main window, which then adds a document.

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QTableWidget;
class QToolButton;

namespace nurse {

// One stay of the user's patients.
struct SickInfo {
    QString PeopleName;
    QString ZhuYuanNo;
    QString ChuangHao;
    int ruyuancount = 0;
    QDateTime RuYuanDate;    // invalid: none recorded
    QDateTime ChuYuanDate;   // invalid: not discharged yet
};

// One quality-control rule of the nursing categories.
struct TZhiKongYq {
    QString zkkindNo;
    QString zkkind;
    QString zkdocNo;
    QString zkdoc;
    QString event;
    int eventDay = 0;
    int eventHour = 0;
    int eventKind = 0;   // 1 before, 2 after, 3 every
    QString bz;
};

class Tfm_Workremind : public QDialog {
    Q_OBJECT
public:
    enum Column { NameColumn, BedColumn, NumberColumn, DocumentColumn, RequirementColumn, EventColumn,
                  EventTimeColumn, RemainingColumn };
    // Row data on the name cell: the stay's admission count and the rule's index in yqList.
    static constexpr int CountRole = Qt::UserRole;
    static constexpr int RuleRole = Qt::UserRole + 1;

    // Loads everything: the list is filled before the window shows.
    explicit Tfm_Workremind(QWidget* owner);
    ~Tfm_Workremind() override;

    void FormCreate();
    void LoadPatients();
    void LoadRequirements();
    void BuildReminderList();
    void AddReminderRow(const SickInfo& stay, int rule);

    void RzBmpButton1Click();   // refresh
    void RzBmpButton5Click();   // open the chosen stay
    void RzBmpButton7Click();   // close

    // The texts of a row.
    static QString RequirementText(const TZhiKongYq& rule);
    static int RequiredHours(const TZhiKongYq& rule) { return rule.eventDay * 24 + rule.eventHour; }
    // The time of the rule's event for the stay: invalid when it has not happened yet; the
    // zero date-time when the event is neither admission nor discharge.
    static QDateTime EventTime(const SickInfo& stay, const QString& event);
    static QString EventTimeText(const QDateTime& at);
    static QString RemainingText(const QDateTime& eventTime, int requiredHours, const QDateTime& now);
    static const QDateTime& ZeroDateTime();

    // The present time of the rows (tests replace it); null restores the clock.
    static void SetClock(std::function<QDateTime()> clock);
    static QDateTime Now();

    std::vector<SickInfo> sickList;
    std::vector<TZhiKongYq> yqList;
    QString SelZhuYuanNo;
    QString SelRuYuanCount;

    QToolButton* RzBmpButton1;
    QToolButton* RzBmpButton5;
    QToolButton* RzBmpButton7;
    QTableWidget* AdvListView1;

private:
    void buildForm();
    // The business item codes the stay has a document of, in either record table.
    QStringList writtenItems(const SickInfo& stay);
};

}  // namespace nurse

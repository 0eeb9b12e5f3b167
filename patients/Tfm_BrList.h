#pragma once
// The patient list page "病人列表": filter boxes above a view of patient cards. A click on
// a card makes its stay the data module's current patient and sends WM_EMR_PATIENTCHANGED
// (4002) to the main window. One page serves the doctor, nurse and records office
// workstations through its options.

#include "patients/BrListOptions.h"
#include "patients/PatientFilter.h"
#include "patients/TRoomDate.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <vector>

class DateBox;
class PatientCardModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QModelIndex;
class QPushButton;
class QToolBar;

class Tfm_BrList : public QWidget {
    Q_OBJECT
public:
    using TRoomDate = ::TRoomDate;
    using Options = BrListOptions;

    // mainWindow receives the window messages of the page; it may be set later.
    explicit Tfm_BrList(QWidget* owner, QObject* mainWindow = nullptr, Options options = Options::Doctor());
    ~Tfm_BrList() override;

    void SetMainWindow(QObject* mainWindow) { mainWindow_ = mainWindow; }
    QObject* MainWindow() const { return mainWindow_; }
    const Options& options() const { return options_; }

    // The first filling of the list; runs by itself when the page is first shown.
    void FormShow();
    // Query, then bed order (doctor workstation); the query alone elsewhere. Enter in a
    // filter box and the query button run it, so it always reads the database.
    void RefreshList();
    // Rebuilds the card list from the database; false when the filters were refused
    // (the list then stays as it was).
    bool RunPatientQuery();
    void SortCards();
    // The context menu's orders: 0 time ("时间排序"), 1 name ("名字排序").
    void SetOrderMode(int mode);
    int OrderMode() const { return orderMode_; }

    PatientFilter CurrentFilter() const;
    const std::vector<TRoomDate>& Cards() const;
    PatientCardModel* CardModel() const { return model_; }
    QListView* CardView() const { return ListView1; }
    // Where the patient actions put their buttons; hidden while it holds none.
    QToolBar* ActionBar() const { return actionBar_; }
    // Marks the card of the data module's current stay as the selected one (none when the
    // list does not hold it), without making anything current: for a patient made current
    // elsewhere (a barcode, another page) or a click that was refused.
    void ShowCurrentPatient();
    // The same for a patient made current by a barcode or another page: when the list is on
    // the user's own ward and does not hold that stay, it shows every ward first.
    void RevealCurrentPatient();
    // Reads the archived flags of the cards shown again, so an archiving at another desk
    // shows without a new query; runs by itself when this window comes back to the front.
    // A failed read changes nothing.
    void ShowArchiveStates();
    // The selected card; null when none is.
    const TRoomDate* SelectedCard() const;
    // Whether the charging system discharged the current stay (ChargingCheck::Result);
    // Discharged gives its discharge time.
    int CheckChargingDischarge(QDateTime& time);

signals:
    // This card's stay is the current patient: a click made it so (emitted before 4002 is
    // sent, so the actions can set their captions first), or ShowCurrentPatient found it.
    void PatientSelected(const TRoomDate& card);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildDoctorBar(QWidget* panel);
    void buildWardBar(QWidget* panel);
    QLineEdit* addEdit(QWidget* parent, const QString& name, int width);
    void fillDoctors(const QString& department, bool selectUser);
    void fillDepartments();
    void fillWards();
    // bedOrder: the cards end in bed order.
    bool runQuery(bool bedOrder);
    void ListView1Click(const QModelIndex& index);
    void cb_kbClick(int index);
    void suiImageButton5Click();
    void suiImageButton8Click();
    void showCards(std::vector<TRoomDate> cards);

    Options options_;
    QPointer<QObject> mainWindow_;
    bool shown_ = false;
    int orderMode_ = 0;

    QToolBar* actionBar_ = nullptr;
    QLineEdit* bedEdit_ = nullptr;
    QLineEdit* zyhEdit_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QLineEdit* caseEdit_ = nullptr;
    QLineEdit* diagnosisEdit_ = nullptr;
    QComboBox* stateBox_ = nullptr;
    QComboBox* orderBox_ = nullptr;
    QComboBox* wardBox_ = nullptr;
    QComboBox* cb_doc = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QComboBox* cb_kb = nullptr;
    QComboBox* cb_ksid = nullptr;
    DateBox* dates_[4] = {};   // admission from, to; discharge from, to
    QLabel* Label11 = nullptr;
    QWidget* Panel3 = nullptr;
    QListView* ListView1 = nullptr;
    QMenu* advpmn1 = nullptr;
    PatientCardModel* model_ = nullptr;
};

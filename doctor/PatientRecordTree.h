#pragma once
// The record tree of the main window's left panel "病历列表": the current stay's documents
// grouped by business item (an item with several records becomes a folder), the nurses'
// records under "护理记录", and the stay's chart weeks; records another desk saves for the
// stay show within seconds, and it says when the stay was archived there. A click opens a
// record in the record window; the context menu deletes, continues, merges and renames
// records; the picture button above the tree adds a record from a template. The main
// window forwards its tree operations here.

#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QObject;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class StayDocumentsWatch;
class Tfm_Edit;

class PatientRecordTree : public QWidget {
    Q_OBJECT
public:
    // One entry per document row of the stay; record nodes refer to their entry by its
    // index, so the vector changes only while the tree is empty.
    struct TMydate {
        QString ywhdflbh;   // business category number
        QString ywhdfl;     // business category name
        QString subbh;      // business item number (Emr_ywhdMx.bh)
        QString submc;      // business item name
        QString blbh;       // record number (EMR_BGBLB.BH, EMR_NURSEHULI.BH for nursing records)
        QString blmc;       // record name
        QString ywyno;      // business item id (Emr_ywhdMx.id)
        bool ISHLJL = false;       // a nursing record
        bool FolderMade = false;   // this entry produced a folder node
        bool Placed = false;       // this entry was placed under a folder
    };

    // Node data: the entry index (EntryRole) and the image index of the shared list.
    static constexpr int EntryRole = Qt::UserRole;
    static constexpr int ImageRole = Qt::UserRole + 1;
    static constexpr int ChartRootRole = Qt::UserRole + 2;   // true on the chart root
    static constexpr int FolderImage = 9;
    static constexpr int PatientImage = 11;
    static constexpr int DocumentImage = 14;
    // The caption of the chart root.
    static QString ChartCaption();
    // The caption of the node that holds the nurses' records.
    static QString NursingCaption();
    // The shared image list's picture of an image index (none for the others).
    static QIcon ImageIcon(int image);

    explicit PatientRecordTree(QWidget* parent = nullptr);
    ~PatientRecordTree() override;

    // The record window the tree drives, and the window handle the record-adding dialog
    // reports to (the main window).
    void SetRecordWindow(Tfm_Edit* editor) { editor_ = editor; }
    Tfm_Edit* RecordWindow() const { return editor_; }
    void SetMainWindowHandle(QObject* handle) { mainWindow_ = handle; }

    // Opens the chart window read-only on week N of the current stay. No chart window
    // exists yet: unset, a week node does nothing.
    using ChartWeekOpener = std::function<void(int week)>;
    void SetChartWeekOpener(ChartWeekOpener opener) { chartOpener_ = std::move(opener); }

    // Rebuilds the tree for the data module's current stay.
    void LoadRecordTree();
    void BuildRecordNodes(QTreeWidgetItem* patientRoot);
    // The medical (or nursing) records of one item under its folder.
    void AddRecordChildren(QTreeWidgetItem* folder, const QString& itemId, bool nursing = false);
    // Empties the tree without a rebuild (the current patient was cleared).
    void Clear();
    // Selects the first record node of that record number; no match changes nothing.
    void SelectRecordNode(const QString& recordNumber);

    const std::vector<TMydate>& Entries() const { return entries_; }
    // The entries the next BuildRecordNodes places; only while the tree is empty.
    void SetEntries(std::vector<TMydate> entries);
    // The entry of a node, or null (roots of the chart, week nodes).
    const TMydate* EntryOf(const QTreeWidgetItem* node) const;
    // 0 for a top-level node.
    static int Level(const QTreeWidgetItem* node);

    // --- handlers ---
    void TreeView1Click();
    void TreeView1MouseDown(Qt::MouseButton button, const QPoint& position);
    void suiImageButton6Click();   // new record
    void N8Click();                // "删除病历"
    void N13Click();               // "续写病历"
    void N14Click();               // "合并病历"
    void N6Click();                // "重命名病历"

    // --- controls ---
    QToolButton* suiImageButton6 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QMenu* TreePopMenu = nullptr;
    QAction* N8 = nullptr;
    QAction* N13 = nullptr;
    QAction* N14 = nullptr;
    QAction* N6 = nullptr;

signals:
    // The record window's page of the notebook should be shown (notebook page 1).
    void ShowRecordPage();
    // The stay's archived flag in the database is no longer the one this desk holds
    // (another desk archived or un-archived it, or this one did).
    void StayArchiveChanged(bool archived);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addNursingNodes(QTreeWidgetItem* patientRoot);
    // Another desk saved for the stay: built anew, the record chosen still chosen.
    void reloadKeepingSelection();
    void recreateBasicInformation(const QString& zyh, const QVariant& count);
    int templateSetMode();
    int recordCountOfItem(const QString& itemId, const QString& zyh, const QVariant& count);
    void addChartWeeks(const QString& zyh, const QVariant& count);
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, int entry, int image);
    // The stay's responsible doctor (empty when the stay has no row).
    QString responsibleDoctor();
    bool userIsResponsibleDoctor();
    // The selected node when it stands for one record (no children, an entry).
    const TMydate* selectedRecord(int minimumLevel) const;
    // The selected medical record inside a folder, for the stay's responsible doctor only
    // (anyone else is told so).
    const TMydate* recordInFolderOfOwnStay();
    void openChartWeek(const QTreeWidgetItem* week);

    std::vector<TMydate> entries_;
    Tfm_Edit* editor_ = nullptr;
    QObject* mainWindow_ = nullptr;
    ChartWeekOpener chartOpener_;
    StayDocumentsWatch* watch_ = nullptr;
};

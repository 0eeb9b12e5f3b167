/*
 * Lets the user search web templates by department, business domain and name, then import or
 * preview one from its grid row. The searches go through the client's Filter, and showResult turns
 * the answer into both the grid and rows_, which pairs each template with its row number. A button
 * click comes back as column and row, is looked up in rows_, and goes through fetch, which gives a
 * local file, kept or newly downloaded. Only then do import and preview part ways. The rows hold
 * plain pointers to templates they do not own, so these must stay alive while they are shown.
 */
#include "design/Tfm_WebMbManger.h"

#include "core/ExchangeFile.h"
#include "editor/Tfm_Edit.h"
#include "platform/os/PrivateFile.h"
#include "platform/os/ProgramInfo.h"
#include "platform/os/SafeFileName.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kFolder = QStringLiteral("WebTemp");
// The order is the grid's column order: headers, widths and the texts in showResult follow it by
// position. The first four columns hold text, the last two a button each.
enum Column { Department, Domain, Name, Updated, DownloadColumn, PreviewColumn };

// What the class library shows for a failure nobody caught.
void failure(const QString& text) {
    ui::MessageBox::platform(ui::MessageBox::programTitle(), text, ui::BoxIcon::Critical);
}

}  // namespace

// The order matters: buildForm makes the widgets that the later steps fill, showResult can run
// before the client exists because an empty list asks nothing of it, and FormCreate uses the
// client at once.
Tfm_WebMbManger::Tfm_WebMbManger(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Tfm_WebMbManger"));
    buildForm();
    showResult({});
    client_ = std::make_unique<TWebMbManger>();
    FormCreate();
}

Tfm_WebMbManger::~Tfm_WebMbManger() = default;

void Tfm_WebMbManger::buildForm() {
    setWindowTitle(QStringLiteral("网上模板下载"));
    resize(1024, 700);
    setWindowState(windowState() | Qt::WindowMaximized);

    lst_kb = new QListWidget(this);
    lst_kb->setFont(QFont(QStringLiteral("宋体"), 14));
    lst_kb->setMinimumWidth(180);
    auto* left = new QVBoxLayout;
    auto* header = new QLabel(QStringLiteral("<b>科室分类</b>"), this);
    header->setAlignment(Qt::AlignCenter);
    left->addWidget(header);
    left->addWidget(lst_kb, 1);

    cb_ywy = new QComboBox(this);
    cb_ywy->setEditable(true);
    cb_ywy->setMinimumWidth(160);
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setMinimumWidth(200);
    suiButton1 = new QPushButton(QStringLiteral("查询"), this);
    // Push buttons in a dialog are auto-default, so Enter in an edit field could press one.
    // Turning this off here and on the row buttons keeps Enter from starting a search or a
    // download.
    suiButton1->setAutoDefault(false);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("业务域"), this));
    top->addWidget(cb_ywy);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("模板名称"), this));
    top->addWidget(AdvEdit1);
    top->addWidget(suiButton1);
    top->addStretch();

    advstrngrd1 = new QTableWidget(1, 6, this);
    advstrngrd1->setHorizontalHeaderLabels({QStringLiteral("科  室"), QStringLiteral("业务域"), QStringLiteral("模板"),
                                            QStringLiteral("更新时间"), QStringLiteral("下载"), QStringLiteral("预览")});
    advstrngrd1->horizontalHeader()->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    const int widths[] = {92, 135, 308, 139, 88, 90};
    for (int c = 0; c < 6; ++c) advstrngrd1->setColumnWidth(c, widths[c]);
    advstrngrd1->verticalHeader()->hide();
    advstrngrd1->setSelectionBehavior(QAbstractItemView::SelectRows);
    advstrngrd1->setSelectionMode(QAbstractItemView::SingleSelection);
    advstrngrd1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* right = new QVBoxLayout;
    right->addLayout(top);
    right->addWidget(advstrngrd1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    // Click and activation both lead to the same search, so the list also works from the keyboard.
    // Where one action raises both signals, the grid is just filled twice with the same result.
    connect(lst_kb, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { lst_kbItemClick(lst_kb->row(item)); });
    connect(lst_kb, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { lst_kbItemClick(lst_kb->row(item)); });
    connect(suiButton1, &QPushButton::clicked, this, [this] { suiButton1Click(); });
}

// Empties both lists first, then fills departments before domains. The first failure is shown and
// ends the filling, so a failed GetField leaves the departments usable and the domain list empty.
void Tfm_WebMbManger::FormCreate() {
    lst_kb->clear();
    cb_ywy->clear();
    // Without a service the client has told why already.
    if (!client_->HasService()) return;
    QList<WSKV> entries;
    if (!client_->GetKind(entries)) return failure(client_->Error());
    for (const WSKV& e : entries) lst_kb->addItem(e.Key);
    if (!client_->GetField(entries)) return failure(client_->Error());
    for (const WSKV& e : entries) cb_ywy->addItem(e.Key);
    // A combo box selects its first entry as soon as one is added. Clearing index and text makes
    // the searches pass an empty domain until the user picks or types one.
    cb_ywy->setCurrentIndex(-1);
    cb_ywy->setEditText(QString());
}

// Searches with the department given by the index, together with whatever the domain and name
// fields hold at that moment. An index outside the list is ignored.
void Tfm_WebMbManger::lst_kbItemClick(int index) {
    if (index < 0 || index >= lst_kb->count()) return;
    showResult(client_->Filter(lst_kb->item(index)->text(), cb_ywy->currentText(), AdvEdit1->text()));
}

// A list can have a current item that is not selected, so both are checked; without a selected
// department the search passes an empty one.
void Tfm_WebMbManger::suiButton1Click() {
    QListWidgetItem* item = lst_kb->currentItem();
    showResult(client_->Filter(item && item->isSelected() ? item->text() : QString(), cb_ywy->currentText(),
                               AdvEdit1->text()));
}

// Replaces the whole result. rows_ is rebuilt before the grid, and each entry gets its row number
// only once its cells are in place, so a click can be traced back to its template.
void Tfm_WebMbManger::showResult(const QList<const WSTemplate*>& templates) {
    rows_.clear();
    for (const WSTemplate* t : templates) rows_.append({t, -1});
    // Painting is held back while rows and buttons are built, and line by line flicker avoided; it
    // must be switched on again at the end.
    advstrngrd1->setUpdatesEnabled(false);
    advstrngrd1->clearContents();
    // The grid keeps at least one row: 0 templates give one row without an entry in rows_, 5
    // templates give 5 rows.
    advstrngrd1->setRowCount(qMax(1, int(rows_.size())));
    for (int i = 0; i < rows_.size(); ++i) {
        const WSTemplate& t = *rows_[i].Template;
        const QString texts[] = {t.TKind, t.TField, t.DisplayName(), t.TAddDate};
        for (int c = 0; c < 4; ++c) advstrngrd1->setItem(i, c, new QTableWidgetItem(texts[c]));
        for (const int column : {int(DownloadColumn), int(PreviewColumn)}) {
            auto* cell = new QWidget;
            auto* box = new QHBoxLayout(cell);
            box->setContentsMargins(1, 1, 1, 1);
            auto* button = new QPushButton(column == DownloadColumn ? QStringLiteral("下 载") : QStringLiteral("预 览"), cell);
            button->setAutoDefault(false);
            box->addWidget(button);
            // The button remembers its column and row number, not the template, so the click finds
            // the template through rows_ as it stands then.
            connect(button, &QPushButton::clicked, this, [this, column, i] { advstrngrd1ButtonClick(column, i); });
            advstrngrd1->setCellWidget(i, column, cell);
        }
        rows_[i].row = i;
    }
    advstrngrd1->setUpdatesEnabled(true);
}

// The name is trimmed after it is made a file name, and "." is refused because it would mean the
// folder itself. Templates with equal names share one path; the stamp written by fetch tells whose
// content lies there.
QString Tfm_WebMbManger::LocalPath(const WSTemplate& t) {
    const QString name = os::safeFileName(t.TName).trimmed();
    if (name.isEmpty() || name == QLatin1String(".")) return {};
    return QDir(os::programFile(kFolder)).filePath(name);
}

QString Tfm_WebMbManger::fetch(const WSTemplate& t) {
    const QString path = LocalPath(t);
    if (path.isEmpty()) {
        ui::MessageBox::platform(QStringLiteral("提示"), QStringLiteral("模板名称不能用作文件名：") + t.TName,
                                 ui::BoxIcon::Information);
        return {};
    }
    // A kept file serves only while the server offers the same template in the same
    // version from the same place; else it is fetched anew.
    const QByteArray stamp = (t.TName + QLatin1Char('\n') + t.TAddDate + QLatin1Char('\n') + t.DownloadPath).toUtf8();
    // The stamp lies beside the template under the same name plus ".ver".
    const QString stampFile = path + QStringLiteral(".ver");
    QFile kept(stampFile);
    // One byte more than the stamp is asked for, so a longer file that merely begins with it does
    // not match: for a stamp of 40 bytes, a file of 45 yields 41 and is rejected.
    if (QFileInfo(path).isFile() && kept.open(QIODevice::ReadOnly) && kept.read(stamp.size() + 1) == stamp) return path;
    // Closed before the removal below, since some systems refuse to delete an open file.
    kept.close();
    if (ExchangeFile::Folder(kFolder).isEmpty()) return {};
    // The old stamp goes before the transfer starts. If it stayed and the transfer broke off, it
    // could vouch for a file that no longer matches it.
    QFile::remove(stampFile);
    if (!TWebMbManger::DownloadFile(t.DownloadPath, path)) return {};
    QFile out;
    // The stamp is written only after a complete download. If it cannot be written, the file still
    // serves this time and is fetched again next time.
    if (os::openPrivateFile(out, stampFile)) out.write(stamp);
    return path;
}

void Tfm_WebMbManger::advstrngrd1ButtonClick(int column, int row) {
    const MyRowDate* found = nullptr;
    for (const MyRowDate& r : rows_)
        if (r.row == row) found = &r;
    // Clicks without an entry in rows_, or on another column, end here, before anything is
    // downloaded.
    if (!found || (column != DownloadColumn && column != PreviewColumn)) return;
    // An empty path ends the click without a further message from here; both buttons need the
    // local file first.
    const QString path = fetch(*found->Template);
    if (path.isEmpty()) return;
    if (column == PreviewColumn) {
        preview(path);
    } else if (client_->ImportTemplateFile(path)) {
        ui::MessageBox::platform(QStringLiteral("提示"), QStringLiteral("导入成功"), ui::BoxIcon::Information);
    }
}

// Shows the file in an editor inside a modal window and returns when that closes. The window lives
// on the stack and owns the editor, so both are gone afterwards.
void Tfm_WebMbManger::preview(const QString& path) {
    QDialog window(this);
    window.setObjectName(QStringLiteral("WebTemplatePreview"));
    window.setWindowTitle(QStringLiteral("预览网上模版"));
    window.resize(900, 700);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* editor = new Tfm_Edit(&window, nullptr);
    editor->AdvToolBar4->hide();
    layout->addWidget(editor);
    // Loaded before exec, which blocks until the window is closed.
    editor->PreviewTemplateFile(path);
    window.exec();
}

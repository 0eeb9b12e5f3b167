/*
 * Shows the vital-sign chart of one stay in a scroll area and lets the user choose page, zoom and
 * paper, print, and open the form for the readings. build() makes the widgets and then the TTWD
 * that draws into Image1; the handlers read the controls and hand their values to it, with
 * Redraw() as the common way to a new picture. As a dialog it draws first from a timer and closes
 * on "返回"; embedded, it draws again at each showing and sends notify_ a message instead. The paper
 * controls exist only with options_.paperChoice, so code that touches them must stay behind that
 * option.
 */
#include "chart/Tfm_twd.h"

#include "chart/TTWD.h"
#include "chart/Tfm_twdDateEdt.h"
#include "chart/TwdImage.h"
#include "core/CEmrError.h"
#include "core/ConfigManage.h"
#include "core/EmrMessages.h"
#include "platform/ui/WindowMessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The paper chosen last, kept in "ConfigEMR.ini".
const QString PaperSection = QStringLiteral("Chart");
const QString A4 = QStringLiteral("A4"), K16 = QStringLiteral("16K");

// Without a settings file the default comes back, so callers get a usable text either way.
QString keptText(const QString& key, const QString& def) {
    TIniFile* ini = ConfigManage::IniFile();
    return ini ? ini->ReadString(PaperSection, key, def) : def;
}

// Without a settings file the value is dropped silently, and keptText goes on returning its
// defaults.
void keep(const QString& key, const QString& value) {
    if (TIniFile* ini = ConfigManage::IniFile()) ini->WriteString(PaperSection, key, value);
}

}  // namespace

Tfm_twd::Tfm_twd(QWidget* owner, QObject* notify, const QString& zyh, int ruyuancount, const ChartOptions& options)
    : QDialog(owner), notify_(notify), zyh_(zyh), ruyuancount_(ruyuancount), options_(options) {
    build();
}

Tfm_twd::Tfm_twd(QWidget* owner, QObject* notify, const QString& zyh, const QString& ruyuancount,
                 const ChartOptions& options)
    : QDialog(owner), notify_(notify), zyh_(zyh), options_(options) {
    bool ok = false;
    // toInt gives 0 for a text that is no number, so the flag decides and 1 takes its place: " 2 "
    // gives 2, "" gives 1. This has to be settled before build(), which passes the count to TTWD.
    ruyuancount_ = ruyuancount.trimmed().toInt(&ok);
    if (!ok) ruyuancount_ = 1;
    build();
}

// Defined here because the header only declares TTWD, and the unique_ptr needs the complete type
// to delete it. Members go before the base class, so twd_ is destroyed while Image1, a child
// widget, still exists.
Tfm_twd::~Tfm_twd() = default;

void Tfm_twd::build() {
    setWindowTitle(QStringLiteral("体温单"));
    // A QDialog is a window of its own by default; with this flag it sits inside its owner as a
    // plain child.
    if (options_.embedded) setWindowFlags(Qt::Widget);

    Panel1 = new QWidget(this);
    suiButton1 = new QPushButton(QStringLiteral("数据编辑"), Panel1);
    lb_ViewOnly = new QLabel(Panel1);
    lb_ViewOnly->setEnabled(false);
    lb_ViewOnly->hide();
    suiButton2 = new QPushButton(QStringLiteral("打印"), Panel1);
    // Stays null without the paper choice, so each use below tests it first.
    if (options_.paperChoice) btn_Preview = new QPushButton(QStringLiteral("打印预览"), Panel1);
    Label1 = new QLabel(QStringLiteral("周数:"), Panel1);   // as the record trees' "第N周"
    cb_Zhoushu = new QComboBox(Panel1);
    Label2 = new QLabel(QStringLiteral("缩放"), Panel1);
    cb_per = new QComboBox(Panel1);
    for (const char* z : {"25", "50", "75", "100", "125", "150", "175", "200"}) cb_per->addItem(QString::fromLatin1(z));
    cb_per->setCurrentText(QStringLiteral("200"));
    CheckBox1 = new QCheckBox(QStringLiteral("从入院当日起计算天数"), Panel1);
    // Ticked also where there is no box: the records office counts the days of the stay as
    // the other desks do at first.
    CheckBox1->setChecked(true);
    CheckBox1->setVisible(options_.countFromAdmissionBox);
    suiButton4 = new QPushButton(QStringLiteral("保存到病历"), Panel1);
    suiButton4->hide();
    suiButton3 = new QPushButton(QStringLiteral("返回"), Panel1);

    auto* bar = new QHBoxLayout(Panel1);
    bar->addWidget(suiButton1);
    bar->addWidget(lb_ViewOnly);
    bar->addWidget(suiButton2);
    if (btn_Preview) bar->addWidget(btn_Preview);
    bar->addSpacing(12);
    bar->addWidget(Label1);
    bar->addWidget(cb_Zhoushu);
    bar->addWidget(Label2);
    bar->addWidget(cb_per);
    if (options_.paperChoice) {
        cb_Paper = new QComboBox(Panel1);
        cb_Paper->addItems({A4, K16});
        edt_Width = new QLineEdit(Panel1);
        edt_Height = new QLineEdit(Panel1);
        for (QLineEdit* e : {edt_Width, edt_Height}) {
            // One decimal is allowed, up to 10000. The validator still lets a field be left empty
            // or at 0; paperSize() refuses those before printing.
            e->setValidator(new QDoubleValidator(0, 10000, 1, e));
            e->setMaximumWidth(60);
        }
        bar->addWidget(new QLabel(QStringLiteral("纸张"), Panel1));
        bar->addWidget(cb_Paper);
        bar->addWidget(new QLabel(QStringLiteral("宽"), Panel1));
        bar->addWidget(edt_Width);
        bar->addWidget(new QLabel(QStringLiteral("高"), Panel1));
        bar->addWidget(edt_Height);
        bar->addWidget(new QLabel(QStringLiteral("单位:毫米"), Panel1));
        const QString kept = keptText(QStringLiteral("Paper"), K16);
        cb_Paper->setCurrentText(kept == A4 ? A4 : K16);
        // Called by hand because setting the text from code does not emit activated, and the size
        // fields would stay empty.
        cb_PaperChange();
        connect(cb_Paper, &QComboBox::activated, this, [this] {
            // The sizes are changed before they are kept. In the other order a switch from A4 to
            // 16K would store A4's 210 and 297 as the 16K size.
            cb_PaperChange();
            keepPaper();
        });
    }
    bar->addWidget(CheckBox1);
    bar->addWidget(suiButton4);
    bar->addStretch();
    bar->addWidget(suiButton3);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setBackgroundRole(QPalette::Base);
    ScrollBox1->setStyleSheet(QStringLiteral("QScrollArea { background: white; }"));
    ScrollBox1->viewport()->setStyleSheet(QStringLiteral("background: white;"));
    Image1 = new TwdImage;
    Image1->resize(793, 1122);   // an A4 page at 96 dots per inch
    ScrollBox1->setWidget(Image1);
    ScrollBox1->setWidgetResizable(false);
    Edit1 = new QLineEdit(ScrollBox1->viewport());
    // No width, so it is not seen but can still hold the focus.
    Edit1->setGeometry(0, 0, 0, 20);
    tmr1 = new QTimer(this);
    tmr1->setInterval(500);
    tmr1->setSingleShot(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(ScrollBox1, 1);
    if (!options_.embedded) {
        // A window of its own fills the work area of the screen.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    }

    // Enter in the page or zoom list chooses there, and opens nothing.
    for (QPushButton* b : Panel1->findChildren<QPushButton*>()) b->setAutoDefault(false);
    connect(suiButton1, &QPushButton::clicked, this, &Tfm_twd::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, &Tfm_twd::suiButton2Click);
    if (btn_Preview) connect(btn_Preview, &QPushButton::clicked, this, &Tfm_twd::btn_PreviewClick);
    connect(suiButton3, &QPushButton::clicked, this, &Tfm_twd::suiButton3Click);
    connect(suiButton4, &QPushButton::clicked, this, &Tfm_twd::suiButton4Click);
    // activated is emitted for a choice by the user only. FillPages(), SelectPage() and the zoom
    // set from code therefore draw nothing themselves, and Redraw() has to follow them.
    connect(cb_Zhoushu, &QComboBox::activated, this, &Tfm_twd::cb_ZhoushuChange);
    connect(cb_per, &QComboBox::activated, this, &Tfm_twd::cb_perChange);
    connect(CheckBox1, &QCheckBox::clicked, this, &Tfm_twd::CheckBox1Click);
    connect(tmr1, &QTimer::timeout, this, &Tfm_twd::tmr1Timer);
    // The wheel is caught at each of these widgets, since whichever lies under the pointer or has
    // the focus gets the event first.
    for (QWidget* w : {static_cast<QWidget*>(ScrollBox1->viewport()), static_cast<QWidget*>(Image1),
                       static_cast<QWidget*>(Edit1), static_cast<QWidget*>(cb_Zhoushu), static_cast<QWidget*>(cb_per)})
        w->installEventFilter(this);

    // Made after the widgets, as it takes Image1, and before FillPages(), which asks it for the
    // page count.
    twd_ = std::make_unique<TTWD>(Image1, zyh_, ruyuancount_, options_);
    FillPages();
    if (options_.embedded)
        Redraw();   // the last page at once; each showing then sets 100 %
    else
        tmr1->start();
}

// Three pages give "1", "2", "3" with index 2 chosen. With no pages the list stays empty and
// Redraw() falls back to page 1.
void Tfm_twd::FillPages() {
    cb_Zhoushu->clear();
    const int pages = twd_->PageCount();
    for (int p = 1; p <= pages; ++p) cb_Zhoushu->addItem(QString::number(p));
    if (pages > 0) cb_Zhoushu->setCurrentIndex(pages - 1);
}

void Tfm_twd::SelectPage(int page) {
    // A page outside the list is ignored and the earlier choice stays. Nothing is drawn here: a
    // page chosen before showing is drawn by the timer or by showEvent().
    if (page >= 1 && page <= cb_Zhoushu->count()) cb_Zhoushu->setCurrentIndex(page - 1);
}

void Tfm_twd::ViewOnly(const QString& why) {
    for (QWidget* w : {static_cast<QWidget*>(suiButton1), static_cast<QWidget*>(CheckBox1),
                       static_cast<QWidget*>(suiButton4)})
        w->setEnabled(false);
    suiButton1->setToolTip(why);
    lb_ViewOnly->setText(why);
    lb_ViewOnly->show();
}

// An empty or unreadable choice falls back to page 1 and 100 %, so the renderer gets a number in
// either case.
void Tfm_twd::Redraw() {
    bool ok = false;
    int page = cb_Zhoushu->currentText().toInt(&ok);
    if (!ok) page = 1;
    int zoom = cb_per->currentText().toInt(&ok);
    if (!ok) zoom = 100;
    twd_->ShowPage(page, zoom, CheckBox1->isChecked());
}

// Draws twice: first at the zoom the list holds, which build() set to 200, then at 100, where the
// zoom list is left.
void Tfm_twd::tmr1Timer() {
    tmr1->stop();
    Redraw();
    cb_per->setCurrentText(QStringLiteral("100"));
    Redraw();
}

void Tfm_twd::cb_ZhoushuChange() {
    Redraw();
    // With the focus gone from the list, the next wheel turn scrolls the chart instead of changing
    // the page; see eventFilter().
    Edit1->setFocus();
}

void Tfm_twd::cb_perChange() {
    Redraw();
    Edit1->setFocus();
}

void Tfm_twd::CheckBox1Click() { Redraw(); }

// A4 is fixed at 210 x 297 and locked. 16K takes the kept size, or 184 x 260 when none is kept,
// and can be typed over.
void Tfm_twd::cb_PaperChange() {
    const bool k16 = cb_Paper->currentText() == K16;
    edt_Width->setText(k16 ? keptText(QStringLiteral("PaperWidth"), QStringLiteral("184")) : QStringLiteral("210"));
    edt_Height->setText(k16 ? keptText(QStringLiteral("PaperHeight"), QStringLiteral("260")) : QStringLiteral("297"));
    edt_Width->setReadOnly(!k16);
    edt_Height->setReadOnly(!k16);
}

void Tfm_twd::keepPaper() {
    keep(QStringLiteral("Paper"), cb_Paper->currentText());
    // A4's size is not written, so choosing A4 leaves the last 16K size in the settings for the
    // next switch back.
    if (cb_Paper->currentText() != K16) return;
    keep(QStringLiteral("PaperWidth"), edt_Width->text().trimmed());
    keep(QStringLiteral("PaperHeight"), edt_Height->text().trimmed());
}

// An empty or unreadable field converts to 0 and is refused with the message. Both arguments are
// written even then, so callers must look at the result before using them.
bool Tfm_twd::paperSize(double& width, double& height) {
    width = edt_Width->text().trimmed().toDouble();
    height = edt_Height->text().trimmed().toDouble();
    if (width > 0 && height > 0) return true;
    CEmrError().ShowError(QStringLiteral("错误："), QStringLiteral("打印尺寸宽或高不能为空！"));
    return false;
}

void Tfm_twd::suiButton1Click() {
    {
        // The block ends the entry form before the redraw; its destructor takes its event filter
        // off the application.
        Tfm_twdDateEdt entry(this, zyh_, ruyuancount_, options_);
        entry.exec();
    }
    // The entry may have changed the number of pages, so the list is built anew, which also moves
    // the choice to the last page.
    FillPages();
    Redraw();
}

void Tfm_twd::suiButton2Click() {
    if (!options_.paperChoice) {
        twd_->Print(this);
        // Without the paper choice the size fields are null and must not be reached.
        return;
    }
    double w = 0, h = 0;
    if (!paperSize(w, h)) return;
    keepPaper();
    twd_->Print(this, cb_Paper->currentText(), w, h);
}

void Tfm_twd::btn_PreviewClick() {
    double w = 0, h = 0;
    if (!paperSize(w, h)) return;
    keepPaper();
    twd_->Preview(this, cb_Paper->currentText(), w, h);
}

void Tfm_twd::suiButton3Click() {
    if (!options_.embedded) {
        reject();
        return;
    }
    // Goes back to the last page without drawing; showEvent() draws it when the page is shown
    // again.
    FillPages();
    if (notify_) ui::WindowMessage::send(notify_, WM_EMR_SELECTRECORD, 0, 0);
}

void Tfm_twd::reject() {
    if (!options_.embedded) QDialog::reject();
}

void Tfm_twd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (options_.embedded) {
        cb_per->setCurrentText(QStringLiteral("100"));
        Redraw();
    }
}

void Tfm_twd::FormMouseWheel(const QPoint& delta) {
    // A notch (120) scrolls as far as in any other window: the system's lines a notch,
    // towards the end for a wheel turned towards the user; a sideways wheel sideways.
    const auto scroll = [](QScrollBar* bar, int d) {
        // One notch of 120 with 3 lines and a step of 20 moves 120 * 3 * 20 / 120 = 60. Dividing
        // last keeps the small steps of a fine wheel: 15 gives 7, where 15 / 120 first would give
        // 0. setValue keeps the result within the bar's range.
        bar->setValue(bar->value() - d * QApplication::wheelScrollLines() * bar->singleStep() / 120);
    };
    scroll(ScrollBox1->verticalScrollBar(), delta.y());
    scroll(ScrollBox1->horizontalScrollBar(), delta.x());
}

bool Tfm_twd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        // A combo turns only while it has the focus; elsewhere the wheel scrolls the chart.
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (combo && combo->hasFocus()) return false;
        FormMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta());
        // Consumed, or the scroll area would scroll a second time for the same turn.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

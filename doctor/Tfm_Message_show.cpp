/*
 * Shows one message text in a small frameless window that slides up into the bottom right corner
 * of the primary screen. A timer sends the window a step message, which event hands to WndProc,
 * and WndProc moves it until FinalPlace is reached. The window knows nothing of the message list:
 * its owner fills mmo1, connects the browse buttons and listens for Closed.
 */
#include "doctor/Tfm_Message_show.h"

#include "core/EmrMessages.h"
#include "platform/ui/WindowMessage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

constexpr int kStepMs = 20;
constexpr int kStepPixels = 2;

QRect workArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

// Without the window manager's frame, so the window's size is the size placed in the
// corner; the caption line and its close button are the pop-up's own.
Tfm_Message_show::Tfm_Message_show(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Tfm_Message_show"));
    setWindowTitle(QStringLiteral("Pavrel电子病历"));
    setFixedSize(444, 244);
    // A plain QWidget subclass paints a style sheet background only with this attribute; the
    // sheet's selector relies on the object name set above.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#Tfm_Message_show { background: #f4f8fd; border: 1px solid #4a78b5; }"));
    auto* layout = new QGridLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    Label1 = new QLabel(QStringLiteral("Pavrel电子病历"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    mmo1 = new QPlainTextEdit(this);
    mmo1->setObjectName(QStringLiteral("mmo1"));
    mmo1->setReadOnly(true);
    suiButton1 = new QPushButton(QStringLiteral("前一条"), this);
    suiButton1->setObjectName(QStringLiteral("suiButton1"));
    suiButton2 = new QPushButton(QStringLiteral("后一条"), this);
    suiButton2->setObjectName(QStringLiteral("suiButton2"));
    btn_close = new QToolButton(this);
    btn_close->setObjectName(QStringLiteral("btn_close"));
    btn_close->setText(QStringLiteral("×"));
    btn_close->setAutoRaise(true);
    connect(btn_close, &QToolButton::clicked, this, &QWidget::close);
    layout->addWidget(Image1, 0, 0);
    layout->addWidget(Label1, 0, 1, 1, 2);
    layout->addWidget(btn_close, 0, 3, Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(mmo1, 1, 0, 1, 4);
    layout->addWidget(suiButton1, 2, 2);
    layout->addWidget(suiButton2, 2, 3);
    layout->setColumnStretch(1, 1);

    // Top edge at the bottom of the work area, right edge at its right edge.
    const QRect area = workArea();
    // Needs the fixed size set above. In a work area of 1920 by 1040 at the origin it starts at
    // (1476, 1040) and ends at (1476, 796): 122 steps of 2 pixels, about 2.4 seconds. The timer
    // starts with construction, not with a show.
    move(area.x() + area.width() - width(), area.y() + area.height());
    slide_ = new QTimer(this);
    slide_->setInterval(kStepMs);
    connect(slide_, &QTimer::timeout, this, [this] { ui::WindowMessage::send(this, WM_EMR_POPUPSTEP); });
    slide_->start();
}

QPoint Tfm_Message_show::FinalPlace() const {
    const QRect area = workArea();
    return {area.x() + area.width() - width(), area.y() + area.height() - height()};
}

void Tfm_Message_show::ShowBesideModal() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == this) modal = nullptr;
    winId();   // makes the window handle
    // Qt blocks input to windows outside the active modal dialog, except those whose transient
    // parent is that dialog, so this keeps the pop-up's buttons usable. Without a dialog the
    // parent is reset, dropping an earlier one. The handle exists only after winId().
    if (QWindow* w = windowHandle()) w->setTransientParent(modal ? modal->window()->windowHandle() : nullptr);
    show();
    raise();
}

bool Tfm_Message_show::Sliding() const { return slide_->isActive(); }

bool Tfm_Message_show::event(QEvent* e) {
    if (e->type() == ui::WindowMessage::eventType()) WndProc(static_cast<ui::WindowMessage*>(e)->message());
    return QWidget::event(e);
}

void Tfm_Message_show::WndProc(int message) {
    if (message != WM_EMR_POPUPSTEP) return;
    move(x(), y() - kStepPixels);
    // The target is worked out anew at each step, so a work area that changes during the slide is
    // followed; <= also stops a step that overshoots.
    if (y() <= FinalPlace().y()) slide_->stop();
}

// Closing only hides the widget, so it can be shown again. Closed makes TEmr_Message forget its
// list; a plain hide() does not come through here.
void Tfm_Message_show::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    emit Closed();
}

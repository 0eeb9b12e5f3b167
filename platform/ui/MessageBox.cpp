/*
 * Builds each standard box as a BoxRequest and sends it through MessageBox::show, which alone
 * decides who answers it. An active MessageBoxHook comes first, then showFields for the kinds with
 * entry fields, then showMessage for the rest. The request travels by reference, so typed values
 * come back in value1 and value2, and the public methods copy them to the caller only after Ok.
 * The parent window and the program title are function-local statics shared by all boxes.
 */
#include "platform/ui/MessageBox.h"

#include "platform/ui/MessageBoxHook.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Holds the parent weakly: when that widget is destroyed the pointer turns null, and later boxes
// simply open without a parent.
QPointer<QWidget>& parentWindow() {
    static QPointer<QWidget> parent;
    return parent;
}

QMessageBox::Icon qtIcon(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::Critical: return QMessageBox::Critical;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The role tells Qt how a button behaves and where it is placed, not what it returns. The default
// branch takes Cancel and any other number a caller of yesNoCancel passes as cancelResult.
QMessageBox::ButtonRole roleOf(int result) {
    switch (result) {
    case Ok:
    case Yes:
    case Retry:
    case All: return QMessageBox::AcceptRole;
    case No: return QMessageBox::NoRole;
    default: return QMessageBox::RejectRole;
    }
}

// Runs a QMessageBox with the request's own buttons and turns the clicked one back into its
// result.
int showMessage(const BoxRequest& request) {
    const QString caption = MessageBox::ShownCaption(request.caption);
    QMessageBox box(qtIcon(request.icon), caption, request.text, QMessageBox::NoButton, parentWindow().data());
    // With custom buttons the value of exec() is not one of our results, so each button is
    // remembered with its number and looked up through clickedButton() afterwards.
    QList<QPair<QAbstractButton*, int>> map;
    for (const BoxButton& b : request.buttons) map.append({box.addButton(b.text, roleOf(b.result)), b.result});
    // A short text makes a box so narrow that the frame cuts its caption ("提…"): the box is
    // kept as wide as the caption plus the frame's own buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(MessageBox::CaptionWidth(caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    for (const auto& [button, result] : map)
        if (box.clickedButton() == button) return result;
    return Cancel;
}

// Runs a small form with one or two entry fields. The request is written only after the dialog was
// accepted, so a cancelled box leaves its values as they were.
int showFields(BoxRequest& request) {
    QDialog dialog(parentWindow().data());
    dialog.setWindowTitle(MessageBox::ShownCaption(request.caption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto* edit1 = new QLineEdit(request.value1, &dialog);
    QLineEdit* edit2 = nullptr;
    form->addRow(request.label1, edit1);
    // In a password box the first field is the user name and stays readable, although password()
    // sets masked; the flag counts only for the box with a single field.
    if (request.kind == BoxKind::Password) {
        edit2 = new QLineEdit(request.value2, &dialog);
        edit2->setEchoMode(QLineEdit::Password);
        form->addRow(request.label2, edit2);
    } else if (request.masked) {
        edit1->setEchoMode(QLineEdit::Password);
    }
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return Cancel;
    request.value1 = edit1->text();
    // edit2 exists only for the Password kind; otherwise value2 is left alone.
    if (edit2) request.value2 = edit2->text();
    return Ok;
}

BoxRequest message(BoxKind kind, const QString& caption, const QString& text, BoxIcon icon,
                   QList<BoxButton> buttons) {
    BoxRequest r;
    r.kind = kind;
    r.caption = caption;
    r.text = text;
    r.icon = icon;
    r.buttons = std::move(buttons);
    return r;
}

const QString kOk = QStringLiteral("确定");
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

}  // namespace

// For example, a caption measuring 100 pixels gives 100 * 3 / 2 + 160 = 310.
int MessageBox::CaptionWidth(const QString& caption) {
    // The title font is about the application font; the room for the frame's icon and its
    // minimise and close buttons is allowed on top.
    return QFontMetrics(QApplication::font()).horizontalAdvance(caption) * 3 / 2 + 160;
}

// Takes off blanks and any run of closing colons, full-width (0xFF1A) or ASCII. The second trim is
// for a blank before the colon: "错误 :" becomes "错误 " and then "错误".
QString MessageBox::ShownCaption(const QString& caption) {
    QString shown = caption.trimmed();
    while (shown.endsWith(QChar(0xFF1A)) || shown.endsWith(QLatin1Char(':'))) shown.chop(1);
    return shown.trimmed();
}

// The hook must be asked before any widget is made, so that a run under a hook never enters a
// modal loop.
int MessageBox::show(BoxRequest& request) {
    if (MessageBoxHook* hook = MessageBoxHook::active()) return hook->answer(request);
    if (request.kind == BoxKind::Input || request.kind == BoxKind::Password) return showFields(request);
    return showMessage(request);
}

void MessageBox::error(const QString& caption, const QString& text) {
    BoxRequest r = message(BoxKind::Error, caption, text, BoxIcon::Warning, {{kOk, Ok}});
    show(r);
}

void MessageBox::information(const QString& caption, const QString& text) {
    BoxRequest r = message(BoxKind::Information, caption, text, BoxIcon::Information, {{kOk, Ok}});
    show(r);
}

bool MessageBox::yesNo(const QString& caption, const QString& text) {
    BoxRequest r = message(BoxKind::YesNo, caption, text, BoxIcon::Information, {{kYes, Yes}, {kNo, No}});
    return show(r) == Yes;
}

int MessageBox::yesNoAll(const QString& caption, const QString& text) {
    BoxRequest r = message(BoxKind::YesNoAll, caption, text, BoxIcon::Information,
                           {{kYes, Yes}, {kNo, No}, {QStringLiteral("全部"), All}});
    return show(r);
}

// The button carries cancelResult itself, and a plain Cancel from show() is mapped to it as well.
// With cancelResult No, both ways out answer 7.
int MessageBox::yesNoCancel(const QString& caption, const QString& text, int cancelResult) {
    BoxRequest r = message(BoxKind::YesNoCancel, caption, text, BoxIcon::Information,
                           {{kYes, Yes}, {kNo, No}, {QStringLiteral("取消"), cancelResult}});
    const int result = show(r);
    return result == Cancel ? cancelResult : result;
}

namespace {
// showFields makes its own two buttons; the list set here is what a hook sees, and with Ok first a
// hook without an answerer accepts the box.
BoxRequest fields(BoxKind kind, const QString& caption, const QString& label1, const QString& value1, bool masked) {
    BoxRequest r;
    r.kind = kind;
    r.caption = caption;
    r.label1 = label1;
    r.value1 = value1;
    r.masked = masked;
    r.buttons = {{kOk, Ok}, {QStringLiteral("取消"), Cancel}};
    return r;
}
}  // namespace

// The current value is offered in the field and replaced only on Ok.
bool MessageBox::input(const QString& caption, const QString& prompt, QString& value, bool masked) {
    BoxRequest r = fields(BoxKind::Input, caption, prompt, value, masked);
    if (show(r) != Ok) return false;
    value = r.value1;
    return true;
}

// The user name is prefilled from the caller, but the password is not: value2 starts empty
// whatever the argument holds.
bool MessageBox::password(const QString& caption, const QString& userLabel, const QString& passwordLabel,
                          QString& user, QString& password) {
    BoxRequest r = fields(BoxKind::Password, caption, userLabel, user, true);
    r.label2 = passwordLabel;
    if (show(r) != Ok) return false;
    user = r.value1;
    password = r.value2;
    return true;
}

bool MessageBox::okCancel(const QString& caption, const QString& text, BoxIcon icon) {
    BoxRequest r = message(BoxKind::OkCancel, caption, text, icon, {{kOk, Ok}, {QStringLiteral("取消"), Cancel}});
    return show(r) == Ok;
}

// Any result other than Retry, also one a hook makes up, is reported as Cancel.
int MessageBox::retryCancel(const QString& caption, const QString& text, BoxIcon icon) {
    BoxRequest r = message(BoxKind::RetryCancel, caption, text, icon,
                           {{QStringLiteral("重试"), Retry}, {QStringLiteral("取消"), Cancel}});
    return show(r) == Retry ? Retry : Cancel;
}

// A caption of blanks only counts as none.
void MessageBox::platform(const QString& caption, const QString& text, BoxIcon icon) {
    BoxRequest r = message(BoxKind::Platform, caption.trimmed().isEmpty() ? programTitle() : caption, text, icon,
                           {{QStringLiteral("确定"), Ok}});
    show(r);
}

namespace {

QString& title() {
    static QString t;
    return t;
}

}  // namespace

void MessageBox::setProgramTitle(const QString& programTitle) { title() = programTitle; }

// Until a title is set, or after an empty one is set, Qt's display name stands in.
QString MessageBox::programTitle() {
    return title().isEmpty() ? QGuiApplication::applicationDisplayName() : title();
}

void MessageBox::setParentWindow(QWidget* parent) { parentWindow() = parent; }

}  // namespace ui

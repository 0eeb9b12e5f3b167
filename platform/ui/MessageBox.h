#pragma once
// The standard boxes of the suite: error, information, questions, input and password
// boxes, with the button results the forms compare (1 OK, 2 cancel or closed, 6 yes,
// 4 retry, 7 no, 8 all). Tests answer them through MessageBoxHook instead of a modal loop.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

enum class BoxKind { Error, Information, YesNo, YesNoAll, YesNoCancel, Input, Password, Platform, RetryCancel, OkCancel };
enum class BoxIcon { None, Information, Warning, Critical, Question };

// Modal results of the boxes.
enum BoxResult : int { Ok = 1, Cancel = 2, Retry = 4, Yes = 6, No = 7, All = 8 };

struct BoxButton {
    QString text;
    int result = Ok;
};

// One box as shown (or as handed to the test answerer).
struct BoxRequest {
    BoxKind kind = BoxKind::Information;
    QString caption;
    QString text;
    BoxIcon icon = BoxIcon::None;
    QList<BoxButton> buttons;
    // Input and password boxes: the labels, and the values in and out.
    QString label1, label2;
    QString value1, value2;
    bool masked = false;   // value1 is masked (password of an input box)
};

class MessageBox {
public:
    // The skinned error box: one button "确定".
    static void error(const QString& caption, const QString& text);
    static void information(const QString& caption, const QString& text);
    // "是"/"否": true for "是" only; closing answers false.
    static bool yesNo(const QString& caption, const QString& text);
    // "是"/"否"/"全部" → Yes, No, All (Cancel when closed).
    static int yesNoAll(const QString& caption, const QString& text);
    // "是"/"否"/"取消" → Yes, No, and cancelResult for "取消" or closing.
    static int yesNoCancel(const QString& caption, const QString& text, int cancelResult = Cancel);
    // A text asked for; false when cancelled, value untouched then.
    static bool input(const QString& caption, const QString& prompt, QString& value, bool masked = false);
    // User and password asked for; false when cancelled.
    static bool password(const QString& caption, const QString& userLabel, const QString& passwordLabel,
                         QString& user, QString& password);
    // "确定"/"取消": true for "确定" only; closing answers false.
    static bool okCancel(const QString& caption, const QString& text, BoxIcon icon = BoxIcon::Question);
    // "重试"/"取消" → Retry, or Cancel for "取消" and closing.
    static int retryCancel(const QString& caption, const QString& text, BoxIcon icon = BoxIcon::Critical);
    // The platform's plain box (messages before the login and during the connection);
    // without a caption of its own it shows the program's title.
    static void platform(const QString& caption, const QString& text, BoxIcon icon = BoxIcon::None);
    // The program's title for the plain boxes ("VOVozor"). It is not Qt's application
    // display name, which the platform would add to every window's title.
    static void setProgramTitle(const QString& title);
    static QString programTitle();

    // Shows any box; answers the result of the pressed button (Cancel when closed).
    static int show(BoxRequest& request);
    // The least width of a shown box, so that its frame shows the whole caption.
    static int CaptionWidth(const QString& caption);
    // The caption as the frame shows it: the forms write "提示", "提示：" or "错误:" alike, and
    // every box reads the same way without the closing colon.
    static QString ShownCaption(const QString& caption);

    static void setParentWindow(QWidget* parent);
};

}  // namespace ui

#pragma once
// The password change form "更改口令": work card number (filled by the opener), old
// password, new password twice. The new password is stored as a salted hash; the old one
// is checked against the stored hash, unless the opener lets an administrator reset it.
// While the login policy is on, a new password the form calls weak is refused. It stands in
// the middle of its owner.

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TDataBase;

class TF_AQGZKL : public QDialog {
    Q_OBJECT
public:
    struct Options {
        // The strength note below the new password (doctor workstation).
        bool strengthNote = true;
        QString successText = QStringLiteral("密码修改成功！");
        // "清空口令": resets the password to the empty one (administration workstation).
        bool clearButton = false;
        // The login policy: whether it is on, and the strength rating of a password
        // (3 when it uses only one class of characters).
        std::function<bool()> isPolicyOn;
        std::function<int(const QString&)> passwordStrength;
        // Whether the current user may set or clear the card's password without its old
        // one (the administrator holding the rights maintainer's right), asked again at
        // each button; none: the old password is always demanded.
        std::function<bool()> mayReset;

        static Options Doctor() { return {}; }
        static Options Administration();
    };

    explicit TF_AQGZKL(QWidget* owner = nullptr, Options options = Options::Doctor());

    void SetDataBase(TDataBase* db) { db_ = db; }

    QLineEdit* suiEdit1;   // "工作卡号:"
    QLineEdit* suiEdit2;   // "旧工作口令:"
    QLineEdit* suiEdit3;   // "新口令:"
    QLineEdit* suiEdit4;   // "确认新口令:"
    QLabel* lblNote;
    QPushButton* suiButton1;   // "确定"
    QPushButton* suiButton2;   // "取消"
    QPushButton* suiButton3 = nullptr;   // "清空口令"

    void suiButton1Click();
    void suiButton2Click();
    void suiButton3Click();
    void suiEdit3Exit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDataBase* database() const;
    bool resetting() const { return options_.mayReset && options_.mayReset(); }
    // "新密码强度过低！": the policy is on and the password short or of one class of characters.
    bool weak(const QString& password) const;
    // Stores the hash of a password for the card once the old password has passed.
    bool storePassword(const QString& password);

    Options options_;
    TDataBase* db_ = nullptr;
};

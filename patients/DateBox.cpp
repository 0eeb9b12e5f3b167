/*
 * Joins a line edit with two buttons that fill in today's date or empty it. Typing is not checked
 * as it happens; dateText() reads the text on demand and brings the accepted spellings to one
 * form. Enter in the edit is passed on as the box's own signal.
 */
#include "patients/DateBox.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

DateBox::DateBox(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    edit_ = new QLineEdit(this);
    edit_->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    // The limit also cuts text set by code, so "2024-03-05 10:00" keeps its date part.
    edit_->setMaxLength(10);
    edit_->setFixedWidth(edit_->fontMetrics().horizontalAdvance(QStringLiteral("yyyy-mm-dd")) + 16);
    today_ = new QToolButton(this);
    today_->setText(QStringLiteral("今天"));
    clear_ = new QToolButton(this);
    clear_->setText(QStringLiteral("清除"));
    layout->addWidget(edit_);
    layout->addWidget(today_);
    layout->addWidget(clear_);
    connect(today_, &QToolButton::clicked, this,
            [this] { edit_->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))); });
    connect(clear_, &QToolButton::clicked, edit_, &QLineEdit::clear);
    connect(edit_, &QLineEdit::returnPressed, this, &DateBox::returnPressed);
}

QString DateBox::text() const { return edit_->text().trimmed(); }
void DateBox::setText(const QString& text) { edit_->setText(text); }
void DateBox::clear() { edit_->clear(); }
bool DateBox::isEmpty() const { return text().isEmpty(); }

bool DateBox::dateText(QString& out) const {
    // Cleared first, so neither an empty box nor a bad date leaves an old value behind.
    out.clear();
    const QString t = text();
    if (t.isEmpty()) return true;
    // Single-digit months and days are accepted: "2024-3-5" and "20240305" both come out as
    // "2024-03-05", while "2024-2-30" fails both patterns.
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    if (!d.isValid()) return false;
    out = d.toString(QStringLiteral("yyyy-MM-dd"));
    return true;
}

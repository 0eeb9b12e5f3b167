#pragma once
// A push button of a dialog's button row: named for tests and scripts, never the default
// button (Enter belongs to the fields), added to the row and connected to its handler.

#include <QBoxLayout>
#include <QPushButton>

namespace ui {

template <class Owner>
QPushButton* rowButton(QBoxLayout* row, Owner* owner, const char* name, const QString& text, void (Owner::*handler)()) {
    auto* b = new QPushButton(text, owner);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    row->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, owner, handler);
    return b;
}

}  // namespace ui

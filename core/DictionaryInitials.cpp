/*
 * Takes a trimmed name through Pyjm character by character and puts the result in capitals; Follow
 * repeats this at each change of the name box.
 */
#include "core/DictionaryInitials.h"

#include "core/Pyjm.h"

#include <QLineEdit>

QString DictionaryInitials::Of(const QString& name) { return Stored(Pyjm().PyjmOfText(name.trimmed())); }

QString DictionaryInitials::Stored(const QString& typed) { return typed.toUpper(); }

void DictionaryInitials::Follow(QLineEdit* name, QLineEdit* initials) {
    QObject::connect(name, &QLineEdit::textChanged, initials, [initials](const QString& text) { initials->setText(Of(text)); });
}

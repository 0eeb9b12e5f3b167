/*
 * Makes a random identifier and formats it as bare hexadecimal text.
 */
#include "platform/os/Guid.h"

#include <QUuid>

namespace os {

QString newGuid() {
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

}  // namespace os

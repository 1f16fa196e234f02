#pragma once

#include "platform/AddressOpener.h"

#include <QByteArray>
#include <QList>

namespace testsupport {

// Opens nothing: remembers every address handed to the desktop, byte for byte.
class RecordingOpener : public linkbar::platform::AddressOpener
{
public:
    QList<QByteArray> opened;

    void open(const QByteArray& address) override;
};

} // namespace testsupport

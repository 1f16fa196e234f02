#pragma once

#include <QByteArray>

namespace linkbar::platform {

// Hands an entry's address (GBK bytes, as stored) to the desktop. The outcome is not reported.
class AddressOpener
{
public:
    virtual ~AddressOpener() = default;
    virtual void open(const QByteArray& address) = 0;
};

// The desktop's own opener for this operating system.
class DesktopOpener : public AddressOpener
{
public:
    void open(const QByteArray& address) override;
};

} // namespace linkbar::platform

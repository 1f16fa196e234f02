#pragma once

#include <QIODevice>

namespace storagetest {

// A device that takes every byte and only counts them.
class CountingDevice : public QIODevice
{
public:
    CountingDevice() { open(QIODevice::WriteOnly); }
    qint64 count = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 len) override
    {
        count += len;
        return len;
    }
};

} // namespace storagetest

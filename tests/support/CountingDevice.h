#pragma once

#include <QIODevice>

namespace testsupport {

// A device, open for writing, that takes every byte and only counts them.
class CountingDevice : public QIODevice
{
public:
    CountingDevice();

    qint64 count = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;
};

} // namespace testsupport
